/*
 * Drives a whole macro run through Button4Click, with the fixture recording the dialogs. A run
 * checks the fields, clears the memos, writes the opening lines, validates the chosen map, adds
 * the commands, logs warnings and at last asks for a file name and saves. The tests end this path
 * at different points and look at what the memos, the dialogs and the disk hold by then. Recorded
 * requests and the dialog's last file name carry over from one click to the next, so some tests
 * clear them and others rely on them.
 */
#include "macro_run.h"

#include "errors.h"
#include "files.h"
#include "run_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace tonalis;

namespace {

using Lines = std::vector<std::string>;

// Gives the expected macro without line ends, as a memo holds it; withCrLf puts them back for the
// comparison with a saved file.
Lines workedExampleLines() {
    return splitLines(
        readFile(TONALIS_SOURCE_DIR "/tests/macro/data/worked_example.studioonemacro"));
}

// The last line gets its CR LF too, since a saved macro ends with one.
std::string withCrLf(const Lines& lines) {
    std::string bytes;
    for (const auto& l : lines)
        bytes += l + "\r\n";
    return bytes;
}

// With the fixture as a base class, its members, such as page, memos and dialogs, can be used by
// name in the tests. GoogleTest builds a new object for each test, so none of them sees the memos
// of another.
class MacroRunTest : public testing::Test, protected MacroRunFixture {};

} // namespace

TEST_F(MacroRunTest, AnEmptyFieldShowsTheBoxAndChangesNothing) {
    struct Case {
        const char* name;
        // A lambda without captures converts to this plain function pointer, so a table row can
        // say which field to empty.
        void (*clear)(PageTwo&);
    } cases[] = {
        {"ComboBox2", [](PageTwo& p) { p.ComboBox2.clear(); }},
        {"Edit4", [](PageTwo& p) { p.Edit4.clear(); }},
        {"Edit5", [](PageTwo& p) { p.Edit5.clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back at the end of the round, so that exactly one field is empty at a time.
        PageTwo filled = page;
        c.clear(page);
        // The memos get known content first; on empty memos a run that cleared them before
        // checking the fields would go unnoticed.
        memos.MemoView.setText("view\r\n");
        memos.MemoLog.setText("log\r\n");
        memos.MemoData.setText("data\r\n");
        dialogs.boxes.clear();

        run.Button4Click();

        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Error);
        EXPECT_EQ(dialogs.boxes[0].text, "  Missing data in fields!   ");
        EXPECT_EQ(memos.MemoView.lines(), Lines{"view"});
        EXPECT_EQ(memos.MemoLog.lines(), Lines{"log"});
        EXPECT_EQ(memos.MemoData.lines(), Lines{"data"});
        EXPECT_EQ(clears, 0);
        EXPECT_TRUE(dialogs.saveRequests.empty());
        page = filled;
    }
}

TEST_F(MacroRunTest, BlankTitleAndDescriptionAndEmptyGroupAreAccepted) {
    // Only an empty text counts as missing. Blanks pass and reach the macro untrimmed, and the
    // group may be empty altogether.
    page.Edit4 = " ";
    page.Edit5 = "  ";
    page.Edit6 = "";
    run.Button4Click();
    EXPECT_TRUE(dialogs.boxes.empty());
    ASSERT_GE(memos.MemoView.count(), 2u);
    EXPECT_EQ(memos.MemoView.get(1), R"(<Macro title=" " group="" description="  ">)");
    EXPECT_EQ(dialogs.saveRequests.size(), 1u);
}

TEST_F(MacroRunTest, CancelledDialogWritesNothingAndStillFinishes) {
    memos.MemoView.setText("old view\r\n");
    memos.MemoLog.setText("old log\r\n");
    // No answer is queued for the save dialog, which makes this a cancelled one.
    run.Button4Click();

    EXPECT_EQ(clears, 1);
    EXPECT_EQ(memos.MemoView.lines(), workedExampleLines());
    // Index 4 is the fifth map line, so the header is gone from the memo by now. Its flag became
    // DBL because it shares 102 with the line before.
    EXPECT_EQ(memos.MemoData.get(4), "53   55   DBL");
    // The old log is gone, and the file name is logged although nothing is saved.
    EXPECT_EQ(memos.MemoLog.lines(),
              (Lines{"Preparation delete done...", "Macro file = \\macros\\My Macro.studioonemacro",
                     "Finished with macro creation"}));
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    const auto& shown = dialogs.saveRequests[0];
    // No home folder has been made in this test, so the search falls back to the Macros folder.
    // The listing at the end shows that it was not created either.
    EXPECT_EQ(shown.initialDir, macroFolder(app.path().string() + "/home"));
    EXPECT_EQ(shown.fileName, "My Macro");
    EXPECT_EQ(shown.filter, "Studio One Macro|*.studioonemacro");
    EXPECT_EQ(shown.defaultExt, ".studioonemacro");
    EXPECT_EQ(app.entries(), Lines{"transposer"});
}

TEST_F(MacroRunTest, WithoutTheDawsMacroFolderTheDialogOpensInDocumentsOrHome) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows always opens the DAW's macro folder";
#endif
    const std::filesystem::path home = app.path() / "home";
    // FOLDER MADE | FOLDER THE DIALOG OPENS IN (made one after the other, deepest last)
    const std::pair<std::filesystem::path, std::filesystem::path> steps[] = {
        {home, home},
        {home / "Documents", home / "Documents"},
        {home / "Documents/Studio One/Macros", home / "Documents/Studio One/Macros"},
    };
    for (const auto& [made, opened] : steps) {
        SCOPED_TRACE(made.string());
        std::filesystem::create_directories(made);
        // Requests pile up from click to click; without this the second round would count two.
        dialogs.saveRequests.clear();
        run.Button4Click();
        ASSERT_EQ(dialogs.saveRequests.size(), 1u);
        EXPECT_EQ(dialogs.saveRequests[0].initialDir, opened.string());
    }
}

TEST_F(MacroRunTest, VerboseRunLogsEveryStep) {
    log.setVerbose(true);
    run.Button4Click();
    const auto& lines = memos.MemoLog.lines();
    // Keeps end() - 6 inside the vector. The messages between the first two and the last six are
    // left open.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines.front(), "Loading midi tranporter file arrays...");
    EXPECT_EQ(lines[1], "Checking Trans file for Header and Footer...");
    EXPECT_EQ(Lines(lines.end() - 6, lines.end()),
              (Lines{"All Checks OK", "Prep-Delete of transfile...", "Preparation delete done...",
                     "Deleting Duplicates...", "Macro file = \\macros\\My Macro.studioonemacro",
                     "Finished with macro creation"}));
}

TEST_F(MacroRunTest, ConfirmedSaveWritesTheWorkedExampleWithTheExtensionAdded) {
    makeOut();
    dialogs.saveAnswers.push_back(out("My Macro"));
    run.Button4Click();

    EXPECT_EQ(readFile(out("My Macro.studioonemacro")), withCrLf(workedExampleLines()));
    // The dialog keeps the path with its extension, not the one that was answered, and a later run
    // can offer it again.
    EXPECT_EQ(SaveDialog1.fileName, out("My Macro.studioonemacro"));
    EXPECT_EQ(memos.MemoLog.lines().back(), "Finished with macro creation");
}

TEST_F(MacroRunTest, AnExistingFileIsReplacedWithoutAQuestion) {
    makeOut();
    // The old file holds nothing but x, so any part of it left behind breaks the comparison.
    writeFile(out("m.studioonemacro"), std::string(20000, 'x'));
    dialogs.saveAnswers.push_back(out("m.studioonemacro"));
    run.Button4Click();
    EXPECT_EQ(readFile(out("m.studioonemacro")), withCrLf(workedExampleLines()));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(MacroRunTest, WithoutSameNameTheDialogKeepsItsLastPath) {
    page.CheckBox2 = false;
    run.Button4Click(); // nothing proposed yet
    // With the box off, the title My Macro is not proposed. As nothing was saved before, the name
    // is empty and the log shows the extension alone.
    EXPECT_EQ(dialogs.saveRequests.at(0).fileName, "");
    EXPECT_EQ(memos.MemoLog.get(1), "Macro file = \\macros\\.studioonemacro");

    makeOut();
    page.CheckBox2 = true;
    dialogs.saveAnswers.push_back(out("First"));
    run.Button4Click();

    page.CheckBox2 = false;
    page.Edit4 = "Second";
    run.Button4Click();
    // Index 2 is the third click. The new title Second has no effect, and the path saved in the
    // second click is offered again.
    EXPECT_EQ(dialogs.saveRequests.at(2).fileName, out("First.studioonemacro"));
    EXPECT_EQ(memos.MemoLog.get(1), "Macro file = \\macros\\First.studioonemacro");
}

TEST_F(MacroRunTest, InvalidTransposerFileEndsTheRunAfterItsOwnLogLines) {
    log.setVerbose(true);
    // Nine digits as the header and no END line, so the validation refuses the file.
    addTransposer("bad.txt", "123456789\r\n36   38\r\n");
    page.ComboBox2 = "bad.txt";
    run.Button4Click();

    EXPECT_EQ(memos.MemoLog.lines(), (Lines{"Loading midi tranporter file arrays...",
                                            "Checking Trans file for Header and Footer...",
                                            "Error - check Header or Footer in Trans file"}));
    // The two opening lines are written before the validation and stay in the view. The run stops
    // there, so there is no closing element and no message that it finished.
    EXPECT_EQ(memos.MemoView.lines(), (Lines{workedExampleLines()[0], workedExampleLines()[1]}));
    EXPECT_TRUE(dialogs.saveRequests.empty());
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(MacroRunTest, FileErrorsEndTheRun) {
    page.ComboBox2 = "missing.txt";
    EXPECT_THROW(run.Button4Click(), FileError);
    EXPECT_TRUE(dialogs.saveRequests.empty());

    page.ComboBox2 = "map.txt";
    // The run before ended in an exception, yet the same object has to work again. This time
    // everything up to the save succeeds, but the target folder is missing, so the log ends with
    // the file name and lacks the finishing line.
    dialogs.saveAnswers.push_back(app / "no such folder/m");
    EXPECT_THROW(run.Button4Click(), FileError);
    EXPECT_EQ(memos.MemoLog.lines().back(), "Macro file = \\macros\\My Macro.studioonemacro");
    EXPECT_EQ(app.entries(), Lines{"transposer"});
}

TEST_F(MacroRunTest, DoArraysLeavesTheRulerLine) {
    memos.MemoData.setText("a\r\nb\r\n");
    // Whatever the memo held gives way to a single line of twenty digits, against which columns
    // can be counted.
    run.DoArrays();
    EXPECT_EQ(memos.MemoData.lines(), Lines{"12345678901234567890"});
}

TEST_F(MacroRunTest, AMacroThatFallsShortOfTheMapIsWarnedOfBeforeTheDialog) {
    // A complete file in the form the validation accepts: the line of digits, the map lines and
    // END.
    addTransposer("swap.txt", "123456789012345678901234567890\r\n"
                              "36   38\r\n"
                              "38   36\r\n"
                              "40   41\r\n"
                              "END\r\n");
    page.ComboBox2 = "swap.txt";
    run.Button4Click();
    // The warning stands after the passes, whose macro it judges, and before the file name. Notes
    // of 36 go to 38 and the next command takes them back; 40->41 works and is not mentioned.
    EXPECT_EQ(
        memos.MemoLog.lines(),
        (Lines{"Preparation delete done...",
               "Warning - 36->38 and 38->36 swap two pitches without intermediate pitches: "
               "notes of 36 stay on 36, not 38.",
               "Macro file = \\macros\\My Macro.studioonemacro", "Finished with macro creation"}));
    EXPECT_EQ(dialogs.saveRequests.size(), 1u); // the macro is still offered
}
