#pragma once
// Text rules shared by every reader of the program's files. Texts are UTF-8; positions and
// lengths count characters (code points), never bytes, so a cut never splits a character.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tonalis {

// Removes every leading and trailing character whose code is 32 or less.
std::string trim(std::string_view s);

// Number of characters (code points) of a UTF-8 text.
std::size_t charCount(std::string_view s);

// Characters a to b of s, counted from 1; fewer when s ends earlier, none when it ends before a.
std::string columns(std::string_view s, std::size_t a, std::size_t b);

// The first n characters of s.
std::string leftChars(std::string_view s, std::size_t n);

// Replaces `count` characters starting at character `pos` (from 1) by `with`.
std::string replaceChars(std::string_view s, std::size_t pos, std::size_t count,
                         std::string_view with);

// The integer test: an optional sign, then decimal digits, or hexadecimal digits after
// "$", "x", "X", "0x" or "0X"; nothing else; the value must fit 32-bit signed.
std::optional<std::int32_t> parseInteger(std::string_view s);
inline bool isInteger(std::string_view s) {
    return parseInteger(s).has_value();
}

// The integer conversion: throws ConvertError for a text that fails the integer test.
std::int32_t toInteger(std::string_view s);

// Capitals by the locale rules (ASCII and Latin-1 letters).
std::string toUpper(std::string_view s);

// Case-free containment: both texts in capitals, then searched.
bool containsText(std::string_view haystack, std::string_view needle);

// Replaces every occurrence of `needle`, found without regard to letter case, by `with`.
std::string replaceAllText(std::string_view s, std::string_view needle, std::string_view with);

} // namespace tonalis
