// Every user action on the source and target controls, done with real clicks on the window.

#include "controls.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QToolButton>

#include <deque>
#include <functional>
#include <optional>

using namespace tonalis;

namespace tonalis {
// How the test names a colour in a failure.
void PrintTo(Colour c, std::ostream* os) {
    // Indexed by the enumerator's integer value, so the order must match the declaration of Colour
    // and a new colour needs an entry here. GoogleTest finds the function by argument-dependent
    // lookup, which is why it stands in Colour's namespace and not in the unnamed one below.
    const char* names[] = {"light yellow", "yellow", "white", "black"};
    *os << names[int(c)];
}
} // namespace tonalis

namespace {

constexpr Colour W = Colour::White;
constexpr Colour Y = Colour::Yellow;

// `at` is in the widget's own coordinates. The default lies near the left edge because a tick box
// or radio button reacts only on its indicator and text, which the centre of a wide control can
// miss.
void click(QWidget* w, QPoint at = {5, 8}) {
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
}

// Uses EXPECT for each field, so one failing row reports every field that differs. A field added
// to Selection is compared only once it has a line here.
void expectSame(const Selection& got, const Selection& want) {
    EXPECT_EQ(got.Edit1, want.Edit1);
    EXPECT_EQ(got.Edit2, want.Edit2);
    EXPECT_EQ(got.RadioButton1, want.RadioButton1);
    EXPECT_EQ(got.RadioButton4, want.RadioButton4);
    EXPECT_EQ(got.CheckBox3, want.CheckBox3);
    EXPECT_EQ(got.CheckBox1, want.CheckBox1);
    EXPECT_EQ(got.Label8, want.Label8);
    EXPECT_EQ(got.Label10, want.Label10);
    EXPECT_EQ(got.Label12, want.Label12);
    EXPECT_EQ(got.Label13, want.Label13);
}

// One row of the table: the state written to the window, the click, and the whole state expected
// afterwards. Because `after` is compared in full, a row also proves that the click left the other
// fields alone.
struct Action {
    const char* what;
    Selection before;
    std::function<void(TForm1&)> act;
    Selection after;
    // Answers for the file dialog, and below for the folder dialog; std::nullopt is a cancelled
    // dialog. Rows that open no dialog leave both out.
    std::deque<std::optional<std::string>> openAnswers = {};
    std::deque<std::optional<std::string>> folderAnswers = {};
    // The exact number of message boxes the click must raise, so the default 0 also checks that
    // none appears.
    size_t warnings = 0;
};

// Single-file and folder modes as the window shows them.
Selection folderMode(Selection s) {
    // Takes a copy, so a row can wrap a braced Selection and name only what differs. It sets none
    // of the fields that otherTarget() sets, so the two can be nested in either order.
    s.RadioButton1 = false;
    s.Label8 = Y;
    s.Label10 = W;
    return s;
}
Selection otherTarget(Selection s) {
    s.RadioButton4 = false;
    s.Label12 = Y;
    s.Label13 = W;
    return s;
}

} // namespace

TEST_F(WindowTest, EveryUserActionOnSourceAndTarget) {
    // The actions take the window as an argument because the table is built before start() has
    // supplied one.
    auto RadioButton1 = [](TForm1& w) { click(w.RadioButton1); };
    auto RadioButton2 = [](TForm1& w) { click(w.RadioButton2); };
    auto RadioButton3 = [](TForm1& w) { click(w.RadioButton3); };
    auto RadioButton4 = [](TForm1& w) { click(w.RadioButton4); };
    auto Label3 = [](TForm1& w) { click(w.Label3); };
    auto Label8 = [](TForm1& w) { click(w.Label8); };
    auto Label10 = [](TForm1& w) { click(w.Label10); };
    auto Label12 = [](TForm1& w) { click(w.Label12); };
    auto Label13 = [](TForm1& w) { click(w.Label13); };
    auto Label15 = [](TForm1& w) { click(w.Label15); };
    auto Label4 = [](TForm1& w) { click(w.Label4); };
    // Needs a point of its own: the rows below mean the panel's bare background, not the labels
    // inside it.
    auto Panel1 = [](TForm1& w) { click(w.Panel1, {290, 10}); };
    auto CheckBox3 = [](TForm1& w) { click(w.CheckBox3); };
    auto SpeedButton1 = [](TForm1& w) { click(w.SpeedButton1, {14, 14}); };
    auto SpeedButton2 = [](TForm1& w) { click(w.SpeedButton2, {14, 14}); };

    // Fields a row doesn't name keep Selection's defaults, so {} is the default state. Radio
    // buttons and their captions are tested apart because they differ: with "/a/b/c" in folder
    // mode, clicking the selected RadioButton2 changes nothing, while Label10 cuts the path again
    // to "/a/b". Rows expecting a browse button to do nothing still queue "/t", so a dialog opened
    // by mistake would put "/t" in Edit2 and fail the row.
    const Action actions[] = {
        // Source options.
        {"RadioButton1 when not selected",
         folderMode({.Edit1 = "/m/f", .Edit2 = "/m/f"}),
         RadioButton1,
         {.Edit1 = "/m/f", .Edit2 = "/m/f", .Label10 = Y}},
        {"RadioButton1 when selected does nothing", {}, RadioButton1, {}},
        {"Label8 at any time", {}, Label8, {.Label10 = Y}},
        {"RadioButton2 when not selected cuts a file path to its folder",
         {.Edit1 = "/m/song.mid"},
         RadioButton2,
         folderMode({.Edit1 = "/m"})},
        {"RadioButton2 leaves a path with one separator",
         {.Edit1 = "/song.mid"},
         RadioButton2,
         folderMode({.Edit1 = "/song.mid"})},
        {"RadioButton2 when selected does nothing", folderMode({.Edit1 = "/a/b/c"}), RadioButton2,
         folderMode({.Edit1 = "/a/b/c"})},
        {"Label10 in folder mode cuts to the parent", folderMode({.Edit1 = "/a/b/c"}), Label10,
         folderMode({.Edit1 = "/a/b"})},
        {"Panel1 background in single-file mode: folder, captions kept",
         {.Edit1 = "/m/song.mid", .Edit2 = "/m"},
         Panel1,
         {.Edit1 = "/m", .Edit2 = "/m"}},
        {"Panel1 background in folder mode sets the captions again",
         {.Edit1 = "/a/b/c", .RadioButton1 = false},
         Panel1,
         folderMode({.Edit1 = "/a/b"})},
        {"a label without handler inside Panel1 does nothing", folderMode({.Edit1 = "/a/b/c"}),
         Label4, folderMode({.Edit1 = "/a/b/c"})},
        {"CheckBox3 in single-file mode stays unticked", {}, CheckBox3, {}},
        {"Label3 in single-file mode stays unticked", {}, Label3, {}},
        {"CheckBox3 in folder mode ticks", folderMode({}), CheckBox3,
         folderMode({.CheckBox3 = true})},
        {"Label3 in folder mode unticks", folderMode({.CheckBox3 = true}), Label3, folderMode({})},
        {"single-file mode keeps the sub-folder tick",
         folderMode({.CheckBox3 = true}),
         Label8,
         {.CheckBox3 = true, .Label10 = Y}},

        // Target options.
        {"RadioButton4 when not selected: the file's folder",
         otherTarget({.Edit1 = "/m/song.mid"}),
         RadioButton4,
         {.Edit1 = "/m/song.mid", .Edit2 = "/m"}},
        {"Label12 with a path without .mid empties both",
         {.Edit1 = "/m/song.txt", .Edit2 = "/m"},
         Label12,
         {}},
        {"Label12 with an empty source empties both", otherTarget({.Edit2 = "/t"}), Label12, {}},
        {"Label12 without separator empties both, in folder mode too",
         folderMode({.Edit1 = "music", .Edit2 = "/t"}), Label12, folderMode({})},
        {"Label12 in folder mode copies the source", folderMode({.Edit1 = "/m/f"}), Label12,
         folderMode({.Edit1 = "/m/f", .Edit2 = "/m/f"})},
        {"RadioButton3 when not selected empties the target",
         {.Edit1 = "/m/song.mid", .Edit2 = "/m"},
         RadioButton3,
         otherTarget({.Edit1 = "/m/song.mid"})},
        {"RadioButton3 with sub-folders warns; captions and target stay",
         folderMode({.Edit1 = "/m", .Edit2 = "/m", .CheckBox3 = true}),
         RadioButton3,
         folderMode({.Edit1 = "/m", .Edit2 = "/m", .RadioButton4 = false, .CheckBox3 = true}),
         {},
         {},
         1},
        {"Label13 with sub-folders: captions change, then the warning",
         folderMode({.Edit1 = "/m", .Edit2 = "/m", .CheckBox3 = true}),
         Label13,
         otherTarget(folderMode({.Edit1 = "/m", .Edit2 = "/m", .CheckBox3 = true})),
         {},
         {},
         1},
        {"Label13 otherwise empties the target",
         {.Edit1 = "/m/a.mid", .Edit2 = "/m"},
         Label13,
         otherTarget({.Edit1 = "/m/a.mid"})},
        {"RadioButton3 in folder mode without sub-folders is allowed",
         folderMode({.Edit1 = "/m", .Edit2 = "/m"}), RadioButton3,
         otherTarget(folderMode({.Edit1 = "/m"}))},

        // Verbose switch.
        {"Label15 ticks Display all messages", {}, Label15, {.CheckBox1 = true}},
        {"Label15 unticks it", {.CheckBox1 = true}, Label15, {}},

        // Browsing for the source.
        {"SpeedButton1 chooses a file; the target follows",
         {},
         SpeedButton1,
         {.Edit1 = "/m/x/song.mid", .Edit2 = "/m/x"},
         {"/m/x/song.mid"}},
        {"SpeedButton1 with other target leaves the target",
         otherTarget({.Edit2 = "/t"}),
         SpeedButton1,
         otherTarget({.Edit1 = "/m/song.mid", .Edit2 = "/t"}),
         {"/m/song.mid"}},
        {"SpeedButton1 cancelled changes nothing",
         {.Edit1 = "/a.mid", .Edit2 = "/q"},
         SpeedButton1,
         {.Edit1 = "/a.mid", .Edit2 = "/q"},
         {std::nullopt}},
        {"SpeedButton1 folder chosen",
         folderMode({.Edit1 = "/old"}),
         SpeedButton1,
         folderMode({.Edit1 = "/new", .Edit2 = "/new"}),
         {},
         {"/new"}},
        {"SpeedButton1 folder cancelled still copies the source",
         folderMode({.Edit1 = "/m/f"}),
         SpeedButton1,
         folderMode({.Edit1 = "/m/f", .Edit2 = "/m/f"}),
         {},
         {std::nullopt}},

        // Browsing for the target.
        {"SpeedButton2 with other target chooses it",
         otherTarget({.Edit1 = "/m/a.mid"}),
         SpeedButton2,
         otherTarget({.Edit1 = "/m/a.mid", .Edit2 = "/t"}),
         {},
         {"/t"}},
        {"SpeedButton2 with an empty source does nothing",
         otherTarget({}),
         SpeedButton2,
         otherTarget({}),
         {},
         {"/t"}},
        {"SpeedButton2 with the same-folder target does nothing",
         {.Edit1 = "/m/a.mid", .Edit2 = "/m"},
         SpeedButton2,
         {.Edit1 = "/m/a.mid", .Edit2 = "/m"},
         {},
         {"/t"}},
        {"SpeedButton2 cancelled changes nothing",
         otherTarget({.Edit1 = "/m/a.mid", .Edit2 = "/t"}),
         SpeedButton2,
         otherTarget({.Edit1 = "/m/a.mid", .Edit2 = "/t"}),
         {},
         {std::nullopt}},
    };

    readyFolder();
    TForm1& w = start();
    for (const auto& a : actions) {
        // Adds the row's description to each failure in this pass; the line numbers inside
        // expectSame() are the same for every row.
        SCOPED_TRACE(a.what);
        // One window serves all rows, so this write is what separates a row from the state its
        // predecessor left.
        w.writeSelection(a.before);
        // Emptied after the write and before the click, so that the count below covers the click
        // alone.
        dialogs_.boxes.clear();
        // Assigned, not appended: an answer the preceding row left unused must not reach this one.
        dialogs_.openAnswers = a.openAnswers;
        dialogs_.folderAnswers = a.folderAnswers;

        a.act(w);

        expectSame(w.readSelection(), a.after);
        // A wrong count ends the whole test, so later rows don't run; the field comparisons above
        // let it go on.
        ASSERT_EQ(dialogs_.boxes.size(), a.warnings);
        for (const auto& box : dialogs_.boxes) {
            EXPECT_EQ(box.kind, BoxKind::Warning);
            // Compared character for character, including the outer blanks, the double blank and
            // the two carriage returns.
            EXPECT_EQ(box.text, " Other target folder not available with multiple files  \r\r "
                                "Select Same folder... ");
        }
        // The loop doesn't clear errors_, so one entry can fail the following rows too; look at
        // the first row reported.
        EXPECT_TRUE(errors_.empty());
    }
}

TEST_F(WindowTest, TypedPathsAreTakenAsPlainText) {
    readyFolder();
    TForm1& w = start();
    w.Edit1->setFocus();
    // The capital extension matters: Label12 empties both fields for a path it doesn't take as
    // .mid, so the result below shows that case is ignored.
    QTest::keyClicks(w.Edit1, "/music/drums/beat.MID");
    // Must come before the click on Label10. In folder mode Label12 merely copies the source,
    // which would give the same "/music/drums" without testing the extension.
    click(w.Label12);
    EXPECT_EQ(text(w.Edit2->text()), "/music/drums");
    click(w.Label10);
    EXPECT_EQ(text(w.Edit1->text()), "/music/drums");
}

TEST_F(WindowTest, CaptionColoursOnScreenFollowTheHandlers) {
    readyFolder();
    TForm1& w = start();
    // Reads the colour the label is drawn with, where the table above compares only the Colour
    // values of a Selection.
    auto shown = [](const TLabel* l) { return l->palette().color(QPalette::WindowText); };
    EXPECT_EQ(shown(w.Label8), QColor(255, 255, 255));
    // At the start Label10 has the paler yellow; the handlers set the full yellow (255, 255, 0),
    // as Label8 shows after the clicks.
    EXPECT_EQ(shown(w.Label10), QColor(255, 255, 128));
    EXPECT_EQ(shown(w.Label12), QColor(255, 255, 255));
    EXPECT_EQ(shown(w.Label13), QColor(255, 255, 0));
    click(w.RadioButton2);
    // Changes the captions only while the sub-folder box is unticked; with it ticked, RadioButton3
    // warns and leaves them as they are.
    click(w.RadioButton3);
    EXPECT_EQ(shown(w.Label8), QColor(255, 255, 0));
    EXPECT_EQ(shown(w.Label10), QColor(255, 255, 255));
    EXPECT_EQ(shown(w.Label12), QColor(255, 255, 0));
    EXPECT_EQ(shown(w.Label13), QColor(255, 255, 255));
}
