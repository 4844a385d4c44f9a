// The window's controls: names, kinds, places, sizes, texts, fonts, colours, keyboard order.

#include "controls.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

using namespace tonalis;

namespace {

// Tries the widget kinds one after the other and returns the text of the first that fits.
// QAbstractButton covers push buttons, tool buttons, radio buttons and check boxes alike. Any
// other widget gives an empty string, which is why the page control has an empty text in the
// table.
QString shownText(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(w))
        return m->toPlainText();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    return {};
}

} // namespace

TEST_F(WindowTest, EveryControlHasItsNamePlaceSizeAndText) {
    // One row per control. The geometry is x, y, width and height relative to the direct parent,
    // not to the window: Label8 at (31, 24) in Panel1, which itself lies at (0, 35), appears at
    // (31, 59) on its page. Moving a panel therefore needs no change to the rows of the controls
    // inside it.
    struct Control {
        const char* name;
        const char* parent;
        QRect geometry;
        const char* text;
        int fontPixels; // 0: not checked
    } controls[] = {
        {"Label7", "Form1", {16, 8, 99, 19}, "Select a Page:", 16},
        {"PageControl1", "Form1", {8, 33, 954, 488}, "", 13},
        {"Button3", "Form1", {363, 20, 75, 33}, "Help", 13},
        {"Label1", "TabSheet1", {2, 8, 101, 18}, "Transposer file:", 15},
        {"ComboBox1", "TabSheet1", {120, 3, 185, 26}, "", 15},
        {"Panel1", "TabSheet1", {0, 35, 301, 88}, "", 0},
        {"Edit1", "TabSheet1", {0, 129, 278, 24}, "", 13},
        {"SpeedButton1", "TabSheet1", {274, 126, 28, 28}, "", 0},
        {"Panel2", "TabSheet1", {0, 176, 300, 70}, "", 0},
        {"Edit2", "TabSheet1", {0, 252, 278, 24}, "", 13},
        {"SpeedButton2", "TabSheet1", {274, 250, 28, 28}, "", 0},
        {"Label2", "TabSheet1", {-1, 290, 255, 18}, "Append target filename with description", 15},
        {"Edit3", "TabSheet1", {-1, 315, 301, 24}, "_converted_to_XXX", 13},
        {"Button1", "TabSheet1", {220, 345, 80, 32}, "Start", 13},
        {"MemoLog", "TabSheet1", {351, 0, 530, 323}, "MemoLog", 15},
        {"CheckBox1", "TabSheet1", {362, 329, 31, 17}, "CheckBox1", 0},
        {"Label15", "TabSheet1", {385, 328, 133, 18}, "Display all messages", 15},
        {"Label4", "Panel1", {8, 2, 132, 18}, "Source file or folder?", 15},
        {"RadioButton1", "Panel1", {8, 26, 28, 17}, "Single midi file", 0},
        {"Label8", "Panel1", {31, 24, 88, 18}, "Single midi file", 15},
        {"RadioButton2", "Panel1", {8, 42, 28, 17}, "", 0},
        {"Label10", "Panel1", {31, 41, 230, 18}, "Source folder and all midi files within", 15},
        {"CheckBox3", "Panel1", {7, 60, 29, 17}, "CheckBox3", 0},
        {"Label3", "Panel1", {31, 60, 123, 18}, "Include sub-folders", 15},
        {"Label14", "Panel2", {8, 6, 92, 18}, "Target folder?", 15},
        {"RadioButton4", "Panel2", {8, 29, 25, 17}, "", 0},
        {"Label12", "Panel2", {31, 27, 187, 18}, "Same folder as source folder", 15},
        {"RadioButton3", "Panel2", {8, 48, 25, 17}, "", 0},
        {"Label13", "Panel2", {31, 46, 122, 18}, "Other target folder", 15},
        {"Label5", "TabSheet2", {25, 13, 96, 18}, "Transpose file:", 15},
        {"ComboBox2", "TabSheet2", {127, 10, 182, 22}, "", 12},
        {"CheckBox2", "TabSheet2", {22, 71, 19, 17}, "", 0},
        {"Label16", "TabSheet2", {47, 71, 153, 18}, "Same file name as Title", 15},
        {"Label6", "TabSheet2", {22, 103, 32, 18}, "Title:", 15},
        {"Edit4", "TabSheet2", {127, 102, 182, 24}, "My Macro", 13},
        {"Label9", "TabSheet2", {22, 140, 75, 18}, "Description:", 15},
        {"Edit5", "TabSheet2", {127, 139, 182, 24}, "Converts from XXX to ZZZ", 13},
        {"Label11", "TabSheet2", {22, 177, 44, 18}, "Group:", 15},
        {"Edit6", "TabSheet2", {127, 176, 182, 24}, "My Transponder", 13},
        {"Button4", "TabSheet2", {234, 256, 75, 33}, "Start", 13},
        {"Memo1", "TabSheet2", {343, 11, 571, 318}, "MemoLog", 15},
    };
    readyFolder();
    TForm1& w = start();
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        auto* control = w.findChild<QWidget*>(c.name);
        // Ends the test at a missing control, because the checks below dereference the pointer.
        ASSERT_NE(control, nullptr);
        // findChild searches all levels below the window, so a control placed in the wrong panel
        // would still be found; the direct parent needs its own check.
        EXPECT_EQ(control->parentWidget()->objectName(), c.parent);
        EXPECT_EQ(control->geometry(), c.geometry);
        EXPECT_EQ(shownText(control), QString::fromUtf8(c.text));
        if (c.fontPixels) {
            // pixelSize gives -1 for a font whose size was set in points, so this also requires
            // sizes set in pixels, which do not change with the screen's resolution.
            EXPECT_EQ(control->font().pixelSize(), c.fontPixels);
        }
    }
}

TEST_F(WindowTest, TheWindowItsPagesAndItsStartState) {
    readyFolder();
    TForm1& w = start();
    EXPECT_EQ(text(w.windowTitle()), "Dravel's Tonalis v2.1");
    // The page control is larger than the window that holds it: from (8, 33) with 954 by 488
    // pixels it reaches to 962 and 521, so its right and lower edges are cut off at 902 and 451.
    EXPECT_EQ(w.size(), QSize(902, 451));
    EXPECT_EQ(w.minimumSize(), w.maximumSize()); // fixed size
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(0, 0, 0));
    EXPECT_EQ(w.font().pixelSize(), 11);

    ASSERT_EQ(w.PageControl1->count(), 2);
    EXPECT_EQ(text(w.PageControl1->tabText(0)), "Midi File Transposer");
    EXPECT_EQ(text(w.PageControl1->tabText(1)), "SO Macros");

    EXPECT_TRUE(w.RadioButton1->isChecked());
    EXPECT_TRUE(w.RadioButton4->isChecked());
    EXPECT_FALSE(w.CheckBox3->isChecked());
    EXPECT_FALSE(w.CheckBox1->isChecked());
    EXPECT_TRUE(w.CheckBox2->isChecked());
    EXPECT_TRUE(w.ComboBox1->isEditable());
    EXPECT_TRUE(w.ComboBox2->isEditable());
    // The memo's stored lines, not the widget, are read here; the table in the test above checks
    // that the widget shows the same text.
    EXPECT_EQ(w.memos.MemoLog.lines(), std::vector<std::string>{"MemoLog"});

    // The log's fixed font, light yellow on black.
    const QFontMetrics log(w.MemoLog->font());
    // A narrow and a wide letter with the same advance show that the font in use really is
    // fixed-pitch, whatever family name was asked for.
    EXPECT_EQ(log.horizontalAdvance('i'), log.horizontalAdvance('W'));
    EXPECT_EQ(w.MemoLog->palette().color(QPalette::Text), QColor(255, 255, 128));
    EXPECT_EQ(w.MemoLog->palette().color(QPalette::Base), QColor(0, 0, 0));
    EXPECT_EQ(w.Edit1->palette().color(QPalette::Text), QColor(255, 255, 128));
    EXPECT_EQ(w.Button1->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
    EXPECT_EQ(w.Button4->palette().color(QPalette::ButtonText), QColor(255, 255, 128));

    // The Help button lies in front of the page control.
    EXPECT_GT(w.children().indexOf(w.Button3), w.children().indexOf(w.PageControl1));
}

TEST_F(WindowTest, TabVisitsTheControlsInTheirKeyboardOrder) {
    readyFolder();
    TForm1& w = start();
    w.activateWindow();
    // Without an active window the application has no focus widget, and the key clicks below would
    // have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Names the control that has the focus. The focus may sit on an unnamed inner part of a
    // control, so the search climbs to the nearest ancestor with a name; the result is empty when
    // nothing has the focus.
    auto focused = [&]() -> std::string {
        for (QWidget* f = QApplication::focusWidget(); f; f = f->parentWidget())
            if (!f->objectName().isEmpty())
                return text(f->objectName());
        return {};
    };
    // Returns the starting control followed by one name for each Tab, so 10 steps give 11 names.
    // Each key goes to the widget that has the focus at that moment, as a real key press would.
    auto visit = [&](QWidget* from, int steps) {
        from->setFocus(Qt::TabFocusReason);
        std::vector<std::string> seen{focused()};
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen.push_back(focused());
        }
        return seen;
    };
    // Only the selected radio button of each group is a tab stop.
    EXPECT_EQ(visit(w.Edit1, 10),
              (std::vector<std::string>{"Edit1", "Edit2", "Edit3", "Button1", "MemoLog",
                                        "ComboBox1", "RadioButton1", "CheckBox3", "RadioButton4",
                                        "CheckBox1", "Button3"}));
    // The click lands near the left edge, where the round mark is drawn. Selecting these two moves
    // the tab stop of each group, so the walk below must name RadioButton2 and RadioButton3 in
    // place of RadioButton1 and RadioButton4.
    QTest::mouseClick(w.RadioButton2, Qt::LeftButton, {}, {5, 8});
    QTest::mouseClick(w.RadioButton3, Qt::LeftButton, {}, {5, 8});
    EXPECT_EQ(visit(w.ComboBox1, 3),
              (std::vector<std::string>{"ComboBox1", "RadioButton2", "CheckBox3", "RadioButton3"}));

    // Controls on a hidden page cannot take the focus, so the second page must be shown before its
    // walk begins. That walk also ends at Button3, which belongs to the window and not to a page.
    w.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(visit(w.ComboBox2, 7),
              (std::vector<std::string>{"ComboBox2", "Edit4", "Edit5", "Button4", "CheckBox2",
                                        "Edit6", "Memo1", "Button3"}));
}
