#include "paths.h"

#include "text.h"

#include <algorithm>

namespace tonalis {

namespace {

bool isSeparator(char c, PathStyle style) { return c == separator(style); }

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
    const std::size_t count = charCount(text);
    return count <= n ? std::string() : leftChars(text, count - n);
}

} // namespace tonalis
