#pragma once
// Reading and writing whole files: the one place where the programs read a file whole, write a
// new file that must not exist, and replace a file. Paths are UTF-8 texts. (The converters
// stream their own input and output, sharing the temporary files' pattern: temporary_files.h.)

#include "failure.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonalis {

// Reads a whole regular file (links followed) into `bytes`, whose memory is reused. Only a
// regular file is read: anything else at the path (a folder, a pipe, a device) is refused
// without waiting, even when it took the file's place a moment ago, and no more is read than
// the size the file had when it was opened. Empty when it worked, else the failure, naming
// `path`: Missing, NotAFile (a folder, pipe or device) or Unreadable, with the system's reason.
std::optional<Failure> readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes);
std::optional<Failure> readWholeFile(const std::string& path, std::string& bytes);
// The same as a text; throws FileError, which carries that failure.
std::string readFile(const std::string& path);

// Writes a file that must not exist yet, whole or not at all, making its folder when missing:
// the bytes go to a file without a name, or under a temporary name, in the same folder (while
// that is missing, the nearest one above it that exists; the folder is made only for a file
// that is kept), which takes the final name only if nothing has taken it meanwhile. Nothing is left
// behind when it fails. Empty when it worked, else the failure, naming `path`: NoFolder (its folder
// could not be made), NameTaken, FolderRefused (no new file can be made in the folder) or
// Unwritable (writing the bytes or giving the file its name failed), with the system's reason.
std::optional<Failure> writeNewFile(const std::string& path, std::string_view bytes);

// What a producer of a file's bytes did with the open file it was given.
struct Filled {
    // False when the file turned out not to be wanted: it then takes no name.
    bool keep = true;
    // The reason of a failed write, or empty.
    std::string error;
};
// Writes a file's bytes into `file`, a fresh file open for writing at its start, which it
// may seek back in to overwrite what it wrote. It can be called again on a fresh file when the
// first try had to be given up.
using FileFiller = std::function<Filled(std::FILE* file)>;
// The same as writeNewFile for a file whose bytes `fill` writes as they come, so that they need
// not be held in memory whole. Empty also when the filler kept no file (nothing is left then).
std::optional<Failure> writeNewFileFrom(const std::string& path, const FileFiller& fill);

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

// Writes a whole file, replacing a regular file only once complete; throws FileError (its
// failure Unwritable, or FolderRefused when no new file can be made beside it). A link
// is written through to the file it names (the link stays). A named pipe, a device or a
// terminal at the path (or named by the link) is written into, never replaced.
void writeFile(const std::string& path, std::string_view bytes,
               FileReplacement how = FileReplacement::InOneStep);
// The same for a file whose bytes `produce` hands, piece after piece, to the sink it is given.
using ByteSink = std::function<void(std::string_view)>;
void writeFilePieces(const std::string& path, const std::function<void(const ByteSink&)>& produce,
                     FileReplacement how = FileReplacement::InOneStep);
// The same as writeFile (throwing FileError the same way) for bytes that `fill` writes.
void writeFileFrom(const std::string& path, const FileFiller& fill,
                   FileReplacement how = FileReplacement::InOneStep);
// Like writeFile, but where the folder takes no new file while the file itself may be written,
// rewrites the existing file in place, its whole content in one write. Throws FileError only
// when that fails too.
void rewriteFile(const std::string& path, std::string_view bytes,
                 FileReplacement how = FileReplacement::InOneStep);
// Like rewriteFile, but a regular file at the path is rewritten where it stands: its bytes go
// over the old ones and the file is cut to their length, so that no file is made, renamed or
// removed. For a small working file that the program rewrites often and nobody reads while it
// is written (a write that fails there can leave it cut short, and is tried once more as
// rewriteFile writes). Where no regular file stands, it is written as rewriteFile writes it.
void overwriteFile(const std::string& path, std::string_view bytes);

} // namespace tonalis
