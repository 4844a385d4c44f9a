#include "file_io.h"

#include "file_position.h"
#include "temporary_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tonalis::conv {
namespace {

namespace fs = std::filesystem;

std::string lastError() {
    return std::strerror(errno);
}

void binaryMode(std::FILE* f) {
#ifdef _WIN32
    _setmode(_fileno(f), _O_BINARY);
#else
    (void)f;
#endif
}

bool isFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(pathOf(path), ec);
}

// Reads what is left of `f` into `out`, `size` bytes. The buffer grows by realloc(): where the
// C library moves a large block by remapping its pages (glibc), a pipe's input of unknown
// length is never held twice while it grows, and the room not yet read into takes no memory.
std::string readAll(std::FILE* f, std::unique_ptr<std::uint8_t[], FreeBytes>& out,
                    std::size_t& size) {
    std::size_t have = 0;
    std::size_t capacity = std::size_t{1} << 16;
    // Start at the size of what is left of a file, so that it is read in one step.
    const std::int64_t here = filePosition(f);
    if (here >= 0 && seekFile(f, 0, SEEK_END)) {
        const std::int64_t end = filePosition(f);
        if (end > here) {
            capacity = static_cast<std::size_t>(end - here) + 1;
        }
        seekFile(f, here);
    }
    std::clearerr(f);
    for (;;) {
        void* grown = std::realloc(out.get(), capacity);
        if (!grown) {
            return "not enough memory";
        }
        (void)out.release();
        out.reset(static_cast<std::uint8_t*>(grown));
        have += std::fread(out.get() + have, 1, capacity - have, f);
        if (have < capacity) {
            break;
        }
        capacity *= 2;
    }
    size = have;
    return std::ferror(f) != 0 ? lastError() : std::string();
}

// The file a chain of links ends at, and its status; `path` itself when it is not a link.
fs::path throughLinks(fs::path path, fs::file_status& status) {
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        status = fs::symlink_status(path, ec);
        if (ec || !fs::is_symlink(status)) {
            break;
        }
        const fs::path to = fs::read_symlink(path, ec);
        if (ec) {
            break;
        }
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    if (fs::is_symlink(status)) { // a chain too long
        std::error_code ec;
        status = fs::status(path, ec);
    }
    return path;
}

// Output collects its writes into large blocks itself: a second buffer would only add
// copies and calls.
void unbuffered(std::FILE* f) {
    std::setvbuf(f, nullptr, _IONBF, 0);
}

fs::path folderOf(const fs::path& file) {
    const fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// A new file in `folder` under a temporary name that did not exist before.
std::FILE* createNamedTemporary(const fs::path& folder, fs::path& temporary) {
    const int fd = temporaries::createNew(folder, temporary);
    if (fd < 0) {
        return nullptr;
    }
#ifdef _WIN32
    std::FILE* f = _fdopen(fd, "wb");
    if (!f) {
        _close(fd);
#else
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
#endif
        std::error_code ec;
        fs::remove(temporary, ec);
    }
    return f;
}

#ifdef __linux__
// A new file in `folder` without a name, or nullptr where the system or the file system does
// not offer one (or its name could not be given later).
std::FILE* createUnnamedTemporary(const fs::path& folder) {
    static const bool canName = access("/proc/self/fd", X_OK) == 0;
    if (!canName) {
        return nullptr;
    }
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        return nullptr;
    }
    temporaries::holdLock(fd);
    return f;
}

// Gives the unnamed file `f` the name `target`, replacing a file of that name (`replace`:
// one is known to be there).
std::string nameUnnamed(std::FILE* f, const fs::path& target, bool replace) {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fileno(f));
    if (!replace) {
        if (linkat(AT_FDCWD, self, AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return {};
        }
        if (errno != EEXIST) {
            return lastError();
        }
    }
    // A link cannot replace a file: link under a temporary name, then rename over it.
    const fs::path folder = folderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path temporary = folder / temporaries::name(temporaries::randomNumber());
        if (linkat(AT_FDCWD, self, AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            return lastError();
        }
        if (std::rename(temporary.c_str(), target.c_str()) != 0) {
            const std::string error = lastError();
            unlink(temporary.c_str());
            return error;
        }
        return {};
    }
    return lastError();
}
#endif

} // namespace

std::unique_ptr<InputBytes> InputBytes::open(const std::string& path, std::string& error) {
    std::FILE* f = openInput(path, error);
    if (!f) {
        return nullptr;
    }
    std::unique_ptr<InputBytes> in(new InputBytes());
#ifndef _WIN32
    struct stat st {};
    if (f != stdin && fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
        flags |= MAP_POPULATE;
#endif
        const auto size = static_cast<std::size_t>(st.st_size);
        void* m = mmap(nullptr, size, PROT_READ, flags, fileno(f), 0);
        if (m != MAP_FAILED) {
            std::fclose(f);
            in->mapping_ = m;
            in->data_ = static_cast<const std::uint8_t*>(m);
            in->size_ = size;
            return in;
        }
    }
#endif
    error = readAll(f, in->copy_, in->size_);
    if (f != stdin) {
        std::fclose(f);
    }
    if (!error.empty()) {
        return nullptr;
    }
    in->data_ = in->copy_.get();
    return in;
}

InputBytes::~InputBytes() {
#ifndef _WIN32
    if (mapping_) {
        munmap(mapping_, size_);
    }
#endif
}

std::FILE* openInput(const std::string& path, std::string& error) {
    if (path == "-") {
        binaryMode(stdin);
        return stdin;
    }
    if (isFolder(path)) {
        error = "it is a folder";
        return nullptr;
    }
    std::FILE* f = openFile(pathOf(path), "rb");
    if (!f) {
        error = lastError();
    }
    return f;
}

fs::path pathOf(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::FILE* openFile(const fs::path& path, const char* mode) {
#ifdef _WIN32
    // The wide calls: a narrow name would pass through the ANSI code page and lose letters.
    const std::string_view m = mode;
    if (m.find('x') != std::string_view::npos) {
        // "x" (fail when the file exists) is not known to every C runtime of Windows.
        const int fd =
            _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd < 0) {
            return nullptr;
        }
        std::FILE* f = _fdopen(fd, "wb");
        if (!f) {
            _close(fd);
        }
        return f;
    }
    return _wfopen(path.c_str(), std::wstring(m.begin(), m.end()).c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

std::unique_ptr<OutputTarget> OutputTarget::open(const std::string& path, std::string& error,
                                                 Stdout stdoutMode) {
    std::unique_ptr<OutputTarget> t(new OutputTarget());
    const auto stream = [&](std::FILE* f) {
        unbuffered(f);
        t->kind_ = Kind::Stream;
        t->file_ = f;
        t->direct_ = stdoutMode == Stdout::Direct;
        if (stdoutMode == Stdout::Held && (t->held_ = std::tmpfile())) {
            unbuffered(t->held_);
            t->output_ = std::make_unique<Output>(t->held_);
        } else {
            t->output_ = t->direct_ ? std::make_unique<Output>(f) : std::make_unique<Output>();
        }
    };
    if (path == "-") {
        binaryMode(stdout);
        stream(stdout);
        return t;
    }
    fs::file_status status;
    t->target_ = throughLinks(pathOf(path), status);
    if (fs::is_directory(status)) {
        error = "it is a folder";
        return nullptr;
    }
    t->replaces_ = fs::is_regular_file(status);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        // A pipe, a device or a terminal: it cannot be replaced, only written to.
        std::FILE* f = openFile(t->target_, "wb");
        if (!f) {
            error = lastError();
            return nullptr;
        }
        stream(f);
        t->ownsStream_ = true;
        return t;
    }
    const fs::path folder = folderOf(t->target_);
    if (!temporaries::clearedByEnvironment(folder)) {
        temporaries::removeStale(folder);
    }
#ifdef __linux__
    t->file_ = createUnnamedTemporary(folder);
    t->kind_ = Kind::Unnamed;
#endif
    if (!t->file_) {
        t->file_ = createNamedTemporary(folder, t->temporary_);
        t->kind_ = Kind::Named;
    }
    if (!t->file_) {
        error = lastError();
        return nullptr;
    }
#ifndef _WIN32
    if (t->replaces_) {
        // The new file takes the place of the old one with its permissions.
        fchmod(fileno(t->file_), static_cast<mode_t>(status.permissions()) & 07777);
    }
#endif
    unbuffered(t->file_);
    t->output_ = std::make_unique<Output>(t->file_);
    return t;
}

bool OutputTarget::canTakeBack() const {
    return kind_ != Kind::Stream || !direct_;
}

std::string OutputTarget::commit() {
    committed_ = true;
    if (kind_ == Kind::Stream) {
        std::string error;
        if (direct_) {
            if (!output_->flush()) {
                error = output_->error();
            }
        } else if (held_) {
            error = copyHeld();
        } else {
            const std::string_view bytes = output_->memory();
            if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
                error = lastError();
            }
        }
        if (std::fflush(file_) != 0 && error.empty()) {
            error = lastError();
        }
        if (ownsStream_) {
            if (std::fclose(file_) != 0 && error.empty()) {
                error = lastError();
            }
            file_ = nullptr;
        }
        return error;
    }
    std::string error;
    if (!output_->flush()) {
        error = output_->error();
    }
    if (std::fflush(file_) != 0 && error.empty()) {
        error = lastError();
    }
#ifdef __linux__
    if (kind_ == Kind::Unnamed && error.empty()) {
        error = nameUnnamed(file_, target_, replaces_);
    }
#endif
    if (std::fclose(file_) != 0 && error.empty()) {
        error = lastError();
    }
    file_ = nullptr;
    std::error_code ec;
    if (kind_ == Kind::Named) {
        if (error.empty()) {
            fs::rename(temporary_, target_, ec);
            if (ec) {
                error = ec.message();
            }
        }
        if (!error.empty()) {
            fs::remove(temporary_, ec);
        }
    }
    return error;
}

std::string OutputTarget::copyHeld() {
    if (!output_->flush()) {
        return "temporary file: " + output_->error();
    }
    if (std::fflush(held_) != 0 || std::fseek(held_, 0, SEEK_SET) != 0) {
        return "temporary file: " + lastError();
    }
    std::vector<char> block(std::size_t{1} << 16);
    while (const std::size_t n = std::fread(block.data(), 1, block.size(), held_)) {
        if (std::fwrite(block.data(), 1, n, file_) != n) {
            return lastError();
        }
    }
    return std::ferror(held_) ? "temporary file: " + lastError() : std::string();
}

OutputTarget::~OutputTarget() {
    if (held_) {
        std::fclose(held_);
    }
    if (file_ && (kind_ != Kind::Stream || ownsStream_)) {
        std::fclose(file_);
    }
    if (!committed_ && kind_ == Kind::Named) {
        std::error_code ec;
        fs::remove(temporary_, ec);
    }
}

bool sameFile(const std::string& a, const std::string& b) {
    if (a == "-" || b == "-") {
        return false;
    }
    std::error_code ec;
    return fs::equivalent(pathOf(a), pathOf(b), ec) && !ec;
}

} // namespace tonalis::conv
