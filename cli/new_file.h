#pragma once
// Writes a file that must not exist yet, whole or not at all: the bytes go to a temporary file
// in the same folder, which then takes the final name only if nothing has taken it meanwhile.

#include <filesystem>
#include <string>
#include <string_view>

namespace tonalis::cli {

// Creates the folder of `path` when missing. Returns an empty text, or why the file was not
// written (nothing is left behind then).
std::string writeNewFile(const std::filesystem::path& path, std::string_view bytes);

} // namespace tonalis::cli
