#pragma once
// A failure that crosses a layer, as a value: what failed, where, and why. The layer that finds
// it fills in what it knows; each front end shows it in its own words (the window in the fixed
// texts of its log, the command line on standard error and in its report).

#include <cstdint>
#include <optional>
#include <string>

namespace tonalis {

struct Failure {
    enum class What : std::uint8_t {
        Missing,       // nothing stands at the path
        NotAFile,      // a folder, pipe or device stands where a regular file belongs
        Unreadable,    // the file could not be opened or read
        Invalid,       // the file was read, but its content breaks a rule of its format
        Unwritable,    // a file could not be written
        NameTaken,     // a new file's name is taken already: nothing was replaced
        FolderRefused, // the folder takes no new file
        NoFolder,      // the file's missing folder could not be made
        Unreplaced,    // an existing file could not be replaced: it is left as it was
        Unexpected,    // anything else: memory ran out, an error nobody foresaw
    };

    What what = What::Unexpected;
    std::string file;                  // the file concerned, as the caller named it; "" for none
    std::optional<std::uint64_t> line; // the line of the file, counted from 1
    std::optional<std::uint64_t> byte; // the byte offset in the file, counted from 0
    std::string reason;                // why, in words, naming neither the file nor the place
};

} // namespace tonalis
