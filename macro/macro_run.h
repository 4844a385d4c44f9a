#pragma once
// The macro run behind the Start button of the "SO Macros" page: checks the page's fields,
// builds a Studio One macro from the chosen transposer file in MemoView, and saves it through
// the save dialog. Every message goes to the run log.

#include "dialogs.h"
#include "log.h"
#include "memos.h"

#include <string>

namespace tonalis {

struct PageTwo {
    std::string ComboBox2, Edit4 = "My Macro", Edit5 = "Converts from XXX to ZZZ",
                           Edit6 = "My Transponder";
    bool CheckBox2 = true; // same file name as title
};

// The save dialog's settings: one file type, "Studio One Macro" (*.studioonemacro), and the
// default extension ".studioonemacro"; folder and file name are set by each run.
SaveDialogState makeSaveDialog1();

class MacroRun {
public:
    // `saveDialog` is the window's SaveDialog1, which lives as long as the window: it keeps its
    // file name from run to run.
    MacroRun(std::string appFolder, PageTwo& page, Memos& memos, RunLog& log, Dialogs& dialogs,
             SaveDialogState& saveDialog);

    // The whole run. After the command passes, before the save dialog, logs one "Warning - "
    // line for each cause where the macro does not do what the map asks (macro_check.h).
    // Throws FileError when the transposer file cannot be read or the macro
    // file cannot be written.
    void Button4Click();

    // Clears MemoData, leaving the single line "12345678901234567890".
    void DoArrays();

private:
    std::string appFolder_;
    PageTwo& page_;
    Memos& memos_;
    RunLog& log_;
    Dialogs& dialogs_;
    SaveDialogState& SaveDialog1; // the window's save dialog, by its name there
};

} // namespace tonalis
