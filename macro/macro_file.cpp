#include "macro_file.h"

#include "files.h"

namespace tonalis {

std::string xmlDeclaration() {
    return R"(<?xml version="1.0" encoding="UTF-8"?>)";
}

std::string escapeAttribute(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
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
        default:
            out += c;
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

std::string proposedMacroName(const std::string& proposed, PathStyle style) {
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
