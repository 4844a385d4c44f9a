#include "macro_file.h"

#include "errors.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace tonalis {

namespace {

fs::path toPath(const std::string& utf8) {
    return fs::path(reinterpret_cast<const char8_t*>(utf8.c_str()));
}

// A name in the folder of `target` that no entry holds yet.
fs::path freshTempBeside(const fs::path& target) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::string hex = "0123456789abcdef";
    for (;;) {
        std::string tag;
        for (auto bits = random(); tag.size() < 12; bits >>= 4)
            tag += hex[bits & 0xF];
        fs::path candidate = target;
        candidate += "." + tag + ".tmp";
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(candidate, ec)))
            return candidate;
    }
}

} // namespace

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
    const fs::path target = toPath(path);
    const fs::path temp = freshTempBeside(target);
    const std::string bytes = macroFileBytes(macro);
    std::error_code ec;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            throw FileError(path, std::strerror(errno));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            const std::string reason = std::strerror(errno);
            fs::remove(temp, ec);
            throw FileError(path, reason);
        }
    }
    // A replaced file keeps its permissions.
    const auto old = fs::status(target, ec);
    if (!ec && fs::is_regular_file(old))
        fs::permissions(temp, old.permissions(), ec);
    fs::rename(temp, target, ec);
    if (ec) {
        const std::string reason = ec.message();
        fs::remove(temp, ec);
        throw FileError(path, reason);
    }
}

} // namespace tonalis
