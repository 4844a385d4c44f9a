#include "new_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tonalis::cli {

namespace fs = std::filesystem;

namespace {

std::string reason(int error) {
    return std::strerror(error);
}

std::FILE* openFile(const fs::path& path, bool write) {
#ifdef _WIN32
    return _wfopen(path.c_str(), write ? L"wbx" : L"rb");
#else
    return std::fopen(path.c_str(), write ? "wbx" : "rb"); // "x": never an existing file
#endif
}

// A new, empty file in `folder` under a short name of our own; nullptr when none can be made.
std::FILE* createTemporary(const fs::path& folder, fs::path& temporary, int& error) {
    thread_local std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, ".tonalis-%016llx.tmp",
                      static_cast<unsigned long long>(random()));
        temporary = folder / name;
        if (std::FILE* f = openFile(temporary, true))
            return f;
        error = errno;
        if (error != EEXIST)
            return nullptr;
    }
    return nullptr;
}

// Gives `temporary` the name `path` unless a file has that name; 0 or the error number.
int publish(const fs::path& temporary, const fs::path& path) {
#ifdef _WIN32
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
    if (MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH))
        return 0;
    return GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS ? EEXIST
                                                                                         : EIO;
#else
    // A hard link fails when the name is taken; then the temporary name goes.
    if (::link(temporary.c_str(), path.c_str()) == 0) {
        ::unlink(temporary.c_str());
        return 0;
    }
    const int error = errno;
    if (error == EEXIST)
        return error;
    // File systems without hard links: a rename, after a last look.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec)))
        return EEXIST;
    return std::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
#endif
}

#ifdef __linux__
// A file without a name in `folder` until it is complete: nothing is left behind when the
// process dies on the way. Returns -1 when the system offers none here (then `error` is 0),
// else 0 or the error number.
int writeUnnamed(const fs::path& folder, const fs::path& path, std::string_view bytes) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? -1 : errno;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            return error;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // Linking fails when the name is taken: nothing is ever replaced.
    char name[64];
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
    const int linked = ::linkat(AT_FDCWD, name, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
    const int error = linked == 0 ? 0 : errno;
    ::close(fd);
    return error == ENOENT && !fs::exists("/proc/self/fd") ? -1 : error;
}
#endif

} // namespace

std::string readWholeFile(const fs::path& path, std::vector<std::uint8_t>& bytes) {
    std::FILE* f = openFile(path, false);
    if (!f)
        return reason(errno);
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // One read for the size known, and more while the file grows.
    std::size_t have = 0;
    bytes.resize(ec ? std::size_t{1} << 16 : static_cast<std::size_t>(size) + 1);
    for (;;) {
        have += std::fread(bytes.data() + have, 1, bytes.size() - have, f);
        if (have < bytes.size())
            break;
        bytes.resize(bytes.size() * 2);
    }
    const bool failed = std::ferror(f) != 0;
    const int error = errno;
    std::fclose(f);
    bytes.resize(have);
    return failed ? reason(error) : std::string();
}

std::string writeNewFile(const fs::path& path, std::string_view bytes) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return "cannot create the folder: " + ec.message();
    int error = 0;
#ifdef __linux__
    error = writeUnnamed(folder, path, bytes);
    if (error == 0)
        return {};
    if (error == EEXIST)
        return "a file of that name exists already; not replaced";
    if (error == EACCES || error == EPERM || error == EROFS)
        return "cannot write in the folder: " + reason(error);
    if (error != -1)
        return "cannot write: " + reason(error);
#endif
    fs::path temporary;
    std::FILE* f = createTemporary(folder, temporary, error);
    if (!f)
        return "cannot write in the folder: " + reason(error);
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    error = written ? 0 : errno;
    if (std::fclose(f) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written)
        error = publish(temporary, path);
    if (!written || error != 0) {
        fs::remove(temporary, ec);
        if (error == EEXIST)
            return "a file of that name exists already; not replaced";
        return "cannot write: " + reason(error ? error : EIO);
    }
    return {};
}

} // namespace tonalis::cli
