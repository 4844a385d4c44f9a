/*
 * Runs the main window's start-up against ScriptedDialogs and turns the recorded boxes and the
 * outcome into console output and an exit status.
 */
#include "start_check.h"

#include "Unit1.h"
#include "dialogs.h"

#include <QApplication>
#include <QComboBox>

#include <algorithm>
#include <cstdio>
#include <string>

namespace tonalis {

bool startCheckRequested() {
    return !qEnvironmentVariableIsEmpty("TONALIS_START_CHECK");
}

int runStartCheck() {
    ScriptedDialogs dialogs;
    TForm1 Form1(dialogs);
    Form1.show();
    QApplication::processEvents();
    for (const auto& box : dialogs.boxes) {
        std::string text = box.text;
        // A bare carriage return would make a terminal write the next line over the last.
        std::replace(text.begin(), text.end(), '\r', '\n');
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    if (Form1.terminated())
        return 1;
    std::printf("Started in %s with %d transposer files\n", Form1.AppFolder.c_str(),
                Form1.ComboBox1->count());
    return 0;
}

} // namespace tonalis
