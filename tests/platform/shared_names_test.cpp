/*
 * Checks which planned new files would land on the same path, reported as pairs of positions in
 * the given list. Folders are compared by where they lie on disk, so two spellings of one folder
 * count as the same, and folders that don't exist yet can be compared too. Whether names differing
 * in letter case clash is left to the file system that holds the temporary folder.
 */
#include "shared_names.h"

#include "../support/temp_dir.h"
#include "files.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tonalis;
using tonalis::testing_support::TempDir;

namespace {

using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;

TEST(SharedNames, OneFolderOnDiskAndOneName) {
    TempDir t;
    std::filesystem::create_directories(t.path() / "a" / "b");
    const std::string b = t / "a/b";
    const std::string sameB = t / "a/./b";
    const std::string newFolder = t / "new/sub"; // made later by the run
    const struct {
        const char* name;
        std::vector<NewFileName> files;
        // Zero-based positions, the earlier one first: x, y, x in one folder gives the pair 0 and
        // 2.
        Pairs shared;
    } rows[] = {
        {"one name in one folder", {{b, "x.mid"}, {b, "y.mid"}, {b, "x.mid"}}, {{0, 2}}},
        {"another spelling of the folder", {{b, "x.mid"}, {sameB, "x.mid"}}, {{0, 1}}},
        {"one name in two folders", {{b, "x.mid"}, {t / "a", "x.mid"}}, {}},
        {"a folder not made yet", {{newFolder, "x.mid"}, {newFolder, "x.mid"}}, {{0, 1}}},
        {"two folders not made yet", {{newFolder, "x.mid"}, {t / "new/other", "x.mid"}}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(sharedNewFiles(row.files), row.shared);
    }
}

TEST(SharedNames, LetterCaseCountsWhereTheFileSystemTellsItApart) {
    TempDir t;
    std::filesystem::create_directories(t.path() / "a");
    // Asked of the folder itself rather than fixed per platform, since one system can mount file
    // systems of both kinds.
    const Pairs folded = foldsLetterCase(t / "a") ? Pairs{{0, 1}} : Pairs{};
    EXPECT_EQ(sharedNewFiles({{t / "a", "Groove.mid"}, {t / "a", "GROOVE.mid"}}), folded);
    // Below a folder not made yet, the nearest existing folder's file system decides.
    EXPECT_EQ(sharedNewFiles({{t / "a/new", "Groove.mid"}, {t / "a/NEW", "groove.mid"}}), folded);
}

} // namespace
