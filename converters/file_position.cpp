/*
 * Passes 64-bit positions to each system's own stdio calls, chosen at compile time.
 */
#include "file_position.h"

#ifndef _WIN32
#include <sys/types.h>
#endif

namespace tonalis::conv {

std::int64_t filePosition(std::FILE* file) {
#ifdef _WIN32
    return _ftelli64(file);
#else
    return static_cast<std::int64_t>(ftello(file));
#endif
}

bool seekFile(std::FILE* file, std::int64_t position, int whence) {
#ifdef _WIN32
    return _fseeki64(file, position, whence) == 0;
#else
    // Relies on a 64-bit off_t: with 32 bits, positions from 2^31 up would not fit.
    return fseeko(file, static_cast<off_t>(position), whence) == 0;
#endif
}

} // namespace tonalis::conv
