// Start-up: the two required files, the setup file into both lists, the working folder.

#include "window_fixture.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabWidget>

using namespace tonalis;

namespace {

// The two texts are compared whole, so the leading blanks, the doubled carriage return and the
// trailing blank count as well.
constexpr const char* kNoMidicsv =
    "  Missing file!   \r\r No Midicsv.exe... Please refer to README.html ";
constexpr const char* kNoSetup =
    "  Missing file!   \r\r No Setup.txt... Please refer to README.html ";

// Reads the list entries in order and leaves out the edit field; its text can differ from every
// entry, so the tests check currentText on its own.
std::vector<std::string> items(const QComboBox* c) {
    std::vector<std::string> out;
    for (int i = 0; i < c->count(); ++i)
        out.push_back(text(c->itemText(i)));
    return out;
}

} // namespace

TEST_F(WindowTest, AMissingRequiredFileShowsItsBoxAndEndsTheProgram) {
    struct Case {
        const char* name;
        bool midicsv, setup;
        const char* box;
    } cases[] = {
        {"setup.txt only", false, true, kNoMidicsv},
        {"neither", false, false, kNoMidicsv}, // the setup box is never reached
        {"Midicsv.exe only", true, false, kNoSetup},
    };
    // The window is built by hand here because start() would switch to folder_, while each case
    // needs a folder holding just its own files.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tonalis::testing_support::TempDir other;
        if (c.midicsv)
            writeFile(other / "Midicsv.exe", "");
        if (c.setup)
            writeFile(other / "setup.txt", "<MIDIFILE>\r\nA.txt\r\n");
        // dialogs_ is shared by the three cases, so boxes from the case before would spoil the
        // count of one.
        dialogs_.boxes.clear();
        std::filesystem::current_path(other.path());
        TForm1 window(dialogs_);
        window.show();

        ASSERT_EQ(dialogs_.boxes.size(), 1u);
        EXPECT_EQ(dialogs_.boxes[0].kind, BoxKind::Error);
        EXPECT_EQ(dialogs_.boxes[0].text, c.box);
        EXPECT_TRUE(window.terminated());
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.ComboBox1->count(), 0); // nothing else was done
        // Steps out of the temporary folder before its TempDir ends with the loop body; some
        // platforms refuse to remove the current directory.
        std::filesystem::current_path(folder_.path());
    }
}

TEST_F(WindowTest, StartUpFillsBothListsFromTheCurrentDirectoryAndShowsPageOne) {
    readyFolder("comment\r\n<MIDIFILE>\r\nGM to Kit.txt\r\n Spaced.txt \r\n<MIDIFILE\\>\r\n"
                "<MACRO>\r\nMacro A.txt\r\n<MACRO\\>\r\n<LASTM>Typed by hand\r\n");
    // Csvmidi.exe is not looked for at start.
    TForm1& w = start();
    w.PageControl1->setCurrentIndex(1); // start-up shows page 1 even so
    EXPECT_TRUE(dialogs_.boxes.empty());
    EXPECT_TRUE(errors_.empty());
    EXPECT_FALSE(w.terminated());
    EXPECT_TRUE(w.isVisible());

    // The working folder is the current directory, not the folder of the program.
    EXPECT_EQ(w.AppFolder, folder_.path().string());
    EXPECT_NE(w.AppFolder, std::string(TONALIS_BIN_DIR));

    // Blanks around an entry are part of its name, so " Spaced.txt " keeps both.
    EXPECT_EQ(items(w.ComboBox1), (std::vector<std::string>{"GM to Kit.txt", " Spaced.txt "}));
    // The text behind <LASTM> goes into the edit field as it stands, though no list entry matches
    // it. ComboBox2 gets no such text and stays empty.
    EXPECT_EQ(text(w.ComboBox1->currentText()), "Typed by hand");
    EXPECT_EQ(items(w.ComboBox2), (std::vector<std::string>{"Macro A.txt"}));
    EXPECT_EQ(text(w.ComboBox2->currentText()), "");
    EXPECT_EQ(w.memos.MemoView.count(), 9u); // the setup file stays in MemoView
}

TEST_F(WindowTest, ShowingAgainDoesNotRunStartUpTwice) {
    // The default setup text lists one map, so a second fill on top of the first would give a
    // count of two.
    readyFolder();
    TForm1& w = start();
    w.hide();
    w.show();
    EXPECT_EQ(w.ComboBox1->count(), 1);
}

TEST_F(WindowTest, PageOneIsShownAfterStartUp) {
    readyFolder();
    std::filesystem::current_path(folder_.path());
    // start() creates and shows in one step; here the page has to be switched between the two, so
    // that start-up itself must bring page one back.
    TForm1 w(dialogs_);
    w.PageControl1->setCurrentIndex(1);
    w.show();
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet1);
}

TEST_F(WindowTest, ASetupFileWithoutEntriesStartsWithEmptyLists) {
    readyFolder("just a note\r\n");
    TForm1& w = start();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.ComboBox1->count(), 0);
    EXPECT_EQ(w.ComboBox2->count(), 0);
    EXPECT_EQ(text(w.ComboBox1->currentText()), "");
    EXPECT_TRUE(dialogs_.boxes.empty());
}

TEST_F(WindowTest, AnEmptyLastUsedTextDoesNotTakeTheFirstItem) {
    readyFolder("<MIDIFILE>\r\nA.txt\r\nB.txt\r\n");
    // A QComboBox selects its first item when items are added to an empty one, so start-up has to
    // clear the text when no last-used map is recorded.
    TForm1& w = start();
    EXPECT_EQ(w.ComboBox1->count(), 2);
    EXPECT_EQ(text(w.ComboBox1->currentText()), "");
}
