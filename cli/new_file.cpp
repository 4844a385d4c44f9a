#include "new_file.h"

#include "errors.h"
#include "files.h"
#include "whole_files.h"

namespace tonalis::cli {

std::string readWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
    const auto failed = tonalis::readWholeFile(pathText(path), bytes);
    return failed ? failed->reason : std::string();
}

std::string writeNewFile(const std::filesystem::path& path, std::string_view bytes) {
    const auto failed = tonalis::writeNewFile(pathText(path), bytes);
    if (!failed)
        return {};
    switch (failed->step) {
    case FileFailure::Step::MakeFolder:
        return "cannot create the folder: " + failed->reason;
    case FileFailure::Step::NameTaken:
        return "a file of that name exists already; not replaced";
    case FileFailure::Step::FolderRefused:
        return "cannot write in the folder: " + failed->reason;
    case FileFailure::Step::Read:
    case FileFailure::Step::Write:
        break;
    }
    return "cannot write: " + failed->reason;
}

std::string replaceFile(const std::filesystem::path& path, std::string_view bytes) {
    try {
        writeFile(pathText(path), bytes, FileReplacement::InOneStep);
    } catch (const FileError& e) {
        return "cannot replace: " + e.reason();
    }
    return {};
}

} // namespace tonalis::cli
