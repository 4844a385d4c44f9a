// The macro run with the real save dialog: the file written is the one named in the dialog and
// in the log, whatever the title holds.

#include "QtDialogs.h"
#include "macro_file.h"
#include "macro_run.h"
#include "window_fixture.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <filesystem>
#include <set>

using namespace tonalis;

namespace {

namespace fs = std::filesystem;

// Lists the names directly in the folder, without going into sub-folders. A set makes the
// comparison independent of the order in which the file system returns the entries.
std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace

TEST_F(WindowTest, TheMacroIsSavedUnderTheNameInTheDialogAndTheLog) {
#ifdef _WIN32
    GTEST_SKIP() << "the macro folder is always on drive C: there";
#endif
    put("transposer/map.txt", "123456789012345678901234567890\r\n"
                              "36   38   100\r\n"
                              "END\r\n");
    const fs::path macros = folder_ / "home/Documents/Studio One/Macros";
    fs::create_directories(macros);
    const QByteArray oldHome = qgetenv(homeVariable().c_str());
    // Points the home folder into the test's temporary folder, so that the dialog opens and saves
    // there and not in the user's own documents. The variable belongs to the whole process, hence
    // the old value kept above.
    qputenv(homeVariable().c_str(), QByteArray::fromStdString(folder_ / "home"));
    // Another macro that a misread name would replace.
    writeFile((macros / "A.studioonemacro").string(), "another macro");
    QtDialogs qtDialogs;
    // A start-up refusal in an earlier test asked the application to quit, which ends every
    // dialog at once until the application's loop runs again: run it once.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    // The zero timer fires on the loop's first pass and quits it, so this call returns at once;
    // without the timer it would wait forever.
    QCoreApplication::exec();

    // The titles hold quotes, outer blanks, leading dots, separators, wildcards and letters beyond
    // ASCII, which a file dialog or file system may treat specially. A quoted A, for instance,
    // could be read as plain A.
    for (const std::string title :
         {"Kick \"A\"", "\"A\"", "\"", "x\"y\"z", " Kick  A ", "Rock & Roll", ".Kick", "..Kick",
          "Käse Ü", "..", ".", "AC/DC", "a*b?", "~Kick", "v1.2"}) {
        SCOPED_TRACE(title);
        PageTwo page;
        page.ComboBox2 = "map.txt";
        page.Edit4 = title;
        // New for each title, so that the log line read after the run belongs to this run alone.
        Memos memos;
        RunLog log(memos.MemoLog);
        SaveDialogState SaveDialog1 = makeSaveDialog1();
        MacroRun run(folder_.path().string(), page, memos, log, qtDialogs, SaveDialog1);

        // Confirms the dialog as it opens, noting the name it shows.
        QString shown;
        // Button4Click does not return while the modal dialog is open, so the confirmation has to
        // come from a timer that fires inside the dialog's own event loop.
        QTimer confirm;
        QObject::connect(&confirm, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // The dialog is not open yet; the next tick looks again.
            if (!dialog)
                return;
            // Stopped before accepting, so that a further tick cannot confirm the dialog a second
            // time.
            confirm.stop();
            // This is the object name of the name field in Qt's own file dialog. If no such field
            // is found, the shown name stays empty.
            if (auto* field = dialog->findChild<QLineEdit*>("fileNameEdit"))
                shown = field->text();
            // Queued, so the dialog closes only after this handler has returned to the event loop.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        confirm.start(10);
        run.Button4Click();

        const std::string logged = memos.MemoLog.get(1);
        // A search from position 0 that yields 0 means that the line starts with the prefix. The
        // test must stop otherwise, since cutting the prefix off a shorter line would throw.
        ASSERT_EQ(logged.rfind("Macro file = \\macros\\", 0), 0u) << logged;
        const std::string name = logged.substr(std::string("Macro file = \\macros\\").size());
        EXPECT_EQ(withDefaultExtension(shown.toStdString(), ".studioonemacro"), name);
        EXPECT_EQ(SaveDialog1.fileName, (macros / name).string());
        // Exactly one new file may appear beside the other macro. If the run wrote to
        // A.studioonemacro itself, the set would shrink to one name and still match; the content
        // check below catches that case.
        EXPECT_EQ(filesIn(macros), (std::set<std::string>{"A.studioonemacro", name}));
        EXPECT_EQ(readFile((macros / "A.studioonemacro").string()), "another macro");
        EXPECT_EQ(memos.MemoLog.lines().back(), "Finished with macro creation");
        // Removes the new file so that the next title starts from the same folder, but keeps the
        // other macro, which each round needs.
        if (name != "A.studioonemacro")
            fs::remove(macros / name);
    }
    qputenv(homeVariable().c_str(), oldHome);
}

TEST_F(WindowTest, WithoutTheDawsMacroFolderTheDialogOpensAndSavesInDocuments) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows always opens the DAW's macro folder_";
#endif
    put("transposer/map.txt", "123456789012345678901234567890\r\n"
                              "36   38   100\r\n"
                              "END\r\n");
    const fs::path documents = folder_ / "home/Documents";
    // Only Documents is created, so the macro folder below it does not exist when the dialog is
    // asked for.
    fs::create_directories(documents);
    const QByteArray oldHome = qgetenv(homeVariable().c_str());
    qputenv(homeVariable().c_str(), QByteArray::fromStdString(folder_ / "home"));
    QtDialogs qtDialogs;
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();

    PageTwo page;
    page.ComboBox2 = "map.txt";
    page.Edit4 = "Kit";
    Memos memos;
    RunLog log(memos.MemoLog);
    SaveDialogState SaveDialog1 = makeSaveDialog1();
    MacroRun run(folder_.path().string(), page, memos, log, qtDialogs, SaveDialog1);

    QString shownFolder;
    QTimer confirm;
    QObject::connect(&confirm, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        confirm.stop();
        // Read while the dialog is still open, because this is the folder the user would see
        // before confirming.
        shownFolder = dialog->directory().absolutePath();
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    confirm.start(10);
    run.Button4Click();
    qputenv(homeVariable().c_str(), oldHome);

    EXPECT_EQ(fs::path(shownFolder.toStdString()), documents);
    EXPECT_EQ(SaveDialog1.fileName, (documents / "Kit.studioonemacro").string());
    EXPECT_EQ(filesIn(documents), std::set<std::string>{"Kit.studioonemacro"});
    // Falling back to Documents must not create the missing macro folder on the way.
    EXPECT_FALSE(fs::exists(folder_ / "home/Documents/Studio One"));
}
