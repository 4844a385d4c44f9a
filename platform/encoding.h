#pragma once
// Byte-order marks and the 8-bit code page. Text inside the program is UTF-8.
//
// The 8-bit code page is Windows-1252 with its five unassigned bytes (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) mapped to the control characters of the same number, so every byte survives a load
// and a save unchanged.

#include <string>
#include <string_view>

namespace tonalis {

enum class Encoding { Ansi, Utf8, Utf16LE, Utf16BE };

struct DecodedText {
    std::string utf8;
    Encoding encoding = Encoding::Ansi;
    bool hadMark = false;
};

// Takes the encoding from a leading mark (UTF-8, UTF-16 LE, UTF-16 BE); without one the bytes
// are read in the 8-bit code page.
DecodedText decodeText(std::string_view bytes);

// Writes UTF-8 text in the given encoding, with its mark when asked. Characters the 8-bit code
// page has no byte for are written as "?".
std::string encodeText(std::string_view utf8, Encoding encoding, bool withMark);

// The loading rule of line buffers: a mark as decodeText; without one, on Linux and macOS, bytes
// that are valid UTF-8 and not plain ASCII are read as UTF-8 (no mark); anything else in the
// 8-bit code page. Text that needs no conversion is moved, not copied.
DecodedText decodeFileText(std::string&& bytes);

// True when no byte is 0x80 or above: such text reads and writes the same in every encoding
// but UTF-16.
bool isAscii(std::string_view bytes);
// True for well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isUtf8(std::string_view bytes);

std::string ansiToUtf8(std::string_view bytes);
std::string utf8ToAnsi(std::string_view utf8);

} // namespace tonalis
