#pragma once
// Input and output of the converter programs. "-" names standard input or output.

#include "output.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tonalis::conv {

// Frees a block of std::malloc() or std::realloc().
struct FreeBytes {
    void operator()(std::uint8_t* p) const { std::free(p); }
};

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

    std::unique_ptr<std::uint8_t[], FreeBytes> copy_;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    void* mapping_ = nullptr;
};

// The path of a UTF-8 file name (the command line's names are UTF-8 on every system).
std::filesystem::path pathOf(const std::string& utf8);

// Opens the file `path` with an fopen() mode: every file the programs open by name goes
// through here.
std::FILE* openFile(const std::filesystem::path& path, const char* mode);

// Opens a file for reading (standard input for "-"), or returns nullptr and sets `error`.
std::FILE* openInput(const std::string& path, std::string& error);

// Where a program's output goes.
//  - A regular file, or a name that does not exist yet: a new temporary file in the same
//    folder (with the permissions of the file it replaces), given the name by commit(), so
//    that the name either keeps what it had or holds the whole output. Where the system offers it,
//    the temporary file has no name until commit() (it vanishes when the process dies); otherwise
//    it has a short hidden name of the pattern of temporary_files.h. Files of that pattern left by
//    a process that died are removed when a later output goes into the same folder (unless the
//    environment says they are gone already).
//  - A link: the same, for the file it names (the link stays).
//  - Any other existing file (a named pipe, a device, a terminal): written directly.
//  - "-": memory (Held: a temporary file), written to standard output by commit().
// Without commit() nothing is left.
class OutputTarget {
public:
    // For "-" and for a file that is written directly, Buffered keeps the output in memory
    // until commit(); Held keeps it in a temporary file without a name instead (for a large
    // output: in memory when no such file can be made), copied out by commit(); Direct writes
    // it as it comes, for a caller that has made sure it will commit.
    enum class Stdout : std::uint8_t { Buffered, Held, Direct };
    // Returns nullptr and sets `error` when the temporary file cannot be made.
    static std::unique_ptr<OutputTarget> open(const std::string& path, std::string& error,
                                              Stdout stdoutMode = Stdout::Buffered);
    ~OutputTarget();
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;

    Output& output() { return *output_; }
    // False when what is written goes out at once and cannot be taken back.
    bool canTakeBack() const;
    // Returns an empty text, or why the output could not be written.
    std::string commit();

private:
    enum class Kind : std::uint8_t { Stream, Unnamed, Named };

    OutputTarget() = default;
    // Copies the held output to the stream; returns why that failed, or an empty text.
    std::string copyHeld();

    std::filesystem::path target_;
    std::filesystem::path temporary_; // Kind::Named
    std::FILE* file_ = nullptr;       // the temporary file, or the stream
    std::FILE* held_ = nullptr;       // a stream's output until commit() (Stdout::Held)
    std::unique_ptr<Output> output_;
    Kind kind_ = Kind::Stream;
    bool direct_ = false;     // a stream written as it comes
    bool ownsStream_ = false; // a stream opened here (not standard output)
    bool replaces_ = false;   // the target is a file that exists
    bool committed_ = false;
};

// True when both name the same existing file.
bool sameFile(const std::string& a, const std::string& b);

} // namespace tonalis::conv
