#pragma once
// The transposer file of a command, loaded and validated by the window's rules.

#include "line_buffer.h"

#include <string>

namespace tonalis::cli {

// Loads and validates a transposer file by the window's rules. On failure returns false and
// leaves the validation's error line (or the reason the file cannot be read) in `error`.
bool loadTransposerFile(const std::string& path, LineBuffer& coreLines, std::string& error);

} // namespace tonalis::cli
