#pragma once
// Reading and writing the command line's whole files, with the reasons in its own words (the
// work itself is the platform layer's: whole_files.h).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tonalis::cli {

// Reads a whole regular file into `bytes` (reusing its memory). Returns an empty text, or why
// the file could not be read.
std::string readWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes);

// Writes a file that must not exist yet, whole or not at all, and creates its folder when
// missing. Returns an empty text, or why the file was not written (nothing is left behind
// then).
std::string writeNewFile(const std::filesystem::path& path, std::string_view bytes);

// Replaces the file at `path` (a link: the file it names) whole or not at all: the bytes go to
// a fresh file that then takes the name in one rename. Returns an empty text, or why the file
// was not replaced (the old file is left as it was then).
std::string replaceFile(const std::filesystem::path& path, std::string_view bytes);

} // namespace tonalis::cli
