#pragma once
// Input and output of the converter programs. "-" names standard input or output.

#include "output.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tonalis::conv {

// The bytes of a whole input: a read-only mapping of a file where the system offers one
// (reading a large file into fresh memory costs more), else a copy in memory.
class InputBytes {
public:
    // Returns nullptr and sets `error` when the input cannot be read.
    static std::unique_ptr<InputBytes> open(const std::string& path, std::string& error);
    ~InputBytes();
    InputBytes(const InputBytes&) = delete;
    InputBytes& operator=(const InputBytes&) = delete;

    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

private:
    InputBytes() = default;

    std::vector<std::uint8_t> copy_;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    void* mapping_ = nullptr;
};

// The path of a UTF-8 file name (the command line's names are UTF-8 on every system).
std::filesystem::path pathOf(const std::string& utf8);

// Opens a file by its path: to read, or to create a new one for writing (failing when the name
// is taken). Returns nullptr with errno set when it cannot.
enum class FileMode : std::uint8_t { Read, CreateNew };
std::FILE* openFile(const std::filesystem::path& path, FileMode mode);

// Opens a file for reading (standard input for "-"), or returns nullptr and sets `error`.
std::FILE* openInput(const std::string& path, std::string& error);

// Where a program's output goes. For a path: a new temporary file beside it, renamed over it
// by commit(), so that the path is either left as it was or holds the whole output. For
// "-": memory, written to standard output by commit(). Without commit() nothing is left.
class OutputTarget {
public:
    // For "-", Buffered keeps the output in memory until commit(); Direct writes it to
    // standard output as it comes, for a caller that has made sure it will commit.
    enum class Stdout : std::uint8_t { Buffered, Direct };
    // Returns nullptr and sets `error` when the temporary file cannot be made.
    static std::unique_ptr<OutputTarget> open(const std::string& path, std::string& error,
                                              Stdout stdoutMode = Stdout::Buffered);
    ~OutputTarget();
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;

    Output& output() { return *output_; }
    // Returns an empty text, or why the output could not be written.
    std::string commit();

private:
    OutputTarget() = default;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::FILE* file_ = nullptr;
    std::unique_ptr<Output> output_;
    bool direct_ = false;
    bool committed_ = false;
};

// True when both name the same existing file.
bool sameFile(const std::string& a, const std::string& b);

} // namespace tonalis::conv
