#include "folder_names.h"

#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#ifndef _WIN32
#include <unistd.h>
#endif

using namespace tonalis;
using tonalis::testing_support::pathOf;
using tonalis::testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// A name is in doubt where any file system could take it for an entry of the folder: the same
// bytes, another ASCII letter case, or a character outside ASCII (in the entry or the name).
TEST(FolderNames, OnlyNamesNoFileSystemCouldFindThereAreLeftOut) {
    TempDir t;
    for (const char* name : {"Song_x.mid", "caf\xc3\xa9_x.mid", "\xe2\x84\xaa_x.mid"})
        std::ofstream(t.path() / pathOf(name)).put('x');
    fs::create_directories(t.path() / "Folder_x.mid");
    const FolderNames names(t.path());
    const struct {
        const char* name;
        bool mayHold;
    } rows[] = {
        {"Song_x.mid", true},        {"SONG_X.MID", true}, // another letter case
        {"Folder_x.mid", true},                            // not only files
        {"Song_y.mid", false},                             // another name
        {"Song_x.mi", false},                              // a part of an entry's name
        {"cafe_x.mid", true},                              // "é" may stand for "e"
        {"cafX_x.mid", true},                              // or for any one letter
        {"caf_x.mid", false},                              // but not for none
        {"k_x.mid", true},           // the Kelvin sign is "K" where names are normalized
        {"caf\xc3\xa9_y.mid", true}, // a name outside ASCII: always in doubt
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(names.mayHold(row.name), row.mayHold);
    }
}

TEST(FolderNames, AFolderThatIsNotThereHoldsNothing) {
    TempDir t;
    std::ofstream(t.path() / "file").put('x');
    for (const fs::path& folder :
         {t.path() / "none", t.path() / "none" / "deeper", t.path() / "file"}) {
        SCOPED_TRACE(folder.string());
        EXPECT_FALSE(FolderNames(folder).mayHold("a.mid"));
    }
    EXPECT_FALSE(FolderNames(t.path()).mayHold("a.mid")); // an empty folder
}

#ifndef _WIN32 // rights of POSIX folders
TEST(FolderNames, AFolderThatCannotBeListedMayHoldAnything) {
    TempDir t;
    const fs::path locked = t.path() / "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_exec);
    const bool enforced = ::access(locked.c_str(), R_OK) != 0;
    const bool mayHold = FolderNames(locked).mayHold("a.mid");
    fs::permissions(locked, fs::perms::owner_all);
    if (!enforced)
        GTEST_SKIP() << "this user may read folders without read rights (root)";
    EXPECT_TRUE(mayHold);
}
#endif

} // namespace
