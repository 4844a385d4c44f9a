// The source and target handlers as plain code: the path rules in both separator styles and the
// check-box rule that reaches inside a handler.

#include "selection.h"

#include <gtest/gtest.h>

using namespace tonalis;

namespace {

// The state, the scripted dialogs and the separator style for one case. Each call of handlers()
// builds a new SelectionHandlers over the same state, so what one click leaves for the next lies
// in s and dialogs. Passing the style in lets both separators be tested on any platform.
struct Page {
    Selection s;
    ScriptedDialogs dialogs;
    PathStyle style;
    explicit Page(PathStyle st, Selection start = {}) : s(std::move(start)), style(st) {}
    SelectionHandlers handlers() { return SelectionHandlers(s, dialogs, style); }
};

// A cleared RadioButton1 is what makes this folder mode.
Selection folderMode(std::string edit1) {
    Selection s;
    s.Edit1 = std::move(edit1);
    s.RadioButton1 = false;
    return s;
}

// RadioButton1 keeps its default here, which stands for single-file mode.
Selection singleFile(std::string edit1, std::string edit2 = {}) {
    Selection s;
    s.Edit1 = std::move(edit1);
    s.Edit2 = std::move(edit2);
    return s;
}

} // namespace

TEST(SelectionRules, FolderModeCutsPathsOfTwoOrMoreSeparatorsToTheirFolder) {
    // With two or more separators the path is cut at the last one, so C:\a\b\c becomes C:\a\b. The
    // case //song.mid is special: cutting before its last separator would leave a single slash,
    // but both are kept.
    struct Case {
        PathStyle style;
        const char* before;
        const char* after;
    } cases[] = {
        {PathStyle::Windows, "C:\\Music\\song.mid", "C:\\Music"},
        {PathStyle::Windows, "C:\\a\\b\\c", "C:\\a\\b"},
        {PathStyle::Windows, "C:\\song.mid", "C:\\song.mid"}, // one backslash: unchanged
        {PathStyle::Windows, "\\\\server\\x", "\\\\server"},
        {PathStyle::Windows, "C:/a/b.mid", "C:/a/b.mid"}, // not this style's separator
        {PathStyle::Posix, "/home/me/song.mid", "/home/me"},
        {PathStyle::Posix, "/song.mid", "/song.mid"},
        {PathStyle::Posix, "//song.mid", "//"},
        {PathStyle::Posix, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        Page r(c.style, folderMode(c.before));
        r.handlers().RadioButton2Click();
        EXPECT_EQ(r.s.Edit1, c.after);
        // The colours change even when the path stays as it was, since the click selects the
        // option either way.
        EXPECT_EQ(r.s.Label10, Colour::White);
        EXPECT_EQ(r.s.Label8, Colour::Yellow);
    }
}

TEST(SelectionRules, SameFolderTargetInSingleFileMode) {
    // Three outcomes are covered. A path with a separator and .mid in any case gives its folder in
    // Edit2. A path lacking either one empties both fields. A path whose only separator is its
    // first character changes nothing, since no folder is left before it.
    struct Case {
        PathStyle style;
        const char* edit1;
        const char* edit2Before;
        const char* edit1After;
        const char* edit2After;
    } cases[] = {
        {PathStyle::Windows, "C:\\Music\\song.mid", "x", "C:\\Music\\song.mid", "C:\\Music"},
        // A file directly in the root: the drive letter and colon only.
        {PathStyle::Windows, "C:\\song.mid", "x", "C:\\song.mid", "C:"},
        {PathStyle::Windows, "C:\\Music\\SONG.MID", "x", "C:\\Music\\SONG.MID", "C:\\Music"},
        {PathStyle::Windows, "C:\\Music\\song.txt", "x", "", ""},
        {PathStyle::Windows, "song.mid", "x", "", ""},
        // The only backslash is the first character: no result, Edit2 keeps its text.
        {PathStyle::Windows, "\\song.mid", "keep", "\\song.mid", "keep"},
        {PathStyle::Posix, "/home/me/song.mid", "x", "/home/me/song.mid", "/home/me"},
        {PathStyle::Posix, "/song.mid", "keep", "/song.mid", "keep"},
        {PathStyle::Posix, "/a.midi/notes.txt", "x", "/a.midi/notes.txt",
         "/a.midi"}, // ".mid" anywhere
        {PathStyle::Posix, "", "x", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit1);
        Page r(c.style, singleFile(c.edit1, c.edit2Before));
        r.s.Label12 = Colour::Yellow;
        r.handlers().RadioButton4Click();
        EXPECT_EQ(r.s.Edit1, c.edit1After);
        EXPECT_EQ(r.s.Edit2, c.edit2After);
    }
}

TEST(SelectionRules, SameFolderTargetWithoutSeparatorEmptiesBothFieldsBeforeLookingAtTheOption) {
    Page r(PathStyle::Posix, folderMode("music"));
    r.s.Edit2 = "x";
    // Folder mode and a cleared option would each be a reason to leave the fields alone, yet the
    // missing separator in "music" is acted on first.
    r.s.RadioButton4 = false; // even when the option is not selected
    r.handlers().RadioButton4Click();
    EXPECT_EQ(r.s.Edit1, "");
    EXPECT_EQ(r.s.Edit2, "");
}

TEST(SelectionRules, ChoosingAFileInTheRootKeepsTheRootWithItsSeparator) {
    for (auto [style, file, folder] : {std::tuple{PathStyle::Windows, "C:\\song.mid", "C:\\"},
                                       std::tuple{PathStyle::Windows, "D:\\a\\song.mid", "D:\\a"},
                                       std::tuple{PathStyle::Posix, "/song.mid", "/"},
                                       std::tuple{PathStyle::Posix, "/a/song.mid", "/a"}}) {
        SCOPED_TRACE(file);
        Page r(style);
        r.dialogs.openAnswers.push_back(file);
        r.handlers().SpeedButton1Click();
        EXPECT_EQ(r.s.Edit1, file);
        EXPECT_EQ(r.s.Edit2, folder);
    }
}

TEST(SelectionRules, OpenDialogFiltersForMidiFilesAtEveryShowing) {
    Page r(PathStyle::Posix);
    // No answer is queued, as only the filters count. Two showings must give two equal entries, so
    // the filter may neither be lost nor grow after the first.
    r.handlers().SpeedButton1Click();
    r.handlers().SpeedButton1Click();
    EXPECT_EQ(r.dialogs.openFilters,
              (std::vector<std::string>{"Midi files|*.mid", "Midi files|*.mid"}));
}

TEST(SelectionRules, SubFolderTickIsTakenBackInSingleFileModeWhoeverMakesIt) {
    Page r(PathStyle::Posix);
    // The tick is tried in two ways, set directly and toggled through the label, and single-file
    // mode must undo both.
    r.handlers().setCheckBox3(true);
    EXPECT_FALSE(r.s.CheckBox3);
    r.handlers().Label3Click();
    EXPECT_FALSE(r.s.CheckBox3);

    Page folder(PathStyle::Posix, folderMode("/m"));
    folder.handlers().Label3Click();
    EXPECT_TRUE(folder.s.CheckBox3);
    // Back in single-file mode the tick stays until it changes again.
    folder.handlers().Label8Click();
    EXPECT_TRUE(folder.s.CheckBox3);
    // The box goes from ticked to unticked, which single-file mode allows. The next click would
    // tick it again and is undone, so the box stays clear from then on.
    folder.handlers().Label3Click();
    EXPECT_FALSE(folder.s.CheckBox3);
    folder.handlers().Label3Click();
    EXPECT_FALSE(folder.s.CheckBox3);
}

TEST(SelectionRules, OtherTargetIsRefusedWithSubFolders) {
    Page r(PathStyle::Posix, folderMode("/m"));
    // Written straight into the state, past the handlers, to set up the combination that is to be
    // refused.
    r.s.CheckBox3 = true;
    r.s.Edit2 = "/m";
    r.s.RadioButton4 = false;
    // A copy of the whole state, compared at the end: a refusal must leave the options, the
    // colours and the paths as they were.
    const Selection before = r.s;
    r.handlers().RadioButton3Click();
    // Must hold before the first box is read below. The text is compared with its carriage
    // returns, as it is before boxText turns them into line feeds.
    ASSERT_EQ(r.dialogs.boxes.size(), 1u);
    EXPECT_EQ(r.dialogs.boxes[0].kind, BoxKind::Warning);
    EXPECT_EQ(
        r.dialogs.boxes[0].text,
        " Other target folder not available with multiple files  \r\r Select Same folder... ");
    EXPECT_EQ(r.s, before);
}
