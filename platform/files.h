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
bool fileExists(const std::string& path);   // a file that is not a folder
bool folderExists(const std::string& path); // a folder

// Identifies a file on disk: two paths with the same identity name the same file, however they
// are spelled (links, "." and "..", letter case where the file system ignores it). None when
// nothing exists at the path.
using FileIdentity = std::pair<std::uint64_t, std::uint64_t>;
std::optional<FileIdentity> fileIdentity(const std::string& path);

// Deletes a file; false when it could not be deleted.
bool deleteFile(const std::string& path);

// The process's current directory, without a trailing separator except at the root.
std::string currentDirectory();

// Names (no folder part) of the entries directly inside `folder` whose name matches "*.mid"
// without regard to letter case and that are not folders, in listing order.
std::vector<std::string> listMidiFiles(const std::string& folder);

// Full paths of every file matching "*.mid" (any letter case) in `folder` and all its
// sub-folders, depth first: a sub-folder's files come where the sub-folder stands.
std::vector<std::string> listMidiFilesRecursive(const std::string& folder);

// Reads a whole file; throws FileError.
std::string readFile(const std::string& path);
// Writes a whole file, replacing it only once complete; throws FileError.
void writeFile(const std::string& path, std::string_view bytes);
// The same for a file whose bytes `produce` hands, piece after piece, to the sink it is given.
using ByteSink = std::function<void(std::string_view)>;
void writeFilePieces(const std::string& path, const std::function<void(const ByteSink&)>& produce);

} // namespace tonalis
