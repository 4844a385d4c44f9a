/*
 * Drives the help window on a live Qt application and checks what its editor holds after each
 * change from hidden to visible, the moment at which Help.rtf is read from the current directory.
 * The tests write that file as raw bytes, bring the window up as a button press would, and compare
 * the editor's plain text. A failed load reaches the fixture's list through the default error
 * sink, while one test calls the show handler directly to see the exception itself. A QApplication
 * must exist before a window is built.
 */
#include "UnitHelp.h"

#include "errors.h"
#include "files.h"
#include "handler_guard.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test runs in its own temporary folder as the current directory, with uncaught
// handler errors recorded instead of shown.
class HelpWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        previous_ = fs::current_path();
        fs::current_path(dir_.path().toStdString());
        tonalis::setDefaultErrorSink([this](const std::string& text) { errors_.push_back(text); });
    }
    void TearDown() override {
        // The sink captured this fixture's address, so it has to go before the fixture does; a
        // later error would otherwise write into a dead object.
        tonalis::setDefaultErrorSink({});
        // Step out of the temporary folder before dir_ deletes it. The next SetUp asks for the
        // current path, which fails in a folder that no longer exists.
        fs::current_path(previous_);
    }

    static void writeHelp(const std::string& bytes, const std::string& folder = ".") {
        tonalis::writeFile(folder + "/Help.rtf", bytes);
    }
    static std::string text(THelp& help) { return help.RichEdit1->toPlainText().toStdString(); }

    // What the main window's Help button does.
    static void pressHelp(THelp& help) {
        // A visible window gets no second show event, and therefore no reload.
        if (help.isHidden())
            help.show();
        help.raise();
        help.activateWindow();
        // Delivers the queued show, layout and activation events before the caller checks their
        // effects.
        QApplication::processEvents();
    }

    QTemporaryDir dir_;
    fs::path previous_;
    std::vector<std::string> errors_;
};

TEST_F(HelpWindow, HasItsCaptionPlaceAndLook) {
    THelp help;
    EXPECT_TRUE(help.isHidden());
    EXPECT_TRUE(help.isWindow());
    EXPECT_EQ(help.windowTitle().toStdString(), "Tonalis Help");
    EXPECT_EQ(help.size(), QSize(876, 550));
    EXPECT_EQ(help.pos(), QPoint(274, 62));
    EXPECT_EQ(help.RichEdit1->objectName().toStdString(), "RichEdit1");
    EXPECT_EQ(help.RichEdit1->palette().color(QPalette::Base), QColor(128, 255, 255));
    EXPECT_EQ(help.RichEdit1->palette().color(QPalette::Text), QColor(0, 0, 0));
    EXPECT_EQ(help.RichEdit1->document()->defaultFont().pixelSize(), 15);
    EXPECT_EQ(help.RichEdit1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(help.RichEdit1->isReadOnly());
    EXPECT_TRUE(help.RichEdit1->toPlainText().isEmpty()); // nothing is loaded before showing
}

TEST_F(HelpWindow, ShowingLoadsTheFormattedDocument) {
    writeHelp("{\\rtf1 {\\b Title}\\par body}");
    THelp help;
    pressHelp(help);
    EXPECT_TRUE(help.isVisible());
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(text(help), "Title\nbody");
    const QTextBlock first = help.RichEdit1->document()->begin();
    EXPECT_EQ(first.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    // The cursor stands at the start after loading, so the reader begins at the top.
    EXPECT_EQ(help.RichEdit1->textCursor().position(), 0);
    // the editor fills the window
    EXPECT_EQ(help.RichEdit1->geometry(), help.rect());
    help.resize(500, 300);
    EXPECT_EQ(help.RichEdit1->geometry(), help.rect());
}

TEST_F(HelpWindow, HelpWhileVisibleBringsToFrontWithoutReloading) {
    writeHelp("{\\rtf1 first}");
    THelp help;
    pressHelp(help);
    help.RichEdit1->append("edited");
    // The file changes under the open window; the text must follow neither this version nor lose
    // the appended paragraph.
    writeHelp("{\\rtf1 changed}");
    pressHelp(help);
    EXPECT_EQ(text(help), "first\nedited");
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &help);
}

TEST_F(HelpWindow, ShowingAgainReloadsTheChangedFileAndDropsEdits) {
    writeHelp("{\\rtf1 first}");
    THelp help;
    pressHelp(help);
    help.RichEdit1->append("edited");
    help.close(); // closing only hides
    EXPECT_TRUE(help.isHidden());
    writeHelp("{\\rtf1 second}");
    pressHelp(help);
    EXPECT_EQ(text(help), "second");
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(tonalis::readFile("Help.rtf"), "{\\rtf1 second}"); // nothing was saved
}

TEST_F(HelpWindow, TheDocumentIsTakenFromTheCurrentDirectoryAtEachShowing) {
    writeHelp("{\\rtf1 here}");
    fs::create_directory("other");
    writeHelp("{\\rtf1 there}", "other");
    THelp help;
    pressHelp(help);
    EXPECT_EQ(text(help), "here");
    help.hide();
    // The name is relative and resolved at showing, so the same window object now finds
    // other/Help.rtf.
    fs::current_path("other");
    pressHelp(help);
    EXPECT_EQ(text(help), "there");
}

TEST_F(HelpWindow, MissingFileShowsTheErrorAndTheWindowEmpty) {
    THelp help;
    pressHelp(help);
    EXPECT_TRUE(help.isVisible());
    // Fatal on a mismatch, because the next line indexes the first element.
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("Help.rtf"), std::string::npos) << errors_[0];
    EXPECT_TRUE(help.RichEdit1->toPlainText().isEmpty());
}

TEST_F(HelpWindow, MissingFileKeepsThePreviousContent) {
    writeHelp("{\\rtf1 kept}");
    THelp help;
    pressHelp(help);
    help.hide();
    fs::remove("Help.rtf");
    pressHelp(help);
    EXPECT_TRUE(help.isVisible());
    // One error in total: the first showing was clean and the second reported once.
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_EQ(text(help), "kept");
}

TEST_F(HelpWindow, FormShowThrowsTheFileError) {
    THelp help;
    EXPECT_THROW(help.FormShow(), tonalis::FileError);
    fs::create_directory("Help.rtf"); // a folder is no file
    EXPECT_THROW(help.FormShow(), tonalis::FileError);
}

TEST_F(HelpWindow, AFileThatIsNotRichTextShowsAsPlainText) {
    // A byte order mark, a two-byte é and a CRLF: the mark vanishes, the CRLF becomes one line
    // break, and the braces stay because the text does not begin as RTF.
    writeHelp("\xEF\xBB\xBFplain \xC3\xA9\r\n{\\b not bold}");
    THelp help;
    pressHelp(help);
    EXPECT_EQ(text(help), "plain é\n{\\b not bold}");
    EXPECT_TRUE(errors_.empty());
}

} // namespace
