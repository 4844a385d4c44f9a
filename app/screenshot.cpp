// Renders both pages of the main window to PNG files, without a display:
//   tonalis_screenshot OUTPUT_FOLDER   ->  OUTPUT_FOLDER/page1.png, OUTPUT_FOLDER/page2.png
// The window starts in a small temporary working folder, as it would in a real one.

#include "Unit1.h"
#include "dialogs.h"
#include "files.h"
#include "paths.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

// Returns 2 for wrong usage, 1 when a folder or a picture cannot be written, else 0. A page that
// fails to save does not stop the next one.
int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tonalis_screenshot OUTPUT_FOLDER\n");
        return 2;
    }
    // Must come before the QApplication, whose constructor chooses the platform; it replaces a
    // value set by the caller.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    // Made absolute before the working folder changes, or a relative OUTPUT_FOLDER would end up
    // inside the temporary one.
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();

    QTemporaryDir work;
    if (!work.isValid() || !QDir().mkpath(output)) {
        std::fprintf(stderr, "cannot create the folders\n");
        return 1;
    }
    const std::string folder = work.path().toStdString();
    tonalis::writeFile(tonalis::joinPath(folder, "Midicsv.exe"), "");
    tonalis::writeFile(tonalis::joinPath(folder, "setup.txt"),
                       "<MIDIFILE>\r\nGM_to_AltKit.txt\r\nAltKit_to_GM.txt\r\n<MIDIFILE\\>\r\n"
                       "<MACRO>\r\nGM_to_AltKit.txt\r\n<MACRO\\>\r\n<LASTM>GM_to_AltKit.txt\r\n");
    const QString before = QDir::currentPath();
    QDir::setCurrent(work.path());

    tonalis::ScriptedDialogs dialogs;
    TForm1 Form1(dialogs);
    Form1.show();
    int status = 0;
    for (int page = 0; page < Form1.PageControl1->count(); ++page) {
        Form1.PageControl1->setCurrentIndex(page);
        // Lets the events caused by the page change run before the window is grabbed.
        QApplication::processEvents();
        const QString file = output + QStringLiteral("/page%1.png").arg(page + 1);
        if (!Form1.grab().save(file)) {
            std::fprintf(stderr, "cannot write %s\n", file.toLocal8Bit().constData());
            status = 1;
        }
    }
    // Leaves the temporary folder before `work` goes out of scope and removes it, as some systems
    // refuse to delete a current folder.
    QDir::setCurrent(before);
    return status;
}
