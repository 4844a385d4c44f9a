#pragma once
// Progress of a run on standard error: on a terminal one line that is rewritten in place
// (files done / total, files per second, time left); elsewhere a plain line about once a
// second and one at the end.

#include <chrono>
#include <cstdio>
#include <string>

namespace tonalis::cli {

class Progress {
public:
    Progress(std::size_t total, std::FILE* stream, bool terminal);
    void update(std::size_t done);
    // Ends the line on a terminal.
    void finish();

    // "523/1000 files, 412.0 files/s, about 1 s left"
    static std::string text(std::size_t done, std::size_t total, double seconds);

private:
    using Clock = std::chrono::steady_clock;
    std::size_t total_;
    std::FILE* stream_;
    bool terminal_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastLine_ = start_;
    std::size_t lastDone_ = static_cast<std::size_t>(-1);
    std::size_t width_ = 0;
};

} // namespace tonalis::cli
