#include "output.h"

#include "file_position.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tonalis::conv {
namespace {
// A file's buffer starts at kFileStart and is reused; once kGrowAfter times its size has
// been written, it doubles, up to kFileBuffer. A small output touches little fresh memory, a
// large one is written in blocks that still fit a core's own cache (larger ones measured
// slower: the kernel's copy out of the buffer then misses the cache).
constexpr std::size_t kFileStart = std::size_t{1} << 14;
constexpr std::size_t kFileBuffer = std::size_t{1} << 18;
constexpr std::size_t kMemoryStart = std::size_t{1} << 12;
// A typical file (100 to 200 KB) stays in the first buffer: a fresh page costs more than the
// few more writes.
constexpr std::size_t kGrowAfter = 16;
} // namespace

Output::Output() {
    grow(kMemoryStart);
}

Output::Output(Discard) : discard_(true) {
    grow(kFileStart);
}

namespace {
bool canSeek(std::FILE* file) {
#ifdef _WIN32
    return _lseeki64(_fileno(file), 0, SEEK_CUR) >= 0;
#else
    return lseek(fileno(file), 0, SEEK_CUR) >= 0;
#endif
}
} // namespace

Output::Output(std::FILE* file) : file_(file), seekable_(canSeek(file)) {
    if (seekable_) {
        start_ = filePosition(file);
        seekable_ = start_ >= 0;
    }
    grow(kFileStart);
}

void Output::grow(std::size_t n) {
    const std::size_t used = static_cast<std::size_t>(pos_ - begin_);
    std::size_t capacity = static_cast<std::size_t>(end_ - begin_);
    capacity = capacity == 0 ? n : capacity;
    while (capacity - used < n) {
        capacity *= 2;
    }
    // Not zero-filled (plain new[]: make_unique_for_overwrite is missing from older macOS SDKs).
    std::unique_ptr<char[]> bigger(new char[capacity]);
    if (used > 0) {
        std::memcpy(bigger.get(), begin_, used);
    }
    buffer_ = std::move(bigger);
    begin_ = buffer_.get();
    pos_ = begin_ + used;
    end_ = begin_ + capacity;
}

void Output::makeRoom(std::size_t n) {
    if ((file_ || discard_) && pos_ != begin_) {
        flush();
        const auto capacity = static_cast<std::size_t>(end_ - begin_);
        if (capacity < kFileBuffer && flushed_ >= kGrowAfter * capacity) {
            // Empty now: a bigger buffer needs no copy.
            buffer_.reset();
            begin_ = pos_ = end_ = nullptr;
            grow(std::max(n, 2 * capacity));
            return;
        }
        if (static_cast<std::size_t>(end_ - pos_) >= n) {
            return;
        }
    }
    grow(n);
}

void Output::write(const void* data, std::size_t n) {
    char* p = room(n);
    std::memcpy(p, data, n);
    advance(p + n);
}

bool Output::flush() {
    if (!file_ && !discard_) {
        return error_.empty();
    }
    const auto n = static_cast<std::size_t>(pos_ - begin_);
    if (n > 0 && file_ && error_.empty() && std::fwrite(begin_, 1, n, file_) != n) {
        error_ = std::strerror(errno);
    }
    flushed_ += n;
    pos_ = begin_;
    return error_.empty();
}

void Output::patch(std::uint64_t offset, const void* data, std::size_t n) {
    if (offset >= flushed_) {
        std::memcpy(begin_ + (offset - flushed_), data, n);
        return;
    }
    flush();
    if (!file_) { // discarded already
        return;
    }
    const auto at = [this](std::uint64_t offset) {
        return seekFile(file_, start_ + static_cast<std::int64_t>(offset));
    };
    if (error_.empty() && (!at(offset) || std::fwrite(data, 1, n, file_) != n || !at(flushed_))) {
        error_ = std::strerror(errno);
    }
}

} // namespace tonalis::conv
