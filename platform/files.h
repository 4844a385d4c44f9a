#pragma once
// File-system services. Paths are UTF-8 texts.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tonalis {

// Existence tests follow symbolic links.
bool fileExists(const std::string& path);        // a file that is not a folder
bool folderExists(const std::string& path);      // a folder
bool regularFileExists(const std::string& path); // a regular file: no folder, pipe or device

// Identifies a file on disk: two paths with the same identity name the same file, however they
// are spelled (links, "." and "..", letter case where the file system ignores it). None when
// nothing exists at the path.
using FileIdentity = std::pair<std::uint64_t, std::uint64_t>;
std::optional<FileIdentity> fileIdentity(const std::string& path);

// True when anything at all stands at the path, a dangling link included (links not followed).
bool entryExists(const std::string& path);

// True when the file system holding `folder` takes two names that differ only in letter case
// for one name. Found by looking a name of the folder up in the other letter case; in an empty
// folder by a short-lived probe file. When it cannot be told, true.
bool foldsLetterCase(const std::string& folder);

// Deletes a file; false when it could not be deleted.
bool deleteFile(const std::string& path);

// The process's current directory, without a trailing separator except at the root.
std::string currentDirectory();

// Names (no folder part) of the entries directly inside `folder` whose name matches "*.mid"
// without regard to letter case and that are regular files or links to them, in listing order.
// Pipes, devices and sockets are no MIDI files.
std::vector<std::string> listMidiFiles(const std::string& folder);

// Full paths of every regular file (or link to one) matching "*.mid" (any letter case) in
// `folder` and all its sub-folders, depth first: a sub-folder's files come where the
// sub-folder stands.
std::vector<std::string> listMidiFilesRecursive(const std::string& folder);

// Reads a whole regular file (links followed); throws FileError. Anything else at the path (a
// folder, a pipe, a device) is refused without being opened for reading, so it never blocks.
std::string readFile(const std::string& path);
// How a write replaces a file that stands at its path. Either way the new bytes go to a fresh
// file first, and a failed write leaves the old file as it was.
enum class FileReplacement {
    // The new file takes the old one's name in one rename: at no moment is there no file.
    InOneStep,
    // The old file is removed just before the new one takes its name. For the program's own
    // working files, which are soon written again or removed: on ext4 a rename over a file
    // starts writing the new data to disk at once, and removing the file soon after then
    // waits for that.
    RemovingTheOldFirst,
};

// Writes a whole file, replacing it only once complete; throws FileError.
void writeFile(const std::string& path, std::string_view bytes,
               FileReplacement how = FileReplacement::InOneStep);
// The same for a file whose bytes `produce` hands, piece after piece, to the sink it is given.
using ByteSink = std::function<void(std::string_view)>;
void writeFilePieces(const std::string& path, const std::function<void(const ByteSink&)>& produce,
                     FileReplacement how = FileReplacement::InOneStep);
// Like writeFile, but where the folder takes no new file while the file itself may be written,
// rewrites the existing file in place, its whole content in one write. Throws FileError only
// when that fails too.
void rewriteFile(const std::string& path, std::string_view bytes,
                 FileReplacement how = FileReplacement::InOneStep);

} // namespace tonalis
