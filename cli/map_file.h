#pragma once
// The transposer file of a command, loaded and validated by the window's rules.

#include "failure.h"
#include "line_buffer.h"

#include <optional>
#include <string>

namespace tonalis::cli {

// Loads and validates a transposer file. None when it is valid; else its failure, naming the
// file `path`: Missing, NotAFile, Unreadable (with the system's reason) or Invalid (with the
// check's reason and line, as checkMidiTrans gives them).
std::optional<Failure> loadTransposerFile(const std::string& path, LineBuffer& coreLines);

// A map's failure in the command line's words, said after the map's name: "no such file",
// "not a regular file", the file error's text, or the window's log line ("Error - ...").
std::string mapFailureText(const Failure& failure);

} // namespace tonalis::cli
