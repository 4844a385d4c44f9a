#pragma once
// A buffered byte output: to a file, through one buffer that is reused, or to memory.
// Writers ask for room, write through the pointer they get and move the end on.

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
    // starts small and grows with what is written, up to a limit.
    explicit Output(std::FILE* file);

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
    // True when patch() can reach every byte written: in memory, or a file that can seek.
    bool canPatch() const { return seekable_; }
    // Overwrites n bytes written before at `offset`.
    void patch(std::uint64_t offset, const void* data, std::size_t n);
    // Sends the buffer to the file; false after any write error.
    bool flush();
    // The bytes collected in memory.
    std::string_view memory() const { return {begin_, static_cast<std::size_t>(pos_ - begin_)}; }
    // Forgets what is in memory, keeping the buffer.
    void clear() { pos_ = begin_; }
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
    bool seekable_ = true;
    std::string error_;
};

} // namespace tonalis::conv
