/*
 * Decides whether a path holds a usable transposer file and words the failure when it does not.
 * Loading runs from file type to contents to rules and stops at the first failure, so a Failure
 * names one cause. mapFailureText then turns that Failure into text without touching the file
 * again.
 */
#include "map_file.h"

#include "errors.h"
#include "log.h"
#include "trans_file.h"

#include <filesystem>

namespace tonalis::cli {

std::optional<Failure> loadTransposerFile(const std::string& path, LineBuffer& coreLines) {
    Failure failure;
    failure.file = path;
    std::error_code ec;
    const std::filesystem::path p(path);
    if (!std::filesystem::is_regular_file(p, ec)) {
        // A folder gives NotAFile here; a path with nothing behind it gives Missing.
        failure.what =
            std::filesystem::exists(p, ec) ? Failure::What::NotAFile : Failure::What::Missing;
        return failure;
    }
    try {
        coreLines.load(path);
    } catch (const FileError& e) {
        failure.what = Failure::What::Unreadable;
        failure.reason = e.reason();
        return failure;
    }
    // The check's log lines stay in this local buffer and end with the call; the caller learns the
    // outcome from the returned Failure alone.
    LineBuffer lines;
    RunLog log(lines);
    if (auto invalid = checkMidiTrans(coreLines, log)) {
        invalid->file = path;
        return invalid;
    }
    return std::nullopt;
}

std::string mapFailureText(const Failure& failure) {
    switch (failure.what) {
    case Failure::What::Missing:
        return "no such file";
    case Failure::What::NotAFile:
        return "not a regular file";
    case Failure::What::Unreadable:
        return fileErrorText(failure.file, failure.reason);
    case Failure::What::Invalid:
        return logLine(failure);
    case Failure::What::Unwritable:
    case Failure::What::NameTaken:
    case Failure::What::FolderRefused:
    case Failure::What::NoFolder:
    case Failure::What::Unreplaced:
    case Failure::What::Unexpected:
        break;
    }
    return failure.reason;
}

} // namespace tonalis::cli
