#pragma once
// A buffered byte output: to a file, through one buffer that is reused, to memory, or to
// nowhere (only counted). Writers ask for room, write through the pointer they get and move
// the end on.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace tonalis::conv {

class Output {
public:
    // Collects everything in memory.
    Output();
    // Writes to `file` whenever the buffer is full (the file stays the caller's). The buffer
    // starts small and grows with what is written, up to a limit. Offsets count from where
    // the file stood when the Output was made.
    explicit Output(std::FILE* file);
    // Counts what is written and throws it away, through a buffer like a file's: for a run
    // that wants only what the writer found, not its bytes.
    struct Discard {};
    explicit Output(Discard);

    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Room for at least n more bytes at the returned pointer; advance() with the new end.
    char* room(std::size_t n) {
        if (static_cast<std::size_t>(end_ - pos_) < n) {
            makeRoom(n);
        }
        return pos_;
    }
    void advance(char* newEnd) { pos_ = newEnd; }
    void write(const void* data, std::size_t n);
    void write(std::string_view s) { write(s.data(), s.size()); }

    std::uint64_t size() const { return flushed_ + static_cast<std::uint64_t>(pos_ - begin_); }
    // True when patch() can reach every byte written: in memory, or a file that can seek (a
    // discarding output takes every patch too).
    bool canPatch() const { return seekable_; }
    // Overwrites n bytes written before at `offset` (a discarding output forgets those that
    // are gone already).
    void patch(std::uint64_t offset, const void* data, std::size_t n);
    // Sends the buffer to the file; false after any write error.
    bool flush();
    // The bytes collected in memory.
    std::string_view memory() const { return {begin_, static_cast<std::size_t>(pos_ - begin_)}; }
    // Forgets what is in memory, keeping the buffer; a discarding output starts counting anew.
    void clear() {
        pos_ = begin_;
        if (!file_) {
            flushed_ = 0;
        }
    }
    // The reason of the first write error, or empty.
    const std::string& error() const { return error_; }

private:
    void makeRoom(std::size_t n);
    void grow(std::size_t n);

    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    char* begin_ = nullptr;
    char* pos_ = nullptr;
    char* end_ = nullptr;
    std::uint64_t flushed_ = 0;
    std::int64_t start_ = 0; // the file's position when the Output was made
    bool seekable_ = true;
    bool discard_ = false;
    std::string error_;
};

} // namespace tonalis::conv
