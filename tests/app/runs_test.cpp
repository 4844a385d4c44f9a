// The Start buttons, the default error box, the Help button, and the window during a run.

#include "UnitHelp.h"
#include "controls.h"
#include "run_block.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>

using namespace tonalis;

namespace {

const std::string kMap = "123456789012345678901234567890\r\n"
                         "36   38   100\r\n"
                         "38   36   101\r\n"
                         "40   41\r\n"
                         "END of map\r\n";

class EventCounter : public QObject {
public:
    EventCounter(QObject* watched, QEvent::Type type) : type_(type) {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == type_)
            ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

std::vector<std::string> shownLog(const TForm1& w) {
    std::vector<std::string> out;
    for (const auto& line : w.MemoLog->toPlainText().split('\n'))
        out.push_back(text(line));
    return out;
}

} // namespace

TEST_F(WindowTest, MacroStartGeneratesAndSavesTheMacro) {
    readyFolder("<MACRO>\r\nMap.txt\r\n");
    put("transposer/Map.txt", kMap);
    TForm1& w = start();
    w.PageControl1->setCurrentIndex(1);
    w.ComboBox2->setEditText("Map.txt");
    dialogs_.saveAnswers.push_back(path("My Macro"));

    QTest::mouseClick(w.Button4, Qt::LeftButton);

    ASSERT_TRUE(errors_.empty()) << errors_.front();
    EXPECT_TRUE(dialogs_.boxes.empty());
    ASSERT_EQ(dialogs_.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs_.saveRequests[0].fileName, "My Macro");
    const std::string saved = path("My Macro.studioonemacro");
    ASSERT_TRUE(fileExists(saved));
    const auto lines = splitLines(readFile(saved));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_EQ(lines[1], "<Macro title=\"My Macro\" group=\"My Transponder\" "
                        "description=\"Converts from XXX to ZZZ\">");
    EXPECT_EQ(lines.back(), "</Macro>");

    // The run's log is shown on page 1; page 2's memo keeps its line.
    EXPECT_EQ(w.memos.MemoLog.lines().back(), "Finished with macro creation");
    EXPECT_EQ(shownLog(w), w.memos.MemoLog.lines());
    EXPECT_EQ(text(w.Memo1->toPlainText()), "MemoLog");
}

TEST_F(WindowTest, VerboseSwitchReachesTheRun) {
    readyFolder();
    put("transposer/Map.txt", kMap);
    TForm1& w = start();
    w.ComboBox2->setEditText("Map.txt");
    auto firstLine = [&](bool verbose) {
        w.CheckBox1->setChecked(verbose);
        dialogs_.saveAnswers.push_back(std::nullopt);
        QTest::mouseClick(w.Button4, Qt::LeftButton);
        return w.memos.MemoLog.get(0);
    };
    EXPECT_EQ(firstLine(true), "Loading midi tranporter file arrays...");
    EXPECT_NE(firstLine(false), "Loading midi tranporter file arrays...");
}

TEST_F(WindowTest, AnUncaughtErrorIsShownInTheDefaultBoxAndTheProgramGoesOn) {
    readyFolder();
    TForm1& w = start();
    w.ComboBox2->setEditText("Not there.txt"); // the transposer file cannot be opened

    QTest::mouseClick(w.Button4, Qt::LeftButton);

    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("Not there.txt"), std::string::npos);
    EXPECT_TRUE(dialogs_.boxes.empty());
    EXPECT_TRUE(w.isVisible());
    // The window still answers.
    QTest::mouseClick(w.Label15, Qt::LeftButton, {}, {5, 5});
    EXPECT_TRUE(w.CheckBox1->isChecked());
    QTest::mouseClick(w.Button4, Qt::LeftButton);
    EXPECT_EQ(errors_.size(), 2u);
}

TEST_F(WindowTest, HelpShowsTheHelpWindowAndBringsItToTheFront) {
    readyFolder();
    put("Help.rtf", "{\\rtf1 First}");
    TForm1& w = start();
    THelp help(&w);
    w.Help = &help;
    EXPECT_FALSE(help.isVisible()); // hidden until asked for

    QTest::mouseClick(w.Button3, Qt::LeftButton);
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(text(help.RichEdit1->toPlainText()), "First");

    put("Help.rtf", "{\\rtf1 Second}");
    QTest::mouseClick(w.Button3, Qt::LeftButton); // already open: to the front, no reload
    EXPECT_EQ(text(help.RichEdit1->toPlainText()), "First");
    help.showMinimized();
    QTest::mouseClick(w.Button3, Qt::LeftButton); // minimized: restored, still no reload
    EXPECT_FALSE(help.isMinimized());
    EXPECT_EQ(text(help.RichEdit1->toPlainText()), "First");
    help.close();
    QTest::mouseClick(w.Button3, Qt::LeftButton);
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(text(help.RichEdit1->toPlainText()), "Second");
    EXPECT_TRUE(errors_.empty());
}

TEST_F(WindowTest, DuringARunTheWindowTakesNoInputButRepaints) {
    readyFolder();
    TForm1& w = start();
    EventCounter paints(w.MemoLog->viewport(), QEvent::Paint);
    {
        RunBlock block;
        // Clicks and keys to the window are dropped, whether sent or queued.
        QTest::mouseClick(w.Label15, Qt::LeftButton, {}, {5, 5});
        QTest::keyClicks(w.Edit1, "abc");
        QCoreApplication::postEvent(w.Button3, new QMouseEvent(QEvent::MouseButtonPress,
                                                               QPointF(5, 5), QPointF(5, 5),
                                                               Qt::LeftButton, Qt::LeftButton, {}));
        int helpClicks = 0;
        QObject::connect(w.Button3, &QPushButton::clicked, [&] { ++helpClicks; });
        QCoreApplication::postEvent(w.Button3, new QMouseEvent(QEvent::MouseButtonRelease,
                                                               QPointF(5, 5), QPointF(5, 5),
                                                               Qt::LeftButton, Qt::NoButton, {}));

        // The log grows on screen between files.
        paints.count = 0;
        w.log.add("File 1 done");
        w.idle();
        EXPECT_GT(paints.count, 0);
        EXPECT_EQ(w.MemoLog->toPlainText().split('\n').back(), "File 1 done");

        // A box opened during the run answers.
        QPushButton box("OK");
        box.show();
        int okClicks = 0;
        QObject::connect(&box, &QPushButton::clicked, [&] { ++okClicks; });
        QTest::mouseClick(&box, Qt::LeftButton);
        EXPECT_EQ(okClicks, 1);

        // The window cannot be closed meanwhile.
        EXPECT_FALSE(w.close());
        EXPECT_TRUE(w.isVisible());
        w.idle();
        EXPECT_EQ(helpClicks, 0);
        QObject::disconnect(w.Button3, &QPushButton::clicked, nullptr, nullptr);
    }
    EXPECT_FALSE(w.CheckBox1->isChecked());
    EXPECT_TRUE(w.Edit1->text().isEmpty());
    // Afterwards the window answers again.
    QTest::mouseClick(w.Label15, Qt::LeftButton, {}, {5, 5});
    EXPECT_TRUE(w.CheckBox1->isChecked());
}

TEST_F(WindowTest, TheHelpWindowIsASecondaryWindowOfTheMainWindow) {
    readyFolder();
    put("Help.rtf", "{\\rtf1 Help}");
    TForm1& w = start();
    THelp help(&w); // as the entry makes it
    w.Help = &help;
    QTest::mouseClick(w.Button3, Qt::LeftButton);
    ASSERT_TRUE(help.isVisible());
    // A window of its own that the window system keeps with the main window: a dialog-type
    // window owned by it, so it gets no taskbar entry of its own.
    EXPECT_TRUE(help.isWindow());
    EXPECT_EQ(help.windowType(), Qt::Dialog);
    ASSERT_NE(help.windowHandle(), nullptr);
    EXPECT_EQ(help.windowHandle()->transientParent(), w.windowHandle());
    // Still an ordinary resizable window with the usual title-bar buttons.
    for (const auto hint :
         {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
          Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
        EXPECT_TRUE(help.windowFlags().testFlag(hint)) << hint;
    EXPECT_NE(help.minimumSize(), help.maximumSize());
    help.close(); // closing hides it; the main window stays
    EXPECT_TRUE(help.isHidden());
    EXPECT_TRUE(w.isVisible());
}
