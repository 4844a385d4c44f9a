#pragma once
// The transposition run behind the Start button of page 1: checks the user's choices, then for
// each source MIDI file has Midicsv.exe write its CSV text, loads and validates the transposer
// file, remaps the notes and has Csvmidi.exe write the new MIDI file. Everything it reports goes
// to the run log and to message boxes; the window only calls Button1Click.
//
// The converters are started directly with their two arguments (input, output), never through
// a command interpreter; run.bat in the application folder still records the last command line.

#include "dialogs.h"
#include "file_paths.h"
#include "log.h"
#include "memos.h"
#include "note_map.h"
#include "page_one.h"
#include "process.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tonalis {

class RunWindow { // what a transposition run does to the window
public:
    virtual ~RunWindow() = default;
    virtual void Edit2Changed(const std::string& text) = 0; // sub-folder mode rewrote Edit2
    virtual void resetLogStyle() = 0; // log text colour 255,255,128 and bold off
    virtual void idle() = 0;          // between files: let the window repaint
    // Asked after each file's idle(): true ends the run there, before the next file (the
    // window is being closed). Every file done so far is complete.
    virtual bool stopRequested() { return false; }
};

class TranspositionRun {
public:
    TranspositionRun(std::string appFolder, PageOne& page, Memos& memos, RunLog& log,
                     Dialogs& dialogs, RunWindow& window);

    // The whole run; updates page.Edit2 where it must.
    void Button1Click();

    // The input checks. 0: stop (a box has been shown); 1: single-file mode; n >= 2: a folder
    // mode, and FileList holds the n files.
    int DoChecksMF();
    // 1 when the run can write its files without losing one: no CSV or MIDI file would land on
    // a source file of the run, no two sources would make the same new file (names compared as
    // the target folder's file system compares them), and nothing stands yet where a CSV file
    // will be written. Otherwise a box and a "Fail - " line, and 0. In a folder run FileList
    // already has its placeholder.
    int DoTargetChecks(int fileCount);
    // Resets the note map and MemoData.
    void DoArrays();
    // File i (from 1): derives its names, records and runs Midicsv.exe and loads the CSV text
    // into MemoView. 0 when the converter failed (box and "Error - " line shown), else 1. A
    // file the converter read around damage gets a "Warning - " line with its first warning.
    // In a folder run, the next file's Midicsv.exe is started before the CSV text is loaded.
    int DoMidi2csv(int i);
    // Remaps the notes of MemoView; the number of notes changed.
    int DoSwapMF();
    // Saves MemoView as the CSV file and runs Csvmidi.exe. 0 when the converter failed (box and
    // "Error - " line shown; the CSV file is kept), else 1.
    int DoFileOutput();

    // Per-file values, overwritten for every file.
    std::string SourceFileName, BaseName, CsvPath;
    int ChangeCount = 0;
    // The source files of a folder run, behind a placeholder entry once the run starts.
    std::optional<std::vector<std::string>> FileList;
    NoteMap noteMap;
    // Whether a folder run starts the next file's Midicsv.exe while it finishes a file (the
    // default), or runs one program at a time (for measuring what the overlap gives).
    bool startsAhead = true;

private:
    // Records the converter's command line in MemoBatch and run.bat; returns its program path.
    std::string recordCommand(const char* converter, const std::string& input,
                              const std::string& output);
    // After a converter's "Error - " line: the converter's own reason, when it gave one.
    void logConverterReason(const char* converter, const std::string& program,
                            const ProcessResult& result);
    void fail(BoxKind kind, const std::string& box, const std::string& logLine);
    std::string fileListEntry(int i) const;
    // Starts a converter that writes `output`, and notes the folder it cleared.
    ProcessResult runConverter(const std::string& program, const std::string& input,
                               const std::string& output);
    // Notes the folder a converter that wrote `output` cleared, when it succeeded.
    ProcessResult converterEnded(ProcessResult result, const std::string& output);
    // What a converter that writes `output` is told about stale temporary files.
    std::vector<std::string> converterEnvironment(const std::string& output) const;
    // Midicsv.exe for file i of a folder run, started while the file before it is finished.
    // Nothing of it shows until file i's turn, which takes its result when the call is the same.
    void startNextMidi2csv(int i);
    // Midicsv.exe for file i: the one started ahead when it makes the same call, else a new one.
    ProcessResult midi2csv(int i, const std::string& program, const std::string& input,
                           const std::string& output);
    // Ends a Midicsv.exe started ahead that the run will not use, and removes what it wrote.
    void dropNextMidi2csv();

    struct NextConversion {
        int index = 0;
        std::string input, output; // the program is always the application folder's
        std::unique_ptr<StartedProgram> process;
    };
    std::optional<NextConversion> next_;
    // The file whose Midicsv.exe DoMidi2csv starts once the current file's has succeeded, or 0.
    int nextToStart_ = 0;

    std::string AppFolder;
    // The folder whose stale temporary files a converter of this run has removed already.
    std::string clearedFolder_;
    PageOne& page_;
    Memos& memos_;
    RunLog& log_;
    Dialogs& dialogs_;
    RunWindow& window_;
};

// Appends to `list` the names (no folder part) of the files directly inside `folder` that
// match "*.mid" in any letter case, in listing order. Given no list, does nothing.
void CollectMidiFiles(const std::string& folder, std::vector<std::string>* list);

} // namespace tonalis
