#include "file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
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

std::string readAll(std::FILE* f, std::vector<std::uint8_t>& out) {
    out.clear();
    std::size_t have = 0;
    std::size_t capacity = 1 << 16;
    // Start at the file's size when it has one, so a file is read in one step.
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        if (size > 0) {
            capacity = static_cast<std::size_t>(size) + 1;
        }
        std::rewind(f);
    }
    clearerr(f);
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

// Opens a new file beside `target` that no other file had before.
std::FILE* createTemporary(const fs::path& target, fs::path& tmp) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const fs::path folder = target.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%016llx.tmp",
                      static_cast<unsigned long long>(random()));
        tmp = folder / ("." + target.filename().string() + suffix);
        // "x": fail when the file exists, never open someone else's file.
        if (std::FILE* f = std::fopen(tmp.string().c_str(), "wbx")) {
            return f;
        }
        if (errno != EEXIST) {
            return nullptr;
        }
    }
    return nullptr;
}

} // namespace

std::string readInput(const std::string& path, std::vector<std::uint8_t>& out) {
    if (path == "-") {
        binaryMode(stdin);
        return readAll(stdin, out);
    }
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        return "it is a folder";
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        return lastError();
    }
    std::string error = readAll(f, out);
    std::fclose(f);
    return error;
}

std::string writeOutput(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (path == "-") {
        binaryMode(stdout);
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
            std::fflush(stdout) != 0) {
            return lastError();
        }
        return {};
    }
    const fs::path target(path);
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
        return "it is a folder";
    }
    fs::path tmp;
    std::FILE* f = createTemporary(target, tmp);
    if (!f) {
        return lastError();
    }
    std::string error;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fflush(f) != 0) {
        error = lastError();
    }
    if (std::fclose(f) != 0 && error.empty()) {
        error = lastError();
    }
    if (error.empty()) {
        fs::rename(tmp, target, ec);
        if (ec) {
            error = ec.message();
        }
    }
    if (!error.empty()) {
        fs::remove(tmp, ec);
    }
    return error;
}

bool sameFile(const std::string& a, const std::string& b) {
    if (a == "-" || b == "-") {
        return false;
    }
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

} // namespace tonalis::conv
