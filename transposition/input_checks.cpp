// The checks a transposition run makes before it converts anything.

#include "transposition_run.h"

#include "files.h"
#include "paths.h"
#include "shared_names.h"
#include "text.h"

#include <map>
#include <set>

namespace tonalis {

namespace {

// Two files of the run whose new files would have one path, as the file system compares names
// (shared_names.h). The CSV file's name differs from the MIDI file's by its extension only, so
// comparing the MIDI paths covers both.
std::optional<std::pair<const FilePaths*, const FilePaths*>>
sharedOutput(const std::vector<FilePaths>& files) {
    std::vector<NewFileName> names;
    names.reserve(files.size());
    for (const auto& paths : files)
        names.push_back({paths.targetFolder, fileNamePart(paths.midiPath)});
    const auto shared = sharedNewFiles(names);
    if (shared.empty())
        return std::nullopt;
    return std::pair{&files[shared.front().first], &files[shared.front().second]};
}

} // namespace

void CollectMidiFiles(const std::string& folder, std::vector<std::string>* list) {
    if (!list)
        return;
    for (auto& name : listMidiFiles(folder))
        list->push_back(std::move(name));
}

void TranspositionRun::fail(BoxKind kind, const std::string& box, const std::string& logLine) {
    dialogs_.messageBox(kind, box);
    if (!logLine.empty())
        log_.add(logLine);
}

int TranspositionRun::DoChecksMF() {
    const bool single = sourceMode(page_) == SourceMode::SingleFile;
    if (page_.Edit1.empty()) {
        fail(BoxKind::Error, "  Missing name!   \r\r Fail - nothing selected... ",
             "Fail - no Source folder or file selected...");
        return 0;
    }
    if (single && !fileExists(page_.Edit1)) {
        fail(BoxKind::Error, " Duff file!  \r\r Fail - Source file does not exist... ",
             "Fail - Source file does not exist...");
        return 0;
    }
    if (single && !containsText(page_.Edit1, ".mid")) {
        fail(BoxKind::Error, " Wrong file!  \r\r Fail - No source midi file (.mid) selected... ",
             "Fail - No Source midi file (.mid) selected...");
        return 0;
    }
    if (single && !regularFileExists(page_.Edit1)) {
        // A pipe or a device would leave the converter waiting for ever.
        fail(BoxKind::Error, " Not a file!  \r\r Fail - Source is not a regular file... ",
             "Fail - Source " + page_.Edit1 + " is not a regular file...");
        return 0;
    }
    if (!single && !folderExists(page_.Edit1)) {
        fail(BoxKind::Error, " Duff Source folder!  \r\r Fail - Source folder does not exist... ",
             "Fail - Source folder does not exist...");
        return 0;
    }
    if (page_.Edit2.empty() || !folderExists(page_.Edit2)) {
        fail(BoxKind::Error, " Duff folder!  \r\r Fail - Nothing selected... ",
             "Fail - No valid target folder selected...");
        return 0;
    }
    if (containsText(page_.ComboBox1, "Select ")) {
        fail(BoxKind::Error, " No file selected!  \r\r Fail - no midi transpose file selected... ",
             "");
        return 0;
    }
    if (single)
        return 1;

    FileList.emplace();
    if (page_.CheckBox3) {
        for (auto& path : listMidiFilesRecursive(page_.Edit1))
            FileList->push_back(std::move(path));
    } else {
        CollectMidiFiles(page_.Edit1, &*FileList);
    }
    const int count = static_cast<int>(FileList->size());
    if (count == 0) {
        fail(BoxKind::Error, " Missing files!  \r\r Fail - No midi fies found in that folder... ",
             "Fail - No midi files found in that folder...");
    } else if (count == 1) {
        fail(BoxKind::Error,
             " No mulitple files!  \r\r Fail - Only 1 x midi file found in that folder... ",
             "Fail - Only 1 x midi file found in that folder...");
    }
    if (count < 2) {
        FileList.reset();
        return 0;
    }
    return count;
}

int TranspositionRun::DoTargetChecks(int fileCount) {
    // No new file may land on a source file of the run: its own (an empty suffix in the same
    // folder) or another one (a.mid and a_x.mid with the suffix "_x"). Paths are compared as
    // texts and as files on disk, which catches other spellings of a folder and links.
    std::vector<FilePaths> files;
    std::set<std::string> sourceTexts;
    std::map<FileIdentity, std::string> sourceIds;
    for (int i = 1; i <= fileCount; ++i) {
        files.push_back(pathsForFile(page_, fileListEntry(i)));
        const std::string& source = files.back().inputPath;
        sourceTexts.insert(source);
        if (const auto id = fileIdentity(source))
            sourceIds.emplace(*id, source);
    }
    for (const auto& paths : files) {
        for (const std::string* target : {&paths.CsvPath, &paths.midiPath}) {
            std::string source;
            if (sourceTexts.count(*target) != 0) {
                source = *target;
            } else if (const auto id = fileIdentity(*target); id && sourceIds.count(*id) != 0) {
                source = sourceIds.at(*id);
            } else {
                continue;
            }
            fail(BoxKind::Error,
                 " Same file!  \r\r Fail - The new file would overwrite a source file... ",
                 "Fail - The new file would overwrite a source file " + source +
                     " - choose a description to append or another target folder...");
            return 0;
        }
    }
    if (const auto pair = sharedOutput(files)) {
        const auto& [first, second] = *pair;
        fail(BoxKind::Error,
             " Same new file!  \r\r Fail - Two source files would make the same new file... ",
             "Fail - The source files " + first->inputPath + " and " + second->inputPath +
                 " would both make " + second->midiPath + " - rename one of them...");
        return 0;
    }
    // The CSV file is written by the converter and deleted afterwards, so a file already
    // standing at its path, the user's own, would be lost.
    for (const auto& paths : files) {
        if (entryExists(paths.CsvPath)) {
            fail(BoxKind::Error, " File exists!  \r\r Fail - The csv file already exists... ",
                 "Fail - The csv file " + paths.CsvPath +
                     " already exists - move it away or choose another description to append...");
            return 0;
        }
    }
    return 1;
}

} // namespace tonalis
