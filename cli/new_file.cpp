/*
 * Gives the command line path-based file functions over the platform layer's text-based ones, and
 * words their failures. Reading and creating pass the layer's Failure on as it is, while both
 * replaceFile forms catch its FileError and return a Failure instead. Callers hand that to
 * wholeFileText.
 */
#include "new_file.h"

#include "errors.h"
#include "files.h"
#include "whole_files.h"

namespace tonalis::cli {

std::optional<Failure> readWholeFile(const std::filesystem::path& path,
                                     std::vector<std::uint8_t>& bytes) {
    // The qualification matters: a plain readWholeFile would find this function again, since a
    // string converts to a path, and call itself without end. The same holds for writeNewFile
    // below.
    return tonalis::readWholeFile(pathText(path), bytes);
}

std::optional<Failure> writeNewFile(const std::filesystem::path& path, std::string_view bytes) {
    return tonalis::writeNewFile(pathText(path), bytes);
}

std::string wholeFileText(const Failure& failure) {
    // Read failures return the bare reason, with no "cannot write" before it. Listing the values
    // without a default lets a compiler point out one added later.
    switch (failure.what) {
    case Failure::What::Missing:
    case Failure::What::NotAFile:
    case Failure::What::Unreadable:
    case Failure::What::Invalid:
    case Failure::What::Unexpected:
        return failure.reason;
    case Failure::What::NoFolder:
        return "cannot create the folder: " + failure.reason;
    case Failure::What::NameTaken:
        return "a file of that name exists already; not replaced";
    case Failure::What::FolderRefused:
        return "cannot write in the folder: " + failure.reason;
    case Failure::What::Unreplaced:
        return "cannot replace: " + failure.reason;
    case Failure::What::Unwritable:
        break;
    }
    return "cannot write: " + failure.reason;
}

std::optional<Failure> writeNewFile(const std::filesystem::path& path, const FileFiller& fill) {
    return tonalis::writeNewFileFrom(pathText(path), fill);
}

std::optional<Failure> replaceFile(const std::filesystem::path& path, std::string_view bytes) {
    try {
        writeFile(pathText(path), bytes, FileReplacement::InOneStep);
    } catch (const FileError& e) {
        // Keeps the reason and other details of the error but sets the kind to Unreplaced,
        // whatever it was, so that wholeFileText says "cannot replace". Exceptions other than
        // FileError pass through to the caller.
        Failure failure = e.failure();
        failure.what = Failure::What::Unreplaced;
        return failure;
    }
    return std::nullopt;
}

std::optional<Failure> replaceFile(const std::filesystem::path& path, const FileFiller& fill) {
    try {
        writeFileFrom(pathText(path), fill, FileReplacement::InOneStep);
    } catch (const FileError& e) {
        Failure failure = e.failure();
        failure.what = Failure::What::Unreplaced;
        return failure;
    }
    return std::nullopt;
}

} // namespace tonalis::cli
