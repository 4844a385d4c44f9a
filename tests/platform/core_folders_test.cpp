// The core folders (everything but the windows) build without the window's folder: no header
// they include lives in app/, so the core can be used by programs that have no window.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

TEST(CoreFolders, IncludeNothingFromTheWindowFolder) {
    const fs::path source = TONALIS_SOURCE_DIR;
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    int files = 0;
    for (const char* folder :
         {"platform", "converters", "transposer", "transposition", "macro", "cli", "richtext"}) {
        for (const auto& entry : fs::recursive_directory_iterator(source / folder)) {
            const auto ext = entry.path().extension();
            if (ext != ".h" && ext != ".cpp")
                continue;
            ++files;
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line)) {
                std::smatch m;
                if (!std::regex_search(line, m, include))
                    continue;
                const fs::path header = m[1].str();
                const bool beside = fs::exists(entry.path().parent_path() / header);
                EXPECT_FALSE(!beside && fs::exists(source / "app" / header))
                    << fs::relative(entry.path(), source).string() << " includes app/"
                    << header.string();
            }
        }
    }
    EXPECT_GT(files, 0);
}
