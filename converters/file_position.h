#pragma once
// Positions in a stdio file in 64 bits on every system (a `long`, which fseek and ftell take,
// has 32 bits on Windows).

#include <cstdint>
#include <cstdio>

namespace tonalis::conv {

// Where the file stands; -1 when it cannot tell.
std::int64_t filePosition(std::FILE* file);
// Moves the file to `position` counted as fseek counts it (`whence`); false when it cannot.
bool seekFile(std::FILE* file, std::int64_t position, int whence = SEEK_SET);

} // namespace tonalis::conv
