#pragma once
// Reading and writing whole files.
//
// Writes a file that must not exist yet, whole or not at all: the bytes go to a temporary file
// in the same folder, which then takes the final name only if nothing has taken it meanwhile.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tonalis::cli {

// Reads a whole regular file into `bytes` (reusing its memory). Returns an empty text, or why
// the file could not be read.
std::string readWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes);

// Creates the folder of `path` when missing. Returns an empty text, or why the file was not
// written (nothing is left behind then).
std::string writeNewFile(const std::filesystem::path& path, std::string_view bytes);

} // namespace tonalis::cli
