// The calls of the two converters for one source file.

#include "transposition_run.h"

#include "files.h"
#include "paths.h"
#include "process.h"
#include "temporary_files.h"

#include <filesystem>
#include <utility>

namespace tonalis {

namespace {

namespace fs = std::filesystem;

// How a converter that failed ended, as the "Error - " line says it.
std::string endText(const ProcessResult& result) {
    if (!result.started)
        return "it did not start";
    if (result.signal != 0)
        return "ended by signal " + std::to_string(result.signal);
    return "exit code " + std::to_string(result.exitCode);
}

bool succeeded(const ProcessResult& result) {
    return result.started && result.signal == 0 && result.exitCode == 0;
}

std::string withoutPrefix(std::string text, const std::string& prefix) {
    return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
}

// The "Warning - " line for a file that Midicsv.exe converted while it said something on its
// standard error: it read around damage. Its first line, "Midicsv.exe: <input>: byte 14:
// warning: <what; what was done>", is told as "Warning - <input>: byte 14: <what; what was
// done>"; a line of another form follows the input's name as it stands. "" when it said nothing.
std::string damageWarning(const std::string& errorOutput, const std::string& input) {
    std::string text = firstErrorLine(errorOutput);
    if (text.empty())
        return {};
    text = withoutPrefix(std::move(text), std::string(kMidiToCsv) + ": ");
    text = withoutPrefix(std::move(text), input + ": ");
    if (text.starts_with("byte ")) {
        const std::size_t place = text.find(": warning: ");
        if (place != std::string::npos)
            text.erase(place + 2, 9);
    }
    return "Warning - " + input + ": " + text;
}

} // namespace

std::string TranspositionRun::fileListEntry(int i) const {
    if (!FileList)
        return {};
    return FileList->at(static_cast<std::size_t>(i));
}

std::vector<std::string> TranspositionRun::converterEnvironment(const std::string& output) const {
    // Each converter removes the stale temporary files of its output folder, which means
    // reading the whole folder: once in a run is enough, the later calls are told so.
    const std::string folder = fs::path(output).parent_path().string();
    std::vector<std::string> environment;
    if (!folder.empty() && folder == clearedFolder_)
        environment.push_back(std::string(temporaries::kClearedVariable) + "=" + folder);
    return environment;
}

ProcessResult TranspositionRun::runConverter(const std::string& program, const std::string& input,
                                             const std::string& output) {
    return converterEnded(runAndWait(program, {input, output}, converterEnvironment(output)),
                          output);
}

ProcessResult TranspositionRun::converterEnded(ProcessResult result, const std::string& output) {
    if (succeeded(result))
        clearedFolder_ = fs::path(output).parent_path().string();
    return result;
}

void TranspositionRun::startNextMidi2csv(int i) {
    dropNextMidi2csv();
    const FilePaths paths = pathsForFile(page_, fileListEntry(i));
    // Something at the CSV path is left to the file's own turn, so that the only thing ever
    // removed after an early start is what that start wrote.
    if (entryExists(paths.CsvPath))
        return;
    const std::string program = joinPath(AppFolder, kMidiToCsv);
    next_ = NextConversion{i, paths.inputPath, paths.CsvPath,
                           std::make_unique<StartedProgram>(
                               program, std::vector<std::string>{paths.inputPath, paths.CsvPath},
                               converterEnvironment(paths.CsvPath))};
}

ProcessResult TranspositionRun::midi2csv(int i, const std::string& program,
                                         const std::string& input, const std::string& output) {
    if (!next_ || next_->index != i || next_->input != input || next_->output != output) {
        dropNextMidi2csv();
        return runConverter(program, input, output);
    }
    const ProcessResult result = next_->process->wait();
    next_.reset();
    return converterEnded(result, output);
}

void TranspositionRun::dropNextMidi2csv() {
    if (!next_)
        return;
    next_->process->stop();
    // Nothing stood at its path when it started.
    if (entryExists(next_->output))
        deleteFile(next_->output);
    next_.reset();
}

std::string TranspositionRun::recordCommand(const char* converter, const std::string& input,
                                            const std::string& output) {
    const std::string program = joinPath(AppFolder, converter);
    const std::string batch = joinPath(AppFolder, kBatchFile);
    const std::string command = commandLine(program, {input, output});
    memos_.MemoBatch.clear();
    memos_.MemoBatch.add(command);
    log_.detail("Command to run: " + command);
    // Written twice per file, run.bat is rewritten where it stands rather than made anew: its
    // bytes end the same as when the old file is removed first, without a file made and one
    // removed per command.
    overwriteFile(batch, memos_.MemoBatch.encoded());
    return program;
}

void TranspositionRun::logConverterReason(const char* converter, const std::string& program,
                                          const ProcessResult& result) {
    // The converter's own first error line names the file and the reason; for a program that
    // did not start, the system's reason.
    const std::string line = result.started ? firstErrorLine(result.errorOutput)
                                            : "cannot start " + program + ": " + result.startError;
    if (line.empty())
        return;
    const std::string name = converter;
    log_.add(line.rfind(name + ":", 0) == 0 ? line : name + ": " + line);
}

int TranspositionRun::DoMidi2csv(int i) {
    const FilePaths paths = pathsForFile(page_, fileListEntry(i));
    if (sourceMode(page_) == SourceMode::SingleFile)
        SourceFileName = paths.SourceFileName;
    BaseName = paths.BaseName;
    if (paths.targetFolderIsEntrys) {
        page_.Edit2 = paths.targetFolder;
        window_.Edit2Changed(page_.Edit2);
    }
    CsvPath = paths.CsvPath;
    if (sourceMode(page_) == SourceMode::SingleFile)
        log_.add("Source file = " + page_.Edit1);
    log_.detail("csv name = " + CsvPath);
    log_.detail("Target folder = " + page_.Edit2);

    const std::string program = recordCommand(kMidiToCsv, paths.inputPath, CsvPath);
    log_.detail("Completed preparation. Starting...");
    const ProcessResult result = midi2csv(i, program, paths.inputPath, CsvPath);
    if (!succeeded(result)) {
        fail(BoxKind::Error,
             " Conversion failed!  \r\r Error - Midicsv.exe could not read the midi file... ",
             "Error - Midicsv.exe could not convert " + paths.inputPath + " (" + endText(result) +
                 ")");
        logConverterReason(kMidiToCsv, program, result);
        return 0;
    }
    // A damaged file is read around and converted; the converter's first warning says where.
    if (const std::string warning = damageWarning(result.errorOutput, paths.inputPath);
        !warning.empty())
        log_.add(warning);
    if (nextToStart_ != 0)
        startNextMidi2csv(std::exchange(nextToStart_, 0));
    memos_.MemoView.clear();
    memos_.MemoView.load(CsvPath);
    log_.detail("Completed loading csv...");
    return 1;
}

int TranspositionRun::DoSwapMF() {
    return tonalis::DoSwapMF(memos_.MemoData, memos_.MemoView, noteMap, log_);
}

void TranspositionRun::DoArrays() {
    tonalis::DoArrays(memos_.MemoData, noteMap);
}

int TranspositionRun::DoFileOutput() {
    // The CSV file, until now Midicsv.exe's, is removed moments after Csvmidi.exe has read it.
    memos_.MemoView.save(CsvPath, FileReplacement::RemovingTheOldFirst);
    log_.add("New csv file created: " + CsvPath);
    const std::string midiPath = dropLastChars(CsvPath, 4) + ".mid";
    const std::string program = recordCommand(kCsvToMidi, CsvPath, midiPath);
    log_.detail("Completed final preparation...");
    const FileStamp before = FileStamp::of(midiPath);
    const ProcessResult result = runConverter(program, CsvPath, midiPath);
    if (!succeeded(result)) {
        // A file the failed conversion wrote is removed; one it left alone stays.
        if (!(FileStamp::of(midiPath) == before))
            deleteFile(midiPath);
        fail(BoxKind::Error,
             " Conversion failed!  \r\r Error - Csvmidi.exe could not write the new midi file... ",
             "Error - Csvmidi.exe could not convert " + CsvPath + " into " + midiPath + " (" +
                 endText(result) + "); the csv file is kept");
        logConverterReason(kCsvToMidi, program, result);
        return 0;
    }
    if (fileExists(CsvPath))
        deleteFile(CsvPath);
    log_.add("Done - changed midi " + std::to_string(ChangeCount) + " times.");
    return 1;
}

} // namespace tonalis
