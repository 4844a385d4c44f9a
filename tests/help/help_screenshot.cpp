// Renders the help window offscreen to a PNG file:
//   help_screenshot FOLDER OUT.png [WIDTH HEIGHT]
// FOLDER is the working folder whose Help.rtf the window shows; the window keeps its own size
// unless one is given.

#include "UnitHelp.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: help_screenshot FOLDER OUT.png [WIDTH HEIGHT]\n");
        return 2;
    }
    const QString out = QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[2]));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "help_screenshot: no folder %s\n", argv[1]);
        return 2;
    }
    THelp help;
    if (argc == 5)
        help.resize(std::atoi(argv[3]), std::atoi(argv[4]));
    help.show();
    QApplication::processEvents();
    if (!help.grab().save(out)) {
        std::fprintf(stderr, "help_screenshot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
