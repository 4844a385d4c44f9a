#pragma once
// Input and output of the converter programs. "-" names standard input or output.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tonalis::conv {

// Reads the whole file into `out`. Returns an empty text, or why it could not.
std::string readInput(const std::string& path, std::vector<std::uint8_t>& out);

// Writes `bytes` to a new temporary file beside `path` and renames it over `path` only when
// everything is written, so `path` is either left as it was or holds all of `bytes`. For
// "-" the bytes go to standard output in one piece. Returns an empty text, or why it could
// not.
std::string writeOutput(const std::string& path, std::span<const std::uint8_t> bytes);

// True when both name the same existing file.
bool sameFile(const std::string& a, const std::string& b);

} // namespace tonalis::conv
