#include "transposition_run.h"

#include "files.h"
#include "setup_file.h"
#include "trans_file.h"

namespace tonalis {

namespace {

// Calls `end` however the run ends.
template <class End> struct AtEnd {
    End end;
    ~AtEnd() { end(); }
};

} // namespace

TranspositionRun::TranspositionRun(std::string appFolder, PageOne& page, Memos& memos, RunLog& log,
                                   Dialogs& dialogs, RunWindow& window)
    : AppFolder(std::move(appFolder)), page_(page), memos_(memos), log_(log), dialogs_(dialogs),
      window_(window) {}

void TranspositionRun::Button1Click() {
    log_.clear();
    memos_.MemoBatch.clear();
    memos_.MemoView.clear();
    memos_.MemoData.clear();
    log_.detail("Starting... All Memos cleared. ");
    log_.detail("Starting idiot test...");
    window_.resetLogStyle();

    if (!page_.RadioButton1 && page_.CheckBox3 && !page_.RadioButton4) {
        dialogs_.messageBox(BoxKind::Warning, " Other target folder not available with multiple "
                                              "files  \r\r Select Same target folder... ");
        return;
    }

    AtEnd releaseFileList{[this] { FileList.reset(); }};
    const int n = DoChecksMF();
    if (n == 0)
        return;
    log_.add("Number of files to convert = " + std::to_string(n));
    log_.detail("Loading midi tranporter file arrays...");
    DoArrays();
    if (n > 1)
        FileList->insert(FileList->begin(), "Dummy 1st zero line");
    if (DoTargetChecks(n) == 0)
        return;

    // The next file's Midicsv.exe runs while a file is finished; one the run will not use is
    // ended and its CSV file removed.
    AtEnd dropNext{[this] { dropNextMidi2csv(); }};
    for (int i = 1; i <= n; ++i) {
        // The next file's Midicsv.exe starts as soon as this file's has succeeded.
        nextToStart_ = i < n && startsAhead ? i + 1 : 0;
        if (DoMidi2csv(i) == 0)
            return;
        if (LoadMidiTrans(AppFolder, page_.ComboBox1, memos_.MemoData, log_) != 1)
            return;
        ChangeCount = DoSwapMF();
        if (ChangeCount != 0) {
            if (DoFileOutput() == 0)
                return;
        } else {
            log_.add("No notes found in last file to transpose. Cleaning up...");
            if (fileExists(CsvPath))
                deleteFile(CsvPath);
        }
        window_.idle();
        if (window_.stopRequested())
            return;
    }

    log_.add(n == 1 ? "Finished with 1 midi file."
                    : "Finished with " + std::to_string(n) + " midi files.");
    FileList.reset();
    // The setup file of the current directory, as the window found it at start-up.
    RecordLastUsed("setup.txt", page_.ComboBox1, memos_.MemoView);
}

} // namespace tonalis
