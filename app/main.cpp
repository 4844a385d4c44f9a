// The program's entry: the application, the main window and the message loop. The command line
// is not read. TONALIS_START_CHECK makes a start that ends by itself (see start_check.h).

#include "QtDialogs.h"
#include "Unit1.h"
#include "UnitHelp.h"
#include "display_check.h"
#include "handler_guard.h"
#include "quiet_messages.h"
#include "start_check.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

int main(int, char* argv[]) {
    auto message = tonalis::missingDisplayMessage();
    if (!message)
        message = tonalis::unreachableDisplayMessage();
    if (message) {
        std::fprintf(stderr, "%s\n", message->c_str());
        return 1;
    }
    tonalis::quietenToolkitMessages();
    // Only the program's name is handed on: no argument reaches the toolkit either.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    QCoreApplication::setApplicationName(QString::fromUtf8(tonalis::kApplicationTitle));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tonalis.svg")));
    if (tonalis::startCheckRequested())
        return tonalis::runStartCheck();

    tonalis::QtDialogs dialogs;
    TForm1 Form1(dialogs);
    // The help window, hidden until the Help button; it belongs to the main window, so the
    // main window alone carries the taskbar button, and closing it ends both.
    Form1.Help = new THelp(&Form1);

    // Showing the window runs its start-up first; a missing required file ends the program
    // there, before the window appears.
    Form1.show();
    if (Form1.terminated())
        return 0;
    return app.exec();
}
