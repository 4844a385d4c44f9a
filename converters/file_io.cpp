#include "file_io.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <sys/mman.h>
#include <sys/stat.h>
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

std::string readAll(std::FILE* f, std::vector<std::uint8_t>& out) {
    out.clear();
    std::size_t have = 0;
    std::size_t capacity = std::size_t{1} << 16;
    // Start at the size of what is left of a file, so that it is read in one step.
    const long here = std::ftell(f);
    if (here >= 0 && std::fseek(f, 0, SEEK_END) == 0) {
        const long end = std::ftell(f);
        if (end > here) {
            capacity = static_cast<std::size_t>(end - here) + 1;
        }
        std::fseek(f, here, SEEK_SET);
    }
    std::clearerr(f);
    for (;;) {
        out.resize(capacity);
        have += std::fread(out.data() + have, 1, capacity - have, f);
        if (have < capacity) {
            break;
        }
        capacity *= 2;
    }
    const bool failed = std::ferror(f) != 0;
    out.resize(have);
    return failed ? lastError() : std::string();
}

// Opens a new file beside `target` that did not exist before.
std::FILE* createTemporary(const fs::path& target, fs::path& temporary) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%016llx.tmp",
                      static_cast<unsigned long long>(random()));
        fs::path name = ".";
        name += target.filename();
        name += suffix;
        temporary = target.parent_path() / name;
        if (std::FILE* f = openFile(temporary, FileMode::CreateNew)) {
            return f;
        }
        if (errno != EEXIST) {
            return nullptr;
        }
    }
    return nullptr;
}

} // namespace

fs::path pathOf(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::FILE* openFile(const fs::path& path, FileMode mode) {
#ifdef _WIN32
    // The wide calls: a narrow name would pass through the ANSI code page and lose letters.
    if (mode == FileMode::Read) {
        return _wfopen(path.c_str(), L"rb");
    }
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
#else
    // "x": fail when the file exists, never open someone else's file.
    return std::fopen(path.c_str(), mode == FileMode::Read ? "rb" : "wbx");
#endif
}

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
    error = readAll(f, in->copy_);
    if (f != stdin) {
        std::fclose(f);
    }
    if (!error.empty()) {
        return nullptr;
    }
    in->data_ = in->copy_.data();
    in->size_ = in->copy_.size();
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
    std::FILE* f = openFile(pathOf(path), FileMode::Read);
    if (!f) {
        error = lastError();
    }
    return f;
}

std::unique_ptr<OutputTarget> OutputTarget::open(const std::string& path, std::string& error,
                                                 Stdout stdoutMode) {
    std::unique_ptr<OutputTarget> t(new OutputTarget());
    if (path == "-") {
        binaryMode(stdout);
        t->direct_ = stdoutMode == Stdout::Direct;
        t->output_ = t->direct_ ? std::make_unique<Output>(stdout) : std::make_unique<Output>();
        return t;
    }
    if (isFolder(path)) {
        error = "it is a folder";
        return nullptr;
    }
    t->target_ = pathOf(path);
    t->file_ = createTemporary(t->target_, t->temporary_);
    if (!t->file_) {
        error = lastError();
        return nullptr;
    }
    t->output_ = std::make_unique<Output>(t->file_);
    return t;
}

std::string OutputTarget::commit() {
    committed_ = true;
    if (!file_) {
        if (direct_) {
            if (!output_->flush()) {
                return output_->error();
            }
        } else {
            const std::string_view bytes = output_->memory();
            if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
                return lastError();
            }
        }
        return std::fflush(stdout) == 0 ? std::string() : lastError();
    }
    std::string error;
    if (!output_->flush()) {
        error = output_->error();
    }
    if (std::fclose(file_) != 0 && error.empty()) {
        error = lastError();
    }
    file_ = nullptr;
    std::error_code ec;
    if (error.empty()) {
        fs::rename(temporary_, target_, ec);
        if (ec) {
            error = ec.message();
        }
    }
    if (!error.empty()) {
        fs::remove(temporary_, ec);
    }
    return error;
}

OutputTarget::~OutputTarget() {
    if (file_) {
        std::fclose(file_);
    }
    if (!committed_ && !temporary_.empty()) {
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
