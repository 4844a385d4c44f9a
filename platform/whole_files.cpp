#include "whole_files.h"

#include "errors.h"
#include "files.h"
#include "temporary_files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace tonalis {

namespace {

constexpr const char* kNotRegular = "Not a regular file";

// The system's text for an error number; a call that failed without one failed for I/O.
std::string reasonOf(int error) {
    return std::strerror(error ? error : EIO);
}

Failure failure(Failure::What what, const std::string& path, std::string reason) {
    Failure f;
    f.what = what;
    f.file = path;
    f.reason = std::move(reason);
    return f;
}

fs::path folderOf(const fs::path& file) {
    const fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// The descriptor calls of the system, with one name on every system.
#ifdef _WIN32
using FileStatus = struct _stat64;
int openForReading(const fs::path& p) {
    return ::_wopen(p.c_str(), _O_RDONLY | _O_BINARY);
}
int openForWriting(const fs::path& p) {
    return ::_wopen(p.c_str(), _O_WRONLY | _O_BINARY);
}
int statusOf(int fd, FileStatus& st) {
    return ::_fstat64(fd, &st);
}
bool isRegular(const FileStatus& st) {
    return (st.st_mode & _S_IFMT) == _S_IFREG;
}
bool isFolder(const FileStatus& st) {
    return (st.st_mode & _S_IFMT) == _S_IFDIR;
}
long long readSome(int fd, char* to, std::size_t n) {
    return ::_read(fd, to, static_cast<unsigned>(std::min<std::size_t>(n, INT_MAX)));
}
long long writeSome(int fd, const char* from, std::size_t n) {
    return ::_write(fd, from, static_cast<unsigned>(std::min<std::size_t>(n, INT_MAX)));
}
int closeFile(int fd) {
    return ::_close(fd);
}
std::FILE* streamOf(int fd) {
    const int copy = ::_dup(fd);
    if (copy < 0)
        return nullptr;
    std::FILE* file = ::_fdopen(copy, "wb");
    if (!file)
        ::_close(copy);
    return file;
}
#else
using FileStatus = struct stat;
int openForReading(const fs::path& p) {
    // Without waiting: a pipe that took the file's place must not hold the program up.
    return ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}
int openForWriting(const fs::path& p) {
    return ::open(p.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
}
int statusOf(int fd, FileStatus& st) {
    return ::fstat(fd, &st);
}
bool isRegular(const FileStatus& st) {
    return S_ISREG(st.st_mode);
}
bool isFolder(const FileStatus& st) {
    return S_ISDIR(st.st_mode);
}
long long readSome(int fd, char* to, std::size_t n) {
    return ::read(fd, to, n);
}
long long writeSome(int fd, const char* from, std::size_t n) {
    return ::write(fd, from, n);
}
int closeFile(int fd) {
    return ::close(fd);
}
std::FILE* streamOf(int fd) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return nullptr;
    std::FILE* file = ::fdopen(copy, "wb");
    if (!file)
        ::close(copy);
    return file;
}
#endif

// Closes a descriptor when it goes.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            closeFile(fd);
    }
};

// Writes all of `bytes`; 0 or the error number.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const long long n = writeSome(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Writes a fresh file's bytes into its descriptor: 0, an error number, kDropped (the file is not
// wanted) or kFillFailed (the writer's own reason says why).
using FillDescriptor = std::function<int(int fd)>;
constexpr int kDropped = -2;
constexpr int kFillFailed = -3;

// A filler's bytes through a stream of its own on a copy of the descriptor (which stays open):
// as FillDescriptor, with the reason of a failed write in `reason`.
int fillThroughStream(int fd, const FileFiller& fill, std::string& reason) {
    errno = 0;
    std::FILE* file = streamOf(fd);
    if (!file)
        return errno ? errno : EIO;
    Filled filled;
    try {
        filled = fill(file);
    } catch (...) {
        std::fclose(file);
        throw;
    }
    errno = 0;
    int error = std::fflush(file) == 0 ? 0 : (errno ? errno : EIO);
    if (std::fclose(file) != 0 && error == 0)
        error = errno ? errno : EIO;
    if (!filled.keep)
        return kDropped;
    if (!filled.error.empty()) {
        reason = std::move(filled.error);
        return kFillFailed;
    }
    return error;
}

// Collects small pieces into large writes.
class BlockWriter {
public:
    explicit BlockWriter(int fd) : fd_(fd) { block_.reserve(kBlock); }
    void put(std::string_view piece) {
        if (error_ != 0)
            return;
        if (block_.size() + piece.size() > kBlock)
            flush();
        if (piece.size() >= kBlock)
            error_ = writeAll(fd_, piece);
        else
            block_.append(piece);
    }
    // 0 or the error number of the first failed write.
    int flush() {
        if (error_ == 0 && !block_.empty())
            error_ = writeAll(fd_, block_);
        block_.clear();
        return error_;
    }

private:
    static constexpr std::size_t kBlock = std::size_t{1} << 16;
    int fd_;
    int error_ = 0;
    std::string block_;
};

template <typename Bytes> std::optional<Failure> readInto(const std::string& path, Bytes& bytes) {
    bytes.clear();
    const fs::path p = pathFromUtf8(path);
    // Anything but a regular file is refused before it is opened (opening a pipe would let a
    // writer waiting for a reader go on), and again on what was opened, in case the path was
    // swapped meanwhile: a pipe would block the program, and a device may never end.
    std::error_code ec;
    const auto status = fs::status(p, ec);
    if (fs::is_directory(status))
        return failure(Failure::What::NotAFile, path, reasonOf(EISDIR));
    if (fs::exists(status) && !fs::is_regular_file(status))
        return failure(Failure::What::NotAFile, path, kNotRegular);
    errno = 0;
    const Descriptor in{openForReading(p)};
    if (in.fd < 0) {
        const int error = errno;
        return failure(error == ENOENT ? Failure::What::Missing : Failure::What::Unreadable, path,
                       reasonOf(error));
    }
    FileStatus st{};
    if (statusOf(in.fd, st) != 0)
        return failure(Failure::What::Unreadable, path, reasonOf(errno));
    if (!isRegular(st))
        return failure(Failure::What::NotAFile, path,
                       isFolder(st) ? reasonOf(EISDIR) : kNotRegular);
    // The size the file has now, and no more: a file that grows meanwhile cannot make the
    // program read without end.
    const auto size = static_cast<std::size_t>(st.st_size);
    bytes.resize(size);
    std::size_t filled = 0;
    while (filled < size) {
        const long long n =
            readSome(in.fd, reinterpret_cast<char*>(bytes.data()) + filled, size - filled);
        if (n > 0)
            filled += static_cast<std::size_t>(n);
        else if (n == 0)
            break; // cut short meanwhile
        else if (errno != EINTR)
            return failure(Failure::What::Unreadable, path, reasonOf(errno));
    }
    bytes.resize(filled);
    return std::nullopt;
}

// The stale temporary files of a folder are removed by the first write into it that leaves a
// named temporary file there on the way, once in the process's life. The other writers of the
// process wait until that is done: a temporary file of theirs, closed and about to take its
// name, would look stale to the clearing (on Windows no lock marks it as in use).
void removeStaleOnce(const fs::path& folder) {
    static std::mutex mutex;
    static std::set<fs::path> cleared;
    const std::lock_guard lock(mutex);
    if (cleared.insert(folder.lexically_normal()).second)
        temporaries::removeStale(folder);
}

// Gives `temporary` the name `path` unless something has that name; 0 or the error number.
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

// Where a new file in `folder` is written before it takes its name: that folder, or while it is
// missing the nearest folder above it that exists (on the same file system, as a missing
// folder holds no mount), so that no folder is made for a file that is not kept.
fs::path writingFolder(const fs::path& folder) {
    std::error_code ec;
    fs::path at = folder;
    while (!fs::exists(fs::status(at, ec))) {
        if (!at.has_relative_path() || !at.has_parent_path())
            return at.has_relative_path() ? fs::path(".") : at;
        at = at.parent_path();
    }
    return at;
}

// Makes `folder` when the new file was written elsewhere (`at`) for want of it: 0, or
// kNoFolder with the reason in `reason`.
constexpr int kNoFolder = -4;
int makeFolder(const fs::path& at, const fs::path& folder, std::string& reason) {
    if (at == folder)
        return 0;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!ec)
        return 0;
    reason = ec.message();
    return kNoFolder;
}

#ifdef __linux__
// A file without a name in `at` until it is complete, then named `path` in `folder` (made when
// `at` is not it: see writingFolder): nothing is left behind when the process dies on the way.
// -1 when the system offers none here, else 0, the error number or one of the codes above.
int writeUnnamed(const fs::path& at, const fs::path& folder, const fs::path& path,
                 const FillDescriptor& fill, std::string& folderReason) {
    const Descriptor out{::open(at.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666)};
    if (out.fd < 0)
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? -1 : errno;
    if (const int error = fill(out.fd))
        return error; // a file not wanted simply takes no name
    if (const int error = makeFolder(at, folder, folderReason))
        return error;
    // Linking fails when the name is taken: nothing is ever replaced.
    char name[64];
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", out.fd);
    if (::linkat(AT_FDCWD, name, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    const int error = errno;
    return error == ENOENT && !fs::exists("/proc/self/fd") ? -1 : error;
}
#endif

// The failure of new file `path` for an error number.
Failure failedNewFile(const std::string& path, int error, const std::string& fillReason) {
    if (error == kFillFailed)
        return failure(Failure::What::Unwritable, path, fillReason);
    if (error == EEXIST)
        return failure(Failure::What::NameTaken, path, reasonOf(error));
    if (error == EACCES || error == EPERM || error == EROFS)
        return failure(Failure::What::FolderRefused, path, reasonOf(error));
    return failure(Failure::What::Unwritable, path, reasonOf(error));
}

// The path that is written: a link is written through to the file it names.
fs::path writtenPath(const std::string& path) {
    std::error_code ec;
    fs::path target = pathFromUtf8(path);
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    return target;
}

// Something that cannot be replaced, only written into: a named pipe, a device, a terminal.
bool isSpecialFile(const fs::path& target) {
    std::error_code ec;
    const auto status = fs::status(target, ec);
    return fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}

// Writes into an existing special file as the bytes come. Empty when it worked, else the
// reason.
std::optional<std::string> writeInto(const fs::path& target,
                                     const std::function<void(const ByteSink&)>& produce) {
    errno = 0;
    const Descriptor out{openForWriting(target)};
    if (out.fd < 0)
        return reasonOf(errno);
    BlockWriter writer(out.fd);
    produce([&writer](std::string_view piece) { writer.put(piece); });
    if (const int error = writer.flush())
        return reasonOf(error);
    return std::nullopt;
}

// The bytes go to a fresh file beside the target, which then replaces the target in one step:
// a failed write leaves the old file as it was and never a cut-short one. A failure names
// `path` (the path as the caller gave it): FolderRefused when no new file could be made beside
// the target (the folder takes none) and nothing was written, else Unwritable (with
// `fillReason` when the filler said why). A file the filler does not want replaces nothing.
std::optional<Failure> replaceThroughTemp(const std::string& path, const fs::path& target,
                                          const FillDescriptor& fill, FileReplacement how,
                                          const std::string& fillReason) {
    const fs::path folder = folderOf(target);
    fs::path temp;
    errno = 0;
    const int fd = temporaries::createNew(folder, temp);
    if (fd < 0) {
        const int error = errno;
        return failure(error == EACCES || error == EPERM ? Failure::What::FolderRefused
                                                         : Failure::What::Unwritable,
                       path, reasonOf(error));
    }
    removeStaleOnce(folder);
    std::error_code ec;
    const auto old = fs::status(target, ec);
    const bool replaces = !ec && fs::is_regular_file(old);
    int error = 0;
    {
        Descriptor out{fd};
        try {
            error = fill(fd);
        } catch (...) {
            // Closed first: an open file cannot be removed everywhere.
            closeFile(out.fd);
            out.fd = -1;
            fs::remove(temp, ec);
            throw;
        }
#ifndef _WIN32
        // A replaced file keeps its permissions.
        if (error == 0 && replaces)
            ::fchmod(fd, static_cast<mode_t>(old.permissions()) & 07777);
#endif
    }
    if (error != 0) {
        fs::remove(temp, ec);
        if (error == kDropped)
            return std::nullopt;
        return failure(Failure::What::Unwritable, path,
                       error == kFillFailed ? fillReason : reasonOf(error));
    }
    if (replaces) {
#ifdef _WIN32
        fs::permissions(temp, old.permissions(), ec);
#endif
        if (how == FileReplacement::RemovingTheOldFirst)
            fs::remove(target, ec); // where it stays, the rename replaces it
    }
    fs::rename(temp, target, ec);
    if (ec) {
        std::string reason = ec.message();
        fs::remove(temp, ec);
        return failure(Failure::What::Unwritable, path, std::move(reason));
    }
    return std::nullopt;
}

// A producer's pieces through a BlockWriter, as FillDescriptor.
FillDescriptor piecesInto(const std::function<void(const ByteSink&)>& produce) {
    return [&produce](int fd) {
        BlockWriter writer(fd);
        produce([&writer](std::string_view piece) { writer.put(piece); });
        return writer.flush();
    };
}

// Writes a file that must not exist yet through `fill` (see writeNewFile).
std::optional<Failure> writeNew(const std::string& path, const FillDescriptor& fill,
                                const std::string& fillReason) {
    const fs::path target = pathFromUtf8(path);
    const fs::path folder = folderOf(target);
    std::string folderReason;
    std::error_code ec;
#ifdef __linux__
    // Most new files go where a folder is: the folder is looked for only when the first try
    // finds none.
    int unnamed = writeUnnamed(folder, folder, target, fill, folderReason);
    if (unnamed == ENOENT || unnamed == ENOTDIR) {
        const fs::path at = writingFolder(folder);
        if (at != folder && fs::is_directory(at, ec)) {
            unnamed = writeUnnamed(at, folder, target, fill, folderReason);
        } else {
            // Something in the way, or the folder came meanwhile.
            fs::create_directories(folder, ec);
            if (ec)
                return failure(Failure::What::NoFolder, path, ec.message());
            unnamed = writeUnnamed(folder, folder, target, fill, folderReason);
        }
    }
    if (unnamed != -1) {
        if (unnamed == 0 || unnamed == kDropped)
            return std::nullopt;
        if (unnamed == kNoFolder)
            return failure(Failure::What::NoFolder, path, folderReason);
        return failedNewFile(path, unnamed, fillReason);
    }
#endif
    const fs::path at = writingFolder(folder);
    if (!fs::is_directory(at, ec)) {
        fs::create_directories(folder, ec);
        if (ec)
            return failure(Failure::What::NoFolder, path, ec.message());
    }
    const fs::path writing = fs::is_directory(at, ec) ? at : folder;
    fs::path temporary;
    errno = 0;
    const int fd = temporaries::createNew(writing, temporary);
    if (fd < 0)
        return failure(Failure::What::FolderRefused, path, reasonOf(errno));
    removeStaleOnce(writing);
    int error = 0;
    try {
        error = fill(fd);
    } catch (...) {
        closeFile(fd);
        fs::remove(temporary, ec);
        throw;
    }
    if (closeFile(fd) != 0 && error == 0)
        error = errno ? errno : EIO;
    if (error == 0)
        error = makeFolder(writing, folder, folderReason);
    if (error == 0)
        error = publish(temporary, target);
    if (error == 0)
        return std::nullopt;
    fs::remove(temporary, ec);
    if (error == kDropped)
        return std::nullopt;
    if (error == kNoFolder)
        return failure(Failure::What::NoFolder, path, folderReason);
    return error == EEXIST || error == kFillFailed
               ? failedNewFile(path, error, fillReason)
               : failure(Failure::What::Unwritable, path, reasonOf(error));
}

// Rewrites an existing regular file where it stands: all bytes in one write from its start,
// then the file cut to their length. Empty when it worked, else the reason.
std::optional<std::string> rewriteInPlace(const fs::path& target, std::string_view bytes) {
    std::error_code ec;
    if (!fs::is_regular_file(target, ec))
        return std::string(kNotRegular);
    errno = 0;
    {
        const Descriptor out{openForWriting(target)};
        if (out.fd < 0)
            return reasonOf(errno);
        if (const int error = writeAll(out.fd, bytes))
            return reasonOf(error);
    }
    fs::resize_file(target, bytes.size(), ec);
    if (ec)
        return ec.message();
    return std::nullopt;
}

} // namespace

std::optional<Failure> readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    return readInto(path, bytes);
}

std::optional<Failure> readWholeFile(const std::string& path, std::string& bytes) {
    return readInto(path, bytes);
}

std::string readFile(const std::string& path) {
    std::string bytes;
    if (auto failed = readWholeFile(path, bytes))
        throw FileError(std::move(*failed));
    return bytes;
}

std::optional<Failure> writeNewFile(const std::string& path, std::string_view bytes) {
    return writeNew(
        path, [bytes](int fd) { return writeAll(fd, bytes); }, std::string());
}

std::optional<Failure> writeNewFileFrom(const std::string& path, const FileFiller& fill) {
    std::string reason;
    return writeNew(
        path, [&](int fd) { return fillThroughStream(fd, fill, reason); }, reason);
}

void writeFile(const std::string& path, std::string_view bytes, FileReplacement how) {
    writeFilePieces(
        path, [bytes](const ByteSink& sink) { sink(bytes); }, how);
}

void writeFilePieces(const std::string& path, const std::function<void(const ByteSink&)>& produce,
                     FileReplacement how) {
    const fs::path target = writtenPath(path);
    if (isSpecialFile(target)) {
        if (auto reason = writeInto(target, produce))
            throw FileError(failure(Failure::What::Unwritable, path, std::move(*reason)));
        return;
    }
    if (auto failed = replaceThroughTemp(path, target, piecesInto(produce), how, std::string()))
        throw FileError(std::move(*failed));
}

void writeFileFrom(const std::string& path, const FileFiller& fill, FileReplacement how) {
    const fs::path target = writtenPath(path);
    std::string reason;
    const FillDescriptor throughStream = [&](int fd) {
        return fillThroughStream(fd, fill, reason);
    };
    if (isSpecialFile(target)) {
        // The filler may seek back, which a pipe or device does not take: the bytes go to an
        // unnamed temporary file first, and into the special file only when kept.
        std::FILE* held = std::tmpfile();
        if (!held)
            throw FileError(failure(Failure::What::Unwritable, path, reasonOf(errno)));
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closing(held, &std::fclose);
#ifdef _WIN32
        const int error = throughStream(_fileno(held));
#else
        const int error = throughStream(fileno(held));
#endif
        if (error == kDropped)
            return;
        if (error != 0)
            throw FileError(failure(Failure::What::Unwritable, path,
                                    error == kFillFailed ? reason : reasonOf(error)));
        std::rewind(held);
        auto copy = [held](const ByteSink& sink) {
            std::vector<char> block(std::size_t{1} << 16);
            while (const std::size_t n = std::fread(block.data(), 1, block.size(), held))
                sink({block.data(), n});
        };
        if (auto why = writeInto(target, copy))
            throw FileError(failure(Failure::What::Unwritable, path, std::move(*why)));
        if (std::ferror(held))
            throw FileError(failure(Failure::What::Unwritable, path, reasonOf(EIO)));
        return;
    }
    if (auto failed = replaceThroughTemp(path, target, throughStream, how, reason))
        throw FileError(std::move(*failed));
}

void rewriteFile(const std::string& path, std::string_view bytes, FileReplacement how) {
    const fs::path target = writtenPath(path);
    if (isSpecialFile(target)) {
        writeFile(path, bytes, how);
        return;
    }
    auto failed = replaceThroughTemp(
        path, target, [bytes](int fd) { return writeAll(fd, bytes); }, how, std::string());
    if (!failed)
        return;
    std::error_code ec;
    if (failed->what != Failure::What::FolderRefused || !fs::is_regular_file(target, ec))
        throw FileError(std::move(*failed));
    if (auto reason = rewriteInPlace(target, bytes))
        throw FileError(failure(Failure::What::Unwritable, path, std::move(*reason)));
}

void overwriteFile(const std::string& path, std::string_view bytes) {
    // Writing over the old bytes spares making, renaming and removing a file at every write.
    if (!rewriteInPlace(writtenPath(path), bytes))
        return;
    rewriteFile(path, bytes, FileReplacement::RemovingTheOldFirst);
}

} // namespace tonalis
