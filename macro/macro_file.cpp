/*
 * Builds the text around a macro's commands, picks a folder and a file name for it, and writes it
 * out. Titles and descriptions pass through a UTF-8 decoder one character at a time, so a
 * malformed byte or a character XML forbids cannot reach an attribute value. The naming functions
 * take the path style as a parameter, and the folder choice asks about existing folders only
 * through a callback.
 */
#include "macro_file.h"

#include "files.h"

namespace tonalis {

std::string xmlDeclaration() {
    return R"(<?xml version="1.0" encoding="UTF-8"?>)";
}

namespace {

// The length of the well-formed UTF-8 sequence at text[i], or 0 when the bytes there are not
// one (a stray continuation byte, a cut-off or overlong sequence, a surrogate, beyond U+10FFFF).
std::size_t utf8Length(std::string_view text, std::size_t i, char32_t& code) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the range tests below;
    // the cast prevents that.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // C0 and C1 are refused as leads because they could only begin overlong forms of ASCII
        // characters.
        length = 2, code = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // This must come before the loop, which reads the continuation bytes without a bounds check.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 80 AF decodes to 0x2F, below the three-byte
    // minimum 0x800, and ED A0 80 to the surrogate 0xD800.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// Characters XML 1.0 allows in a document: tab, line feed, carriage return, U+0020-U+D7FF,
// U+E000-U+FFFD and U+10000-U+10FFFF.
bool xmlAllows(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

std::string escapeAttribute(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t code = 0;
        const std::size_t length = utf8Length(text, i, code);
        if (length == 0) { // not UTF-8: left out
            // Only one byte is skipped, so a valid character right after a broken sequence
            // survives: E2 followed by "A" leaves "A".
            ++i;
            continue;
        }
        const std::string_view character = text.substr(i, length);
        i += length;
        switch (code) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        // A parser turns these into blanks inside a value unless written as references.
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            if (xmlAllows(code))
                out += character;
        }
    }
    return out;
}

std::string macroOpening(std::string_view title, std::string_view group,
                         std::string_view description) {
    return "<Macro title=\"" + escapeAttribute(title) + "\" group=\"" + escapeAttribute(group) +
           "\" description=\"" + escapeAttribute(description) + "\">";
}

std::string homeVariable(PathStyle style) {
    return style == PathStyle::Windows ? "HOMEPATH" : "HOME";
}

std::string macroFolder(const std::string& home, PathStyle style) {
    if (style == PathStyle::Windows)
        return "C:" + home + "\\Documents\\Studio One\\Macros";
    return home + "/Documents/Studio One/Macros";
}

std::string macroSaveFolder(const std::string& home,
                            const std::function<bool(const std::string&)>& isFolder,
                            PathStyle style) {
    const std::string macros = macroFolder(home, style);
    // An empty home returns here because the candidates below would otherwise be "/Documents" and
    // an empty path.
    if (style == PathStyle::Windows || home.empty() || isFolder(macros))
        return macros;
    for (const std::string& candidate : {home + "/Documents", home})
        if (isFolder(candidate))
            return candidate;
    return macros;
}

std::string macroFileName(std::string_view title, PathStyle style) {
    static constexpr std::string_view kNotOnWindows = "\\:*?\"<>|";
    std::string name;
    name.reserve(title.size());
    for (char c : title) {
        // The test runs byte by byte, yet UTF-8 letters stay whole: their bytes are all 0x80 or
        // above, and the unsigned cast keeps them from counting as control characters.
        const bool forbidden =
            c == '/' || c == '\0' ||
            (style == PathStyle::Windows &&
             (static_cast<unsigned char>(c) < 0x20 || kNotOnWindows.find(c) != std::string::npos));
        name += forbidden ? '_' : c;
    }
    // Only names made entirely of dots change: ".." becomes "__", while ".kit" stays. An empty
    // title yields an empty name.
    if (!name.empty() && name.find_first_not_of('.') == std::string::npos)
        name.assign(name.size(), '_');
    return name;
}

std::string proposedMacroName(const std::string& proposed, PathStyle style) {
    // The name is taken first, so that a dot in a folder name does not count as an extension.
    const std::string name = fileNamePart(proposed, style);
    return name.find('.') == std::string::npos ? name + std::string(kMacroExtension) : name;
}

std::string macroFileBytes(const LineBuffer& macro) {
    // The lines are UTF-8 already; text() ends every line with CR LF, the last one too.
    return macro.text();
}

void saveMacroFile(const std::string& path, const LineBuffer& macro) {
    writeFile(path, macroFileBytes(macro));
}

} // namespace tonalis
