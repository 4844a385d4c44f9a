#include "paths.h"

#include <algorithm>

namespace tonalis {

namespace {

bool isSeparator(char c, PathStyle style) {
    return c == separator(style);
}

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Bytes of the last character of s[0, end): a well-formed UTF-8 sequence, or a single byte for
// anything else. A file name is any byte string, and a stray byte is a character of its own,
// so no cut ever takes an ASCII byte together with the byte before it.
std::size_t lastCharBytes(std::string_view s, std::size_t end) {
    if (!isContinuation(static_cast<unsigned char>(s[end - 1])))
        return 1;
    for (std::size_t n = 2; n <= 4 && n <= end; ++n) {
        const auto lead = static_cast<unsigned char>(s[end - n]);
        if (isContinuation(lead))
            continue;
        const std::size_t want = lead >= 0xF0 && lead <= 0xF4   ? 4
                                 : lead >= 0xE0 && lead <= 0xEF ? 3
                                 : lead >= 0xC2 && lead <= 0xDF ? 2
                                                                : 0;
        return want == n ? n : 1;
    }
    return 1;
}

bool isSeparatorOrDrive(char c, PathStyle style) {
    return isSeparator(c, style) || (style == PathStyle::Windows && c == ':');
}

} // namespace

std::string joinPath(std::string_view a, std::string_view b, PathStyle style) {
    std::string out(a);
    out += separator(style);
    out += b;
    return out;
}

std::string folderPart(std::string_view path, PathStyle style) {
    std::size_t i = path.size();
    while (i > 0 && !isSeparatorOrDrive(path[i - 1], style))
        --i;
    if (i == 0)
        return {};
    const std::size_t at = i - 1;
    if (isSeparator(path[at], style) && at > 0 && !isSeparatorOrDrive(path[at - 1], style))
        return std::string(path.substr(0, at));
    return std::string(path.substr(0, at + 1));
}

std::optional<std::string> textBeforeLastSeparator(std::string_view path, PathStyle style) {
    for (std::size_t at = path.size(); at > 1; --at)
        if (isSeparator(path[at - 1], style))
            return std::string(path.substr(0, at - 1));
    return std::nullopt;
}

std::string fileNamePart(std::string_view path, PathStyle style) {
    std::size_t i = path.size();
    while (i > 0 && !isSeparatorOrDrive(path[i - 1], style))
        --i;
    return std::string(path.substr(i));
}

std::size_t countSeparators(std::string_view path, PathStyle style) {
    return static_cast<std::size_t>(std::count(path.begin(), path.end(), separator(style)));
}

std::string dropLastChars(std::string_view text, std::size_t n) {
    std::size_t end = text.size();
    for (; n > 0 && end > 0; --n)
        end -= lastCharBytes(text, end);
    return std::string(text.substr(0, end));
}

namespace {

// Whether the name ends in `extension` (lower case ASCII), in any letter case.
bool endsInExtension(std::string_view fileName, std::string_view extension) {
    if (fileName.size() < extension.size())
        return false;
    const std::string_view tail = fileName.substr(fileName.size() - extension.size());
    for (std::size_t i = 0; i < extension.size(); ++i) {
        const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] + 32) : tail[i];
        if (c != extension[i])
            return false;
    }
    return true;
}

constexpr std::string_view kStandardMidiExtensions[] = {".mid", ".midi", ".kar"};

std::string_view standardMidiExtension(std::string_view fileName) {
    for (const std::string_view extension : kStandardMidiExtensions)
        if (endsInExtension(fileName, extension))
            return extension;
    return {};
}

} // namespace

bool isMidiName(std::string_view fileName) {
    return endsInExtension(fileName, ".mid");
}

std::string baseName(std::string_view fileName) {
    return dropLastChars(fileName, 4);
}

bool isStandardMidiName(std::string_view fileName) {
    return !standardMidiExtension(fileName).empty();
}

std::string newStandardMidiName(std::string_view fileName, std::string_view suffix) {
    const std::string_view extension = standardMidiExtension(fileName);
    if (extension.empty())
        return std::string(fileName);
    std::string name(fileName.substr(0, fileName.size() - extension.size()));
    name += suffix;
    name += extension;
    return name;
}

bool isAppleDoubleName(std::string_view fileName) {
    return fileName.substr(0, 2) == "._";
}

} // namespace tonalis
