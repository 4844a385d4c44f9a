#pragma once
// The temporary files of every writer of the programs: the converters' outputs and the new and
// replaced files of the platform layer. A temporary file is a new file in the folder of the
// file it becomes, under a short hidden name of one pattern, ".tonalis-<12 hex digits>.tmp"
// (25 bytes, however long the final name is), created exclusively and locked by its writer for
// as long as the writer lives. A file of that pattern that no process holds any more was left
// by a process that died, and any writer may remove it.
//
// Header only, so that the converters use it without linking the rest of the project.

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tonalis::temporaries {

inline constexpr std::string_view kStart = ".tonalis-";
inline constexpr std::string_view kEnd = ".tmp";
inline constexpr std::size_t kDigits = 12;

// The environment variable by which a caller says that it has had the stale temporary files of
// a folder (its value) removed already; a writer into that folder then skips removeStale().
inline constexpr const char* kClearedVariable = "TONALIS_TEMPORARIES_CLEARED";

// The temporary name for a random number.
inline std::string name(std::uint64_t random) {
    char text[32];
    std::snprintf(text, sizeof text, ".tonalis-%012llx.tmp",
                  static_cast<unsigned long long>(random & 0xFFFFFFFFFFFFull));
    return text;
}

// True for a name that name() makes.
inline bool isName(std::string_view text) {
    if (text.size() != kStart.size() + kDigits + kEnd.size() || !text.starts_with(kStart) ||
        !text.ends_with(kEnd))
        return false;
    for (const char c : text.substr(kStart.size(), kDigits))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Different in each call, thread and process, without asking the system (only for names that
// are created exclusively, so a repeat costs a retry, never a file).
inline std::uint64_t randomNumber() {
    thread_local std::uint64_t state =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&state)) << 16);
    // splitmix64
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps others from removing the temporary file open at `fd` as a stale one while this process
// lives. (On Windows a file that is open cannot be removed.)
inline void holdLock([[maybe_unused]] int fd) {
#ifndef _WIN32
    ::flock(fd, LOCK_EX | LOCK_NB);
#endif
}

// Creates a new temporary file in `folder` for writing and locks it: its descriptor, with its
// path in `temporary`, or -1 with errno set. Never opens a file that exists.
inline int createNew(const std::filesystem::path& folder, std::filesystem::path& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder / name(randomNumber());
#ifdef _WIN32
        const int fd = ::_wopen(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                                _S_IREAD | _S_IWRITE);
#else
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
        if (fd >= 0) {
            holdLock(fd);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// True when the environment says that the stale temporary files of `folder` are removed.
inline bool clearedByEnvironment(const std::filesystem::path& folder) {
    // Reading a folder of thousands of files costs more than the rest of a small conversion;
    // a caller that runs the converters many times into one folder clears it once.
    const char* cleared = std::getenv(kClearedVariable);
    return cleared && *cleared && folder == std::filesystem::path(cleared);
}

// Removes the temporary files in `folder` that no process is writing any more.
inline void removeStale(const std::filesystem::path& folder) {
#ifdef _WIN32
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (isName(it->path().filename().string())) {
            // A file that another process is writing cannot be removed.
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
#else
    // Read with the plain calls: the folder may hold thousands of files, and each name is only
    // compared with the pattern.
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return;
    const int at = ::dirfd(d);
    while (const dirent* entry = ::readdir(d)) {
        if (!isName(entry->d_name))
            continue;
        // Its writer holds a lock on it while it lives.
        const int fd = ::openat(at, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(at, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(d);
#endif
}

} // namespace tonalis::temporaries
