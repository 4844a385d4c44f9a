#pragma once
// Small file helpers for the transposition tests.

#include "../support/temp_dir.h"
#include "../support/transposer_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tonalis::test {

namespace fs = std::filesystem;

using TempFolder = testing_support::TempDir;
using testing_support::pathOf;
using testing_support::textOf;

inline void writeText(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Copies a built program into `folder` under `name`, ready to run.
inline void installProgram(const fs::path& program, const fs::path& folder,
                           const std::string& name) {
    fs::create_directories(folder);
    fs::copy_file(program, folder / name, fs::copy_options::overwrite_existing);
}

using testing_support::mapLine;
using testing_support::transposerText;

// Every file below `folder`, as paths relative to it with "/" between their parts, sorted.
inline std::vector<std::string> filesBelow(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) {
            const std::u8string relative = fs::relative(e.path(), folder).generic_u8string();
            out.emplace_back(relative.begin(), relative.end());
        }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace tonalis::test
