#pragma once
// Helpers for the converter tests: byte builders for small MIDI files, a temporary folder,
// and running a program with its streams captured.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace convtest {

using Bytes = std::vector<std::uint8_t>;

Bytes operator+(Bytes a, const Bytes& b);
Bytes text(std::string_view s);

// "MThd" 6 format tracks division.
Bytes mthd(int format, int tracks, int division);
// A chunk with its big-endian length.
Bytes chunk(std::string_view id, const Bytes& body);
Bytes mtrk(const Bytes& body);

// A folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
    // The names of the files in the folder, sorted.
    std::vector<std::string> names() const;

private:
    std::filesystem::path path_;
};

Bytes readBytes(const std::filesystem::path& p);
std::string readText(const std::filesystem::path& p);
void writeBytes(const std::filesystem::path& p, const Bytes& b);
void writeText(const std::filesystem::path& p, std::string_view s);

struct RunResult {
    int status = -1; // the exit status; 128 + signal when killed by one
    std::string out;
    std::string err;
};

// Runs `program` with `args` in the folder `cwd`, standard input from `input`.
RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::filesystem::path& cwd, std::string_view input = {});

// A path from a UTF-8 text with the platform's separators, and the UTF-8 text of a path.
std::filesystem::path pathOf(std::string_view utf8);
std::string utf8(const std::filesystem::path& p);

// The Python interpreter that reads MIDI files with mido; empty where none can be started.
std::string python();

std::string midicsv();
std::string csvmidi();
std::filesystem::path fixture(std::string_view name);

} // namespace convtest
