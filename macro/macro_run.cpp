#include "macro_run.h"

#include "environment.h"
#include "files.h"
#include "macro_body.h"
#include "macro_check.h"
#include "macro_file.h"
#include "trans_file.h"

namespace tonalis {

SaveDialogState makeSaveDialog1() {
    SaveDialogState dialog;
    dialog.filter = "Studio One Macro|*" + std::string(kMacroExtension);
    dialog.defaultExt = std::string(kMacroExtension);
    return dialog;
}

MacroRun::MacroRun(std::string appFolder, PageTwo& page, Memos& memos, RunLog& log,
                   Dialogs& dialogs, SaveDialogState& saveDialog)
    : appFolder_(std::move(appFolder)), page_(page), memos_(memos), log_(log), dialogs_(dialogs),
      SaveDialog1(saveDialog) {}

void MacroRun::Button4Click() {
    if (page_.ComboBox2.empty() || page_.Edit4.empty() || page_.Edit5.empty()) {
        dialogs_.messageBox(BoxKind::Error, "  Missing data in fields!   ");
        return;
    }
    memos_.MemoView.clear();
    log_.clear();
    log_.detail("Loading midi tranporter file arrays...");
    DoArrays();
    startMacro(memos_.MemoView, {page_.Edit4, page_.Edit6, page_.Edit5});
    if (LoadMidiTrans(appFolder_, page_.ComboBox2, memos_.MemoData, log_) == 0)
        return;
    // The lines as validated: the duplicate pass overwrites some of their flags.
    const std::vector<std::string> coreLines = memos_.MemoData.lines();
    addMacroCommands(memos_.MemoData, memos_.MemoView, log_);
    for (const auto& warning : macroWarnings(coreLines, memos_.MemoView.lines()))
        log_.add(warning);

    // The name the dialog will hold, so the log names the file a confirmed save writes.
    const std::string proposed =
        page_.CheckBox2 ? macroFileName(page_.Edit4) : SaveDialog1.fileName;
    log_.add("Macro file = \\macros\\" + proposedMacroName(proposed));

    std::string home;
    ReadEnvironmentVariable(homeVariable(), home);
    SaveDialog1.initialDir = macroSaveFolder(home, folderExists);
    if (page_.CheckBox2)
        SaveDialog1.fileName = proposed;
    if (dialogs_.saveFile(SaveDialog1))
        saveMacroFile(SaveDialog1.fileName, memos_.MemoView);
    log_.add("Finished with macro creation");
}

void MacroRun::DoArrays() {
    // The note map is the transposition's; the macro run never reads it.
    memos_.MemoData.clear();
    memos_.MemoData.add("12345678901234567890");
}

} // namespace tonalis
