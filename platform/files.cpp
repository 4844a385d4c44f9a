#include "files.h"

#include "errors.h"
#include "paths.h"
#include "text.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace tonalis {

namespace {

fs::path toPath(const std::string& utf8) {
    return fs::path(reinterpret_cast<const char8_t*>(utf8.c_str()));
}

std::string fromPath(const fs::path& p) {
    const auto s = p.u8string();
    return std::string(s.begin(), s.end());
}

// A name in the folder of `target` that no entry holds yet.
fs::path freshTempBeside(const fs::path& target) {
    static std::mt19937_64 random(std::random_device{}());
    const char* hex = "0123456789abcdef";
    for (;;) {
        std::string tag;
        for (auto bits = random(); tag.size() < 12; bits >>= 4)
            tag += hex[bits & 0xF];
        fs::path candidate = target;
        candidate += "." + tag + ".tmp";
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(candidate, ec)))
            return candidate;
    }
}

void listInto(const fs::path& folder, std::vector<std::string>& out) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& entry = *it;
        std::error_code ignored;
        // Folders reached through a link are not entered, so a link loop cannot recurse.
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
            listInto(entry.path(), out);
        } else if (entry.is_directory(ignored)) {
            continue;
        } else if (entry.is_regular_file(ignored) &&
                   isMidiName(fromPath(entry.path().filename()))) {
            out.push_back(fromPath(entry.path()));
        }
    }
}

} // namespace

bool fileExists(const std::string& path) {
    std::error_code ec;
    const auto status = path.empty() ? fs::file_status{} : fs::status(toPath(path), ec);
    return fs::exists(status) && !fs::is_directory(status);
}

bool folderExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(toPath(path), ec);
}

bool regularFileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(toPath(path), ec);
}

std::optional<FileIdentity> fileIdentity(const std::string& path) {
#ifdef _WIN32
    std::error_code ec;
    const fs::path canonical = fs::canonical(toPath(path), ec);
    if (ec)
        return std::nullopt;
    return FileIdentity{std::hash<std::string>{}(toUpper(fromPath(canonical))), 0};
#else
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
#endif
}

bool entryExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(fs::symlink_status(toPath(path), ec));
}

#ifndef _WIN32
namespace {

// The name with the letter case of its ASCII letters swapped; empty when it has none.
std::string otherCase(const std::string& name) {
    std::string out = name;
    bool any = false;
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
            any = true;
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
            any = true;
        }
    }
    return any ? out : std::string();
}

// Whether `other` names the same entry as `name` in the same folder (links not followed, so a
// dangling one counts too).
bool sameEntry(const fs::path& folder, const std::string& name, const std::string& other) {
    struct stat a {};
    struct stat b {};
    return ::lstat((folder / toPath(name)).c_str(), &a) == 0 &&
           ::lstat((folder / toPath(other)).c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

} // namespace
#endif

bool foldsLetterCase(const std::string& folder) {
#ifdef _WIN32
    (void)folder;
    return true;
#else
    const fs::path dir = toPath(folder);
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = fromPath(it->path().filename());
        const std::string other = otherCase(name);
        if (!other.empty())
            return sameEntry(dir, name, other);
    }
    // Nothing to look up: a probe file of our own, removed at once.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string name = fromPath(freshTempBeside(dir / ".tonalis-case").filename());
        const fs::path probe = dir / toPath(name);
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return true;
        }
        ::close(fd);
        const bool folds = sameEntry(dir, name, otherCase(name));
        ::unlink(probe.c_str());
        return folds;
    }
    return true;
#endif
}

bool deleteFile(const std::string& path) {
    std::error_code ec;
    return fs::remove(toPath(path), ec);
}

std::string currentDirectory() {
    std::error_code ec;
    return fromPath(fs::current_path(ec));
}

std::vector<std::string> listMidiFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(toPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ignored;
        if (!it->is_regular_file(ignored))
            continue;
        const std::string name = fromPath(it->path().filename());
        if (isMidiName(name))
            names.push_back(name);
    }
    return names;
}

std::vector<std::string> listMidiFilesRecursive(const std::string& folder) {
    std::vector<std::string> paths;
    listInto(toPath(folder), paths);
    return paths;
}

namespace {

// The system's reason for the last failed call; errno is cleared before each call, so a
// reason left over from an earlier call never shows.
std::string lastReason() {
    return std::strerror(errno ? errno : EIO);
}

constexpr const char* kNotRegular = "Not a regular file";

} // namespace

std::string readFile(const std::string& path) {
    // Only a regular file is read. Anything else is refused before it is opened: a pipe or a
    // terminal would block the program, and a device may never end.
    std::error_code ec;
    const auto status = fs::status(toPath(path), ec);
    if (fs::is_directory(status))
        throw FileError(path, std::strerror(EISDIR));
    if (fs::exists(status) && !fs::is_regular_file(status))
        throw FileError(path, kNotRegular);
#ifdef _WIN32
    errno = 0;
    std::ifstream in(toPath(path), std::ios::binary);
    if (!in)
        throw FileError(path, lastReason());
    errno = 0;
    // One read of the size the file has; a file that reports no size is read to its end.
    std::string bytes;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0 && in) {
        bytes.resize(static_cast<std::size_t>(size));
        in.read(bytes.data(), size);
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        if (in.gcount() == size)
            in.peek(); // a file that grew meanwhile is read to its end below
    }
    if (!in.eof() && !in.bad()) {
        in.clear();
        bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (in.bad())
        throw FileError(path, lastReason());
    return bytes;
#else
    // Opened without waiting, in case the path was swapped for a pipe since the test above.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw FileError(path, std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw FileError(path, std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        throw FileError(path, S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : kNotRegular);
    // Reads of the size the file has, straight into the text; a file that grew meanwhile is
    // read to its end.
    std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n > 0) {
            filled += static_cast<std::size_t>(n);
        } else if (n == 0) {
            bytes.resize(filled);
            return bytes;
        } else if (errno != EINTR) {
            throw FileError(path, std::strerror(errno));
        }
    }
#endif
}

namespace {

// A failed replacement: the reason, and whether it failed because no new file could be made
// beside the target (the folder takes none) while nothing was written.
struct ReplaceFailure {
    std::string reason;
    bool folderRefused = false;
};

// The path that is written: a link is written through to the file it names.
fs::path writtenPath(const std::string& path) {
    std::error_code ec;
    fs::path target = toPath(path);
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    return target;
}

// The bytes go to a fresh file beside the target, which then replaces the target in one step:
// a failed write leaves the old file as it was and never a cut-short one.
std::optional<ReplaceFailure>
replaceThroughTemp(const fs::path& target, const std::function<void(const ByteSink&)>& produce,
                   FileReplacement how) {
    std::error_code ec;
    const fs::path temp = freshTempBeside(target);
    errno = 0;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return ReplaceFailure{lastReason(), errno == EACCES || errno == EPERM};
        errno = 0;
        produce([&out](std::string_view piece) {
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        });
        out.close();
        if (!out) {
            const std::string reason = lastReason();
            fs::remove(temp, ec);
            return ReplaceFailure{reason, false};
        }
    }
    // A replaced file keeps its permissions.
    const auto old = fs::status(target, ec);
    if (!ec && fs::is_regular_file(old)) {
        fs::permissions(temp, old.permissions(), ec);
        if (how == FileReplacement::RemovingTheOldFirst)
            fs::remove(target, ec); // where it stays, the rename replaces it
    }
    fs::rename(temp, target, ec);
    if (ec) {
        const std::string reason = ec.message();
        fs::remove(temp, ec);
        return ReplaceFailure{reason, false};
    }
    return std::nullopt;
}

// Rewrites an existing regular file where it stands: all bytes in one write from its start,
// then the file cut to their length. Empty when it worked, else the reason.
std::optional<std::string> rewriteInPlace(const fs::path& target, std::string_view bytes) {
    std::error_code ec;
    if (!fs::is_regular_file(target, ec))
        return std::string(kNotRegular);
    errno = 0;
    {
        std::fstream out(target, std::ios::binary | std::ios::in | std::ios::out);
        if (!out)
            return lastReason();
        errno = 0;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out)
            return lastReason();
    }
    fs::resize_file(target, bytes.size(), ec);
    if (ec)
        return ec.message();
    return std::nullopt;
}

} // namespace

void writeFile(const std::string& path, std::string_view bytes, FileReplacement how) {
    writeFilePieces(
        path, [bytes](const ByteSink& sink) { sink(bytes); }, how);
}

void writeFilePieces(const std::string& path, const std::function<void(const ByteSink&)>& produce,
                     FileReplacement how) {
    if (const auto failure = replaceThroughTemp(writtenPath(path), produce, how))
        throw FileError(path, failure->reason);
}

void rewriteFile(const std::string& path, std::string_view bytes, FileReplacement how) {
    const fs::path target = writtenPath(path);
    const auto failure = replaceThroughTemp(
        target, [bytes](const ByteSink& sink) { sink(bytes); }, how);
    if (!failure)
        return;
    std::error_code ec;
    if (!failure->folderRefused || !fs::is_regular_file(target, ec))
        throw FileError(path, failure->reason);
    if (const auto reason = rewriteInPlace(target, bytes))
        throw FileError(path, *reason);
}

} // namespace tonalis
