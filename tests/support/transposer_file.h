#pragma once
// Transposer files for tests: whole texts and their core lines.

#include <cstdio>
#include <string>
#include <vector>

namespace tonalis::testing_support {

// A transposer file: the ruler, the core lines as given, the footer and a comment.
inline std::string transposerText(const std::vector<std::string>& core) {
    std::string text = "1234567890123\r\n";
    for (const auto& line : core)
        text += line + "\r\n";
    return text + "END\r\ncomment\r\n";
}

// A core line mapping source to target in their columns.
inline std::string mapLine(int source, int target) {
    char line[16];
    std::snprintf(line, sizeof line, "%3d  %3d", source, target);
    return line;
}

} // namespace tonalis::testing_support
