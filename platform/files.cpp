/*
 * Answers questions about files and folders named by UTF-8 paths, and lists MIDI files through
 * walkFolder. The standard library's status calls are given an error code, so their failures end
 * as an ordinary answer such as false or none instead of an exception. Identity, stamp and
 * letter-case checks have separate Windows and POSIX forms: Windows works from resolved paths and
 * library times, POSIX from the device, inode and time fields of stat and lstat.
 */
#include "files.h"

#include "errors.h"
#include "folder_walk.h"
#include "paths.h"
#include "temporary_files.h"
#include "text.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace tonalis {

namespace {

fs::path toPath(const std::string& utf8) {
    return pathFromUtf8(utf8);
}

std::string fromPath(const fs::path& p) {
    return pathText(p);
}

} // namespace

fs::path pathFromUtf8(const std::string& utf8) {
    // char8_t marks the bytes as UTF-8; as plain char, Windows would read them in its narrow code
    // page. The text ends at its first null character.
    return fs::path(reinterpret_cast<const char8_t*>(utf8.c_str()));
}

std::string pathText(const fs::path& p) {
    const auto s = p.u8string();
    return std::string(s.begin(), s.end());
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    // An empty path gets the default status, which counts as not existing. Pipes and devices pass
    // the test; regularFileExists refuses them.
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
    // std::hash promises equal results only within one run of the program, so this value must not
    // be stored for a later one.
    return FileIdentity{std::hash<std::string>{}(toUpper(fromPath(canonical))), 0};
#else
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    // An inode number is unique only within its device, so both are needed. Hard links to one file
    // give the same pair.
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
#endif
}

bool entryExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(fs::symlink_status(toPath(path), ec));
}

std::optional<EntryFacts> entryFacts(const std::string& path) {
    EntryFacts facts;
#ifdef _WIN32
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(toPath(path), ec);
    if (path.empty() || !fs::exists(status))
        return std::nullopt;
    facts.link = fs::is_symlink(status);
    if (!facts.link)
        facts.identity = fileIdentity(path);
#else
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    facts.link = S_ISLNK(st.st_mode);
    facts.onlyName = S_ISREG(st.st_mode) && st.st_nlink == 1;
    // For a link, lstat describes the link and not its target, so no identity is given.
    if (!facts.link)
        facts.identity = FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                                      static_cast<std::uint64_t>(st.st_ino)};
#endif
    return facts;
}

#ifndef _WIN32
namespace {

// The name with the letter case of its ASCII letters swapped; empty when it has none.
std::string otherCase(const std::string& name) {
    std::string out = name;
    bool any = false;
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            // Upper and lower case ASCII letters lie 32 apart. The bytes of other UTF-8 characters
            // match neither range and stay unchanged.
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
    // Finding both spellings is not enough: a case-sensitive folder can hold "a.mid" and "A.mid"
    // as two files, which differ in inode.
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
    // The first name with an ASCII letter decides; names such as "123" are passed over. If the
    // folder cannot be listed, the loop ends and the probe decides.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = fromPath(it->path().filename());
        const std::string other = otherCase(name);
        if (!other.empty())
            return sameEntry(dir, name, other);
    }
    // Nothing to look up: a probe file of our own, removed at once.
    fs::path probe;
    const int fd = temporaries::createNew(dir, probe);
    if (fd < 0)
        return true;
    ::close(fd);
    // Only the probe's name is needed, so its descriptor is closed already, but the file must stay
    // until sameEntry has looked it up.
    const std::string name = fromPath(probe.filename());
    const bool folds = sameEntry(dir, name, otherCase(name));
    ::unlink(probe.c_str());
    return folds;
#endif
}

bool deleteFile(const std::string& path) {
    std::error_code ec;
    // The result is also false when nothing stood at the path.
    return fs::remove(toPath(path), ec);
}

std::string currentDirectory() {
    std::error_code ec;
    // On failure current_path returns an empty path, so the text is empty.
    return fromPath(fs::current_path(ec));
}

std::vector<std::string> listMidiFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::path& name : walkFolder(toPath(folder), {}).files)
        names.push_back(fromPath(name));
    return names;
}

FileStamp FileStamp::of(const std::string& path) {
    FileStamp s;
#ifdef _WIN32
    std::error_code ec;
    const fs::path p = toPath(path);
    s.exists = fs::is_regular_file(p, ec);
    if (s.exists) {
        // The whole time goes into nanoseconds, in the file clock's own ticks, and seconds stays
        // 0. Stamps are therefore good only for comparing with each other.
        s.nanoseconds = fs::last_write_time(p, ec).time_since_epoch().count();
        s.size = fs::file_size(p, ec);
    }
#else
    struct stat st {};
    s.exists = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // Without a regular file the other fields keep their zeros, so two stamps of a missing file
    // compare equal.
    if (s.exists) {
        s.seconds = st.st_mtim.tv_sec;
        s.nanoseconds = st.st_mtim.tv_nsec;
        s.size = static_cast<std::uintmax_t>(st.st_size);
    }
#endif
    return s;
}

std::vector<std::string> listMidiFilesRecursive(const std::string& folder) {
    FolderWalkOptions options;
    options.recursive = true;
    const fs::path top = toPath(folder);
    std::vector<std::string> paths;
    for (const fs::path& file : walkFolder(top, options).files)
        paths.push_back(fromPath(top / file));
    return paths;
}

} // namespace tonalis
