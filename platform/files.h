#pragma once
// File-system services. Paths are UTF-8 texts.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Reading and writing whole files.
#include "whole_files.h"

namespace tonalis {

// The path of a UTF-8 text, and the UTF-8 text of a path.
std::filesystem::path pathFromUtf8(const std::string& utf8);
std::string pathText(const std::filesystem::path& path);

// Whether the usual file systems of this system take names that differ only in letter case
// for one name (for a given folder: foldsLetterCase()).
#if defined(_WIN32) || defined(__APPLE__)
inline constexpr bool kNamesFoldLetterCase = true;
#else
inline constexpr bool kNamesFoldLetterCase = false;
#endif

// Existence tests follow symbolic links.
bool fileExists(const std::string& path);        // a file that is not a folder
bool folderExists(const std::string& path);      // a folder
bool regularFileExists(const std::string& path); // a regular file: no folder, pipe or device

// Identifies a file on disk: two paths with the same identity name the same file, however they
// are spelled (links, "." and "..", letter case where the file system ignores it). None when
// nothing exists at the path.
using FileIdentity = std::pair<std::uint64_t, std::uint64_t>;
std::optional<FileIdentity> fileIdentity(const std::string& path);

// What lies at a path, to tell afterwards whether someone wrote there: one status call (links
// followed).
struct FileStamp {
    bool exists = false; // a regular file
    std::int64_t seconds = 0, nanoseconds = 0;
    std::uintmax_t size = 0;

    static FileStamp of(const std::string& path);
    bool operator==(const FileStamp&) const = default;
};

// True when anything at all stands at the path, a dangling link included (links not followed).
bool entryExists(const std::string& path);

// What stands at a path, in one look with links not followed; none when nothing does.
struct EntryFacts {
    bool link = false;
    // A regular file that no other name reaches through a hard link. Where that cannot be told
    // (Windows), false.
    bool onlyName = false;
    std::optional<FileIdentity> identity; // of the entry itself; none for a link
};
std::optional<EntryFacts> entryFacts(const std::string& path);

// True when the file system holding `folder` takes two names that differ only in letter case
// for one name. Found by looking a name of the folder up in the other letter case; in an empty
// folder by a short-lived probe file. When it cannot be told, true.
bool foldsLetterCase(const std::string& folder);

// Deletes a file; false when it could not be deleted.
bool deleteFile(const std::string& path);

// The process's current directory, without a trailing separator except at the root.
std::string currentDirectory();

// The window's listings, made by walkFolder (folder_walk.h).
//
// Names (no folder part) of the entries directly inside `folder` whose name matches "*.mid"
// without regard to letter case and that are regular files or links to them, in listing order.
// Pipes, devices and sockets are no MIDI files.
std::vector<std::string> listMidiFiles(const std::string& folder);

// Full paths of every regular file (or link to one) matching "*.mid" (any letter case) in
// `folder` and all its sub-folders, depth first: a sub-folder's files come where the
// sub-folder stands. Links to folders are not followed.
std::vector<std::string> listMidiFilesRecursive(const std::string& folder);

} // namespace tonalis
