/*
 * Runs DoChecksMF, the checks made before a conversion, on a small tree of files and compares its
 * return value, error box, log line and file list with a table. CheckTree builds the tree and
 * fills in the page, a row then spoils what it needs, and one parameterised test judges the
 * outcome. A row with several things wrong at once fixes the order of the checks, since it expects
 * the message of the earliest one. The listing tests at the end look at which files a folder run
 * collects and how they are ordered.
 */
#include "run_harness.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tonalis;
using namespace tonalis::test;

namespace {

// A source tree for the checks:
//   src/one.mid src/two.mid src/LOUD.MID src/notes.txt   only1/a.mid   empty/
//   nested/top.mid nested/sub/low.MID   songs.mid/tune.txt   out/
struct CheckTree : RunHarness {
    // The files hold just the letter x, which is no MIDI data, so a row that passes does so by
    // names and places alone.
    CheckTree() : RunHarness(Converters::None) {
        for (const char* f :
             {"src/one.mid", "src/two.mid", "src/LOUD.MID", "src/notes.txt", "only1/a.mid",
              "nested/top.mid", "nested/sub/low.MID", "songs.mid/tune.txt"})
            writeText(root.path() / f, "x");
        // No file is written into these two, so they need calls of their own. Without out, the
        // rows meant to pass would stop at the target check.
        fs::create_directories(root.path() / "empty");
        fs::create_directories(root.path() / "out");
    }
    // An empty source must stay an empty string. Joined to the root it would name the root folder,
    // and the row would test a different check.
    void single(const std::string& source) {
        page.RadioButton1 = true;
        page.Edit1 = source.empty() ? "" : root / source;
        page.Edit2 = root / "out";
    }
    // Both fields are always filled here, so a row that wants one empty has to clear it after this
    // call.
    void folder(const std::string& source, bool subFolders) {
        page.RadioButton1 = false;
        page.CheckBox3 = subFolders;
        page.Edit1 = root / source;
        page.Edit2 = root / "out";
    }
};

// The result is 0 for a stop, 1 for a single file that may go on, and the number of files found in
// folder mode. That number is at least 2, because a folder with one MIDI file is refused.
struct CheckCase {
    const char* name;
    std::function<void(CheckTree&)> setup;
    int result;
    std::string box; // empty: no box
    // Empty when nothing is logged. This is independent of the box: the rows stopped by the
    // transposer choice expect a box but no log line.
    std::string logLine;
};

// Box texts are compared character by character, so blanks, carriage returns and spelling all
// count.
const std::string kNoSource = "  Missing name!   \r\r Fail - nothing selected... ";
const std::string kNoFile = " Duff file!  \r\r Fail - Source file does not exist... ";
const std::string kNotMidi = " Wrong file!  \r\r Fail - No source midi file (.mid) selected... ";
const std::string kNoFolder = " Duff Source folder!  \r\r Fail - Source folder does not exist... ";
const std::string kNoTarget = " Duff folder!  \r\r Fail - Nothing selected... ";
const std::string kNoMap = " No file selected!  \r\r Fail - no midi transpose file selected... ";
const std::string kNoMidi = " Missing files!  \r\r Fail - No midi fies found in that folder... ";
const std::string kOneMidi =
    " No mulitple files!  \r\r Fail - Only 1 x midi file found in that folder... ";

// The extension may stand anywhere in the path: songs.mid/tune.txt passes through its folder's
// name, while songs.mid alone fails because it is a folder and not a file.
const CheckCase kCheckCases[] = {
    {"EmptySourceComesFirst",
     [](CheckTree& t) {
         t.single("");
         t.page.Edit2 = "";
         // Source, target and transposer are all unset here, and only the missing source may be
         // reported.
         t.page.ComboBox1 = "Select a file";
     },
     0, kNoSource, "Fail - no Source folder or file selected..."},
    {"EmptySourceInFolderMode",
     [](CheckTree& t) {
         t.folder("src", false);
         t.page.Edit1 = "";
     },
     0, kNoSource, "Fail - no Source folder or file selected..."},
    {"MissingFileBeforeItsExtension", [](CheckTree& t) { t.single("nothing.txt"); }, 0, kNoFile,
     "Fail - Source file does not exist..."},
    {"FolderGivenInSingleFileMode", [](CheckTree& t) { t.single("songs.mid"); }, 0, kNoFile,
     "Fail - Source file does not exist..."},
    {"NotAMidiFile", [](CheckTree& t) { t.single("src/notes.txt"); }, 0, kNotMidi,
     "Fail - No Source midi file (.mid) selected..."},
    {"CapitalExtensionPasses", [](CheckTree& t) { t.single("src/LOUD.MID"); }, 1, "", ""},
    {"MidInAFolderNamePasses", [](CheckTree& t) { t.single("songs.mid/tune.txt"); }, 1, "", ""},
    {"SourceFolderMissing",
     [](CheckTree& t) {
         t.folder("nope", false);
         // The target is empty too, so this row puts the source folder check before the target
         // check.
         t.page.Edit2 = "";
     },
     0, kNoFolder, "Fail - Source folder does not exist..."},
    {"FileGivenInFolderMode", [](CheckTree& t) { t.folder("src/one.mid", true); }, 0, kNoFolder,
     "Fail - Source folder does not exist..."},
    {"TargetEmpty",
     [](CheckTree& t) {
         t.single("src/one.mid");
         t.page.Edit2 = "";
         // The transposer is also not chosen, which must stay unreported until the target is
         // valid.
         t.page.ComboBox1 = "Select ";
     },
     0, kNoTarget, "Fail - No valid target folder selected..."},
    {"TargetMissing",
     [](CheckTree& t) {
         t.single("src/one.mid");
         t.page.Edit2 = t.root / "nope";
     },
     0, kNoTarget, "Fail - No valid target folder selected..."},
    {"TargetEmptyInSubFolderMode",
     [](CheckTree& t) {
         t.folder("src", true);
         t.page.Edit2 = "";
     },
     0, kNoTarget, "Fail - No valid target folder selected..."},
    {"TransposerNotChosen",
     [](CheckTree& t) {
         t.single("src/one.mid");
         t.page.ComboBox1 = "Select transposer file...";
     },
     0, kNoMap, ""},
    {"SelectInSmallLetters",
     [](CheckTree& t) {
         t.single("src/one.mid");
         // The word select counts as no choice in any letter case and in any place; the next row
         // shows that a letter straight after it, as in Selected.txt, makes it an ordinary name.
         t.page.ComboBox1 = "my select list";
     },
     0, kNoMap, ""},
    {"SelectFollowedByALetterPasses",
     [](CheckTree& t) {
         t.single("src/one.mid");
         t.page.ComboBox1 = "Selected.txt";
     },
     1, "", ""},
    {"NoMidiFilesInTheFolder", [](CheckTree& t) { t.folder("empty", false); }, 0, kNoMidi,
     "Fail - No midi files found in that folder..."},
    {"NoMidiFilesBelowTheFolder", [](CheckTree& t) { t.folder("empty", true); }, 0, kNoMidi,
     "Fail - No midi files found in that folder..."},
    {"OneMidiFile", [](CheckTree& t) { t.folder("only1", false); }, 0, kOneMidi,
     "Fail - Only 1 x midi file found in that folder..."},
    {"OneOnTopOneBelowInFolderMode", [](CheckTree& t) { t.folder("nested", false); }, 0, kOneMidi,
     "Fail - Only 1 x midi file found in that folder..."},
    {"OneOnTopOneBelowWithSubFolders", [](CheckTree& t) { t.folder("nested", true); }, 2, "", ""},
    {"FolderOfThree", [](CheckTree& t) { t.folder("src", false); }, 3, "", ""},
};

// Parameters print as their row names.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class Checks : public testing::TestWithParam<CheckCase> {};

TEST_P(Checks, InOrder) {
    const CheckCase& c = GetParam();
    CheckTree t;
    c.setup(t);
    EXPECT_EQ(t.run.DoChecksMF(), c.result);
    if (c.box.empty()) {
        EXPECT_TRUE(t.dialogs.boxes.empty());
    } else {
        // This must be an ASSERT, because the next lines index the first box.
        ASSERT_EQ(t.dialogs.boxes.size(), 1u);
        EXPECT_EQ(t.dialogs.boxes[0].kind, BoxKind::Error);
        EXPECT_EQ(t.dialogs.boxes[0].text, c.box);
    }
    EXPECT_EQ(t.logLines(),
              c.logLine.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.logLine});
    // A list exists only for a folder run that goes on.
    EXPECT_EQ(t.run.FileList.has_value(), c.result >= 2);
    if (c.result >= 2) {
        EXPECT_EQ(t.run.FileList->size(), static_cast<std::size_t>(c.result));
    }
}

INSTANTIATE_TEST_SUITE_P(DoChecksMF, Checks, testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Listing, FolderModeListsBareNamesInAnyLetterCase) {
    CheckTree t;
    for (const char* f : {"mix/a.mid", "mix/B.MID", "mix/c.Mid", "mix/d.midi", "mix/e.mid.txt",
                          "mix/dir.mid/f.mid"})
        writeText(t.root.path() / f, "x");
    t.folder("mix", false);
    ASSERT_EQ(t.run.DoChecksMF(), 3);
    std::vector<std::string> names = *t.run.FileList;
    // The order in which a folder is read is not fixed, so the names are sorted first. Capitals
    // sort before small letters, which puts B.MID in front.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"B.MID", "a.mid", "c.Mid"}));

    std::vector<std::string> none;
    // A null list must be accepted without a crash.
    CollectMidiFiles(t.root / "mix", nullptr); // given no list, nothing happens
    CollectMidiFiles(t.root / "mix", &none);
    EXPECT_EQ(none.size(), 3u);
}

TEST(Listing, SubFolderModeListsFullPathsDepthFirst) {
    CheckTree t;
    for (const char* f : {"tree/a.mid", "tree/s1/b.MID", "tree/s1/deep/c.mid", "tree/s1/d.mid",
                          "tree/s2/e.mid", "tree/s2/x.txt", "tree/z.mid"})
        writeText(t.root.path() / f, "x");
    t.folder("tree", true);
    // Seven files are written, but x.txt is no MIDI file, which leaves six.
    ASSERT_EQ(t.run.DoChecksMF(), 6);
    // This copy keeps the order of the run for the grouping check below; only the second copy is
    // sorted.
    const std::vector<std::string> list = *t.run.FileList;
    std::vector<std::string> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> expected;
    for (const char* f : {"tree/a.mid", "tree/s1/b.MID", "tree/s1/d.mid", "tree/s1/deep/c.mid",
                          "tree/s2/e.mid", "tree/z.mid"})
        expected.push_back(t.root / f);
    EXPECT_EQ(sorted, expected); // full paths, each once

    // Depth first: every folder's files stand together, its sub-folders' files among them.
    const auto firstAndLast = [&](const std::string& folder) {
        // Collects the positions of the folder's files and compares their span with their number.
        // Positions 2, 3 and 4 span 4 - 2 + 1 = 3, equal to three files; with a stranger between
        // them, 2, 3 and 5 would span 4. At least one file must match, since front and back need
        // an element.
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].rfind(t.root / folder, 0) == 0)
                at.push_back(i);
        return at.back() - at.front() + 1 == at.size();
    };
    EXPECT_TRUE(firstAndLast("tree/s1/"));
    EXPECT_TRUE(firstAndLast("tree/s2/"));
}

} // namespace
