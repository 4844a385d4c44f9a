#include "files.h"

#include "errors.h"
#include "text.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#ifndef _WIN32
#include <sys/stat.h>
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

bool isMidiName(const std::string& name) {
    return name.size() >= 4 && toUpper(name.substr(name.size() - 4)) == ".MID";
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
        } else if (isMidiName(fromPath(entry.path().filename()))) {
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
        if (it->is_directory(ignored))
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

} // namespace

std::string readFile(const std::string& path) {
    std::error_code ec;
    // A folder opens for reading on some systems; it is no file to read.
    if (fs::is_directory(toPath(path), ec))
        throw FileError(path, std::strerror(EISDIR));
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
}

void writeFile(const std::string& path, std::string_view bytes) {
    writeFilePieces(path, [bytes](const ByteSink& sink) { sink(bytes); });
}

void writeFilePieces(const std::string& path, const std::function<void(const ByteSink&)>& produce) {
    // The bytes go to a fresh file beside the target, which then replaces the target in one
    // step: a failed write leaves the old file as it was and never a cut-short one.
    std::error_code ec;
    fs::path target = toPath(path);
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec)
            target = resolved; // write through a link to the file it names
    }
    const fs::path temp = freshTempBeside(target);
    errno = 0;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            throw FileError(path, lastReason());
        errno = 0;
        produce([&out](std::string_view piece) {
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        });
        out.close();
        if (!out) {
            const std::string reason = lastReason();
            fs::remove(temp, ec);
            throw FileError(path, reason);
        }
    }
    // A replaced file keeps its permissions.
    const auto old = fs::status(target, ec);
    if (!ec && fs::is_regular_file(old))
        fs::permissions(temp, old.permissions(), ec);
    fs::rename(temp, target, ec);
    if (ec) {
        const std::string reason = ec.message();
        fs::remove(temp, ec);
        throw FileError(path, reason);
    }
}

} // namespace tonalis
