// The page-1 Start button end to end: a copy of the working folder the build assembles, with
// the real converters.

#include "controls.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace tonalis;
namespace fs = std::filesystem;

namespace {

class StartTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        fs::copy(TONALIS_BIN_DIR "/../workfolder", folder_.path(), fs::copy_options::recursive);
    }

    std::vector<std::string> shownLog() const {
        std::vector<std::string> out;
        for (const auto& line : form_->MemoLog->toPlainText().split('\n'))
            out.push_back(text(line));
        return out;
    }
};

bool isMidiFile(const std::string& path) {
    return fileExists(path) && readFile(path).rfind("MThd", 0) == 0;
}

void click(QWidget* w, QPoint at = {5, 8}) {
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
}

} // namespace

TEST_F(StartTest, SingleFileIsConvertedAndTheMapIsRecordedAsLastUsed) {
    TForm1& w = start();
    ASSERT_EQ(text(w.ComboBox1->currentText()), "GM_to_AltKit.txt"); // from setup.txt
    w.ComboBox1->setCurrentText("Swap_Kick_Snare.txt");
    const std::string source = path("samples/gm_rock_groove.mid");
    dialogs_.openAnswers.push_back(source);
    click(w.SpeedButton1, {14, 14});
    ASSERT_EQ(text(w.Edit2->text()), path("samples"));

    click(w.Button1);

    ASSERT_TRUE(errors_.empty()) << errors_.front();
    EXPECT_TRUE(dialogs_.boxes.empty());
    const std::string output = path("samples/gm_rock_groove_converted_to_XXX.mid");
    ASSERT_TRUE(isMidiFile(output));
    EXPECT_NE(readFile(output), readFile(source));
    EXPECT_FALSE(fileExists(path("samples/gm_rock_groove_converted_to_XXX.csv")));
    EXPECT_EQ(w.memos.MemoLog.lines().back(), "Finished with 1 midi file.");
    EXPECT_EQ(shownLog(), w.memos.MemoLog.lines());
    EXPECT_NE(readFile(path("setup.txt")).find("<LASTM>Swap_Kick_Snare.txt"), std::string::npos);
}

TEST_F(StartTest, FolderRunRepaintsBetweenFilesAndTakesNoSecondStart) {
    TForm1& w = start();
    click(w.Label10);
    click(w.Label3); // with sub-folders
    dialogs_.folderAnswers.push_back(path("samples"));
    click(w.SpeedButton1, {14, 14});
    ASSERT_EQ(text(w.Edit2->text()), path("samples"));

    // The log is painted while the run is under way, not only at its end.
    struct PaintWatch : QObject {
        TForm1* w;
        bool duringRun = false;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint && w->memos.MemoLog.count() > 1 &&
                w->memos.MemoLog.lines().back().rfind("Finished", 0) != 0)
                duringRun = true;
            return false;
        }
    } watch;
    watch.w = &w;
    w.MemoLog->viewport()->installEventFilter(&watch);

    // A second click that arrives while the run works is dropped.
    int starts = 0;
    QObject::connect(w.Button1, &QPushButton::clicked, [&] { ++starts; });
    const QPointF at(5, 5);
    QCoreApplication::postEvent(w.Button1, new QMouseEvent(QEvent::MouseButtonPress, at, at,
                                                           Qt::LeftButton, Qt::LeftButton, {}));
    QCoreApplication::postEvent(w.Button1, new QMouseEvent(QEvent::MouseButtonRelease, at, at,
                                                           Qt::LeftButton, Qt::NoButton, {}));
    click(w.Button1);
    QCoreApplication::processEvents();

    ASSERT_TRUE(errors_.empty()) << errors_.front();
    EXPECT_TRUE(dialogs_.boxes.empty());
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(watch.duringRun);
    const auto& log = w.memos.MemoLog.lines();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().rfind("Finished with ", 0), 0u) << log.back();
    // Each output lies beside its source, down into the sub-folder.
    for (const char* name : {"gm_rock_groove", "gm_funk_groove", "more/gm_ride_fill"})
        EXPECT_TRUE(isMidiFile(path("samples/" + std::string(name) + "_converted_to_XXX.mid")))
            << name;
    for (const auto& entry : fs::recursive_directory_iterator(path("samples")))
        EXPECT_NE(entry.path().extension(), ".csv") << entry.path();
    // The run rewrote the target field as it went; the window shows what the run left.
    EXPECT_FALSE(w.Edit2->text().isEmpty());
    EXPECT_TRUE(folderExists(text(w.Edit2->text())));
}

TEST_F(StartTest, OtherTargetWithSubFoldersIsRefusedTwice) {
    TForm1& w = start();
    click(w.Label10);
    click(w.Label3);
    w.Edit1->setText(QString::fromStdString(path("samples")));
    click(w.RadioButton3); // the handler warns, the option stays selected
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_TRUE(w.RadioButton3->isChecked());
    EXPECT_EQ(w.Label13->colour(), Colour::Yellow);

    click(w.Button1); // and the run refuses it
    ASSERT_EQ(dialogs_.boxes.size(), 2u);
    EXPECT_EQ(dialogs_.boxes[1].kind, BoxKind::Warning);
    EXPECT_EQ(dialogs_.boxes[1].text, " Other target folder not available with multiple files  "
                                      "\r\r Select Same target folder... ");
    EXPECT_TRUE(errors_.empty());
    EXPECT_FALSE(fileExists(path("samples/gm_rock_groove_converted_to_XXX.mid")));
}

TEST_F(StartTest, ClosingDuringARunEndsItAfterTheCurrentFileAndThenCloses) {
    TForm1& w = start();
    click(w.Label10);
    click(w.Label3); // with sub-folders: three files
    dialogs_.folderAnswers.push_back(path("samples"));
    click(w.SpeedButton1, {14, 14});
    const std::string setupBefore = readFile(path("setup.txt"));

    // The close arrives while the first file is converted; it is seen between files.
    QTimer::singleShot(0, &w, [&w] { w.close(); });
    click(w.Button1);

    ASSERT_TRUE(errors_.empty()) << errors_.front();
    EXPECT_TRUE(dialogs_.boxes.empty());
    EXPECT_FALSE(w.isVisible());
    // One file was converted whole; the others were not begun; no CSV file is left.
    int outputs = 0;
    for (const auto& entry : fs::recursive_directory_iterator(path("samples"))) {
        const std::string name = entry.path().filename().string();
        EXPECT_NE(entry.path().extension(), ".csv") << entry.path();
        if (name.find("_converted_to_XXX") != std::string::npos) {
            ++outputs;
            EXPECT_TRUE(isMidiFile(entry.path().string())) << name;
        }
    }
    EXPECT_EQ(outputs, 1);
    const auto& log = w.memos.MemoLog.lines();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().rfind("Finished with ", 0), 0u) << log.back();
    EXPECT_EQ(readFile(path("setup.txt")), setupBefore); // a run cut short records nothing
}
