#pragma once
// Path texts. Paths are joined as plain text with the platform separator: "\" on Windows,
// "/" elsewhere. The rules take the separator style, so both can be tested anywhere; the
// rules about a drive's colon apply to the Windows style only.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tonalis {

enum class PathStyle { Windows, Posix };

#ifdef _WIN32
inline constexpr PathStyle kNativeStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativeStyle = PathStyle::Posix;
#endif

constexpr char separator(PathStyle style = kNativeStyle) {
    return style == PathStyle::Windows ? '\\' : '/';
}

// `a` + separator + `b`, as plain text.
std::string joinPath(std::string_view a, std::string_view b, PathStyle style = kNativeStyle);

// Folder part: the text before the last separator (or drive colon). A file directly in the
// root keeps the root with its separator; a deeper file gives its folder without one.
std::string folderPart(std::string_view path, PathStyle style = kNativeStyle);

// The text before the last separator found from the last character back to the second one;
// none when the only separator is the first character, or there is none.
std::optional<std::string> textBeforeLastSeparator(std::string_view path,
                                                   PathStyle style = kNativeStyle);

// Everything after the last separator or drive colon (the whole text when it has neither).
std::string fileNamePart(std::string_view path, PathStyle style = kNativeStyle);

std::size_t countSeparators(std::string_view path, PathStyle style = kNativeStyle);

// The text without its last n characters (none left when it is shorter).
std::string dropLastChars(std::string_view text, std::size_t n);

// A MIDI file's name, the rule of every folder listing: a name ending in ".mid" in any letter
// case, the name ".mid" itself included.
bool isMidiName(std::string_view fileName);

// The base name of a source file: its name without the last four characters (".mid"). A new
// file is named base name + the chosen suffix + the new file's extension.
std::string baseName(std::string_view fileName);

// The command line's wider rule: a Standard MIDI File's name ends in ".mid", ".midi" or ".kar"
// (karaoke files are Standard MIDI Files too), in any letter case, the bare extension included.
bool isStandardMidiName(std::string_view fileName);

// The command line's new file for a source of that rule: the name without its extension, the
// suffix, and the extension in lower case ("Song.KAR" -> "Song" + suffix + ".kar"). The name
// unchanged for any other name.
std::string newStandardMidiName(std::string_view fileName, std::string_view suffix);

// An AppleDouble file: "._" and the name of the file whose macOS metadata it holds, written
// beside that file on disks that keep no such metadata of their own. It holds no music.
bool isAppleDoubleName(std::string_view fileName);

} // namespace tonalis
