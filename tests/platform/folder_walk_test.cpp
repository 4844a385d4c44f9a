/*
 * Builds one small tree of files afresh for each test and compares what walkFolder returns with
 * lists written out by hand. A walk's result holds the files taken, the AppleDouble files set
 * apart, a count of sub-folders not entered and the folders that could not be searched. Paths come
 * back relative to the folder walked. Only Order::ByPath fixes the order of the files, so results
 * of other walks are sorted before they are compared.
 */
#include "folder_walk.h"

#include "../support/temp_dir.h"
#include "files.h"
#include "paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace tonalis;
using testing_support::TempDir;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

// top/  a.mid  B.MIDI  c.kar  ._a.mid  ._notes.txt  notes.txt  sub/  empty/
//       sub/ d.mid  ._d.mid  deep/ e.mid
struct FolderWalkTest : testing::Test {
    void SetUp() override {
        for (const char* f : {"a.mid", "B.MIDI", "c.kar", "._a.mid", "._notes.txt", "notes.txt",
                              "sub/d.mid", "sub/._d.mid", "sub/deep/e.mid"}) {
            // The parent folders must be there before the file is written. A folder that exists
            // already is no error, so top is simply met again for each name.
            fs::create_directories((top / f).parent_path());
            writeFile(pathText(top / f), "x");
        }
        fs::create_directories(top / "empty");
    }
    static Names names(const FolderWalk& walk) {
        Names out;
        // generic_string() puts "/" between the parts on Windows too, so one expected list such as
        // "sub/d.mid" serves both platforms.
        for (const fs::path& f : walk.files)
            out.push_back(f.generic_string());
        return out;
    }
    static Names sorted(Names v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    TempDir dir;
    // Members are initialized in the order they are declared, so dir must stay above top, whose
    // value is made from it.
    fs::path top = dir.path() / "top";
};

TEST_F(FolderWalkTest, NameRulesAppleDoubleAndSubFoldersLeftOut) {
    using Order = FolderWalkOptions::Order;
    struct Row {
        const char* name;
        FolderWalkOptions options;
        Names files; // sorted
        // Without recursive, sub and empty are counted, which gives 2. The folder sub/deep is not
        // counted, as sub is never entered. A recursive walk leaves none out.
        std::size_t leftOut;
        Names appleDouble;
    } rows[] = {
        {"the window's folder", {.takes = isMidiName}, {"._a.mid", "a.mid"}, 2, {}},
        {"the window's tree",
         {.takes = isMidiName, .recursive = true},
         {"._a.mid", "a.mid", "sub/._d.mid", "sub/d.mid", "sub/deep/e.mid"},
         0,
         {}},
        {"the command line's folder",
         {.takes = isStandardMidiName, .skipAppleDouble = true, .order = Order::ByPath},
         {"B.MIDI", "a.mid", "c.kar"},
         2,
         {"._a.mid"}},
        {"the command line's tree",
         {.takes = isStandardMidiName,
          .recursive = true,
          .throughLinks = true,
          .skipAppleDouble = true,
          .order = Order::ByPath},
         {"B.MIDI", "a.mid", "c.kar", "sub/d.mid", "sub/deep/e.mid"},
         0,
         {"._a.mid", "sub/._d.mid"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const FolderWalk walk = walkFolder(top, row.options);
        // ByPath results are compared as they come, so the order itself is tested: "B.MIDI" stands
        // before "a.mid" because capitals have the lower byte values.
        if (row.options.order == Order::ByPath)
            EXPECT_EQ(names(walk), row.files);
        else
            EXPECT_EQ(sorted(names(walk)), row.files);
        EXPECT_EQ(walk.subFoldersLeftOut, row.leftOut);
        Names appleDouble;
        for (const fs::path& f : walk.appleDouble)
            appleDouble.push_back(f.generic_string());
        EXPECT_EQ(appleDouble, row.appleDouble);
        EXPECT_TRUE(walk.unsearched.empty());
    }
}

TEST_F(FolderWalkTest, AFolderThatIsNotThereIsNotSearched) {
    const FolderWalk walk = walkFolder(top / "missing", {});
    EXPECT_TRUE(walk.files.empty());
    // The next lines read element 0, so a wrong size has to end the test here.
    ASSERT_EQ(walk.unsearched.size(), 1u);
    EXPECT_EQ(walk.unsearched[0].folder, top / "missing");
    EXPECT_TRUE(walk.unsearched[0].reason);
}

TEST_F(FolderWalkTest, LinksToFolders) {
    if (!testing_support::canMakeLinks(dir.path()))
        GTEST_SKIP() << "this user cannot make symbolic links here";
    fs::create_directories(dir.path() / "elsewhere");
    writeFile(pathText(dir.path() / "elsewhere" / "f.mid"), "x");
    // Besides sub and empty, top now has a third entry that leads to a folder, which the last
    // check counts.
    fs::create_directory_symlink(dir.path() / "elsewhere", top / "a-linked");
    fs::create_directory_symlink(dir.path() / "elsewhere", top / "sub" / "again");
    // This link leads back to top, so a walk that follows links without knowing the folders it has
    // been in would never end.
    fs::create_directory_symlink(top, top / "sub" / "deep" / "loop");
    fs::create_symlink(top / "gone.mid", top / "dangling.mid");

    // No name rule is set here. The expected lists hold ".mid" names but neither B.MIDI nor c.kar,
    // so they also pin down the default rule.
    FolderWalkOptions options;
    options.recursive = true;
    options.order = FolderWalkOptions::Order::ByPath;
    // Not followed: a link to a folder is passed over, a dangling link is no file.
    FolderWalk walk = walkFolder(top, options);
    EXPECT_EQ(names(walk),
              (Names{"._a.mid", "a.mid", "sub/._d.mid", "sub/d.mid", "sub/deep/e.mid"}));
    EXPECT_TRUE(walk.unsearched.empty());

    // Followed: each real folder once, under the name found first; the loop ends.
    options.throughLinks = true;
    walk = walkFolder(top, options);
    // "a-linked/f.mid" comes before "a.mid" because "-" (0x2D) sorts before "." (0x2E). The same
    // folder met again as sub/again adds nothing.
    EXPECT_EQ(names(walk), (Names{"._a.mid", "a-linked/f.mid", "a.mid", "sub/._d.mid", "sub/d.mid",
                                  "sub/deep/e.mid"}));
    EXPECT_TRUE(walk.unsearched.empty());

    // Without `recursive` a link to a folder is one more sub-folder left out.
    EXPECT_EQ(walkFolder(top, {}).subFoldersLeftOut, 3u);
}

} // namespace
