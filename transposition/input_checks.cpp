// The checks a transposition run makes before it converts anything.

#include "transposition_run.h"

#include "files.h"
#include "text.h"

#include <filesystem>

namespace tonalis {

namespace {

// Two paths name the same file: the same text, or the same file on disk (which also catches
// another spelling of the folder, a link, or letter case on a file system that ignores it).
bool sameFile(const std::string& a, const std::string& b) {
    if (a == b)
        return true;
    std::error_code ec;
    const auto pa = std::filesystem::path(reinterpret_cast<const char8_t*>(a.c_str()));
    const auto pb = std::filesystem::path(reinterpret_cast<const char8_t*>(b.c_str()));
    return std::filesystem::equivalent(pa, pb, ec) && !ec;
}

} // namespace

void CollectMidiFiles(const std::string& folder, std::vector<std::string>* list) {
    if (!list)
        return;
    for (auto& name : listMidiFiles(folder))
        list->push_back(std::move(name));
}

void TranspositionRun::fail(BoxKind kind, const std::string& box, const std::string& logLine) {
    dialogs.messageBox(kind, box);
    if (!logLine.empty())
        log.add(logLine);
}

int TranspositionRun::DoChecksMF() {
    const bool single = sourceMode(page) == SourceMode::SingleFile;
    if (page.Edit1.empty()) {
        fail(BoxKind::Error, "  Missing name!   \r\r Fail - nothing selected... ",
             "Fail - no Source folder or file selected...");
        return 0;
    }
    if (single && !fileExists(page.Edit1)) {
        fail(BoxKind::Error, " Duff file!  \r\r Fail - Source file does not exist... ",
             "Fail - Source file does not exist...");
        return 0;
    }
    if (single && !containsText(page.Edit1, ".mid")) {
        fail(BoxKind::Error, " Wrong file!  \r\r Fail - No source midi file (.mid) selected... ",
             "Fail - No Source midi file (.mid) selected...");
        return 0;
    }
    if (!single && !folderExists(page.Edit1)) {
        fail(BoxKind::Error, " Duff Source folder!  \r\r Fail - Source folder does not exist... ",
             "Fail - Source folder does not exist...");
        return 0;
    }
    if (page.Edit2.empty() || !folderExists(page.Edit2)) {
        fail(BoxKind::Error, " Duff folder!  \r\r Fail - Nothing selected... ",
             "Fail - No valid target folder selected...");
        return 0;
    }
    if (containsText(page.ComboBox1, "Select ")) {
        fail(BoxKind::Error, " No file selected!  \r\r Fail - no midi transpose file selected... ",
             "");
        return 0;
    }
    if (single)
        return 1;

    FileList.emplace();
    if (page.CheckBox3) {
        for (auto& path : listMidiFilesRecursive(page.Edit1))
            FileList->push_back(std::move(path));
    } else {
        CollectMidiFiles(page.Edit1, &*FileList);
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
    for (int i = 1; i <= fileCount; ++i) {
        const FilePaths paths = pathsForFile(page, fileListEntry(i));
        for (const std::string* target : {&paths.CsvPath, &paths.midiPath}) {
            if (!sameFile(*target, paths.inputPath))
                continue;
            fail(BoxKind::Error,
                 " Same file!  \r\r Fail - The new file would overwrite its source file... ",
                 "Fail - The new file would overwrite its source file " + paths.inputPath +
                     " - choose a description to append or another target folder...");
            return 0;
        }
    }
    return 1;
}

} // namespace tonalis
