/*
 * Turns a count of finished files into a progress line and limits how often it is printed.
 * update() drops a repeated count and, off a terminal, a line that comes too soon; otherwise
 * text() builds the line and it is flushed at once. finish() belongs after the last update().
 */
#include "progress.h"

namespace tonalis::cli {

Progress::Progress(std::size_t total, std::FILE* stream, bool terminal)
    : total_(total), stream_(stream), terminal_(terminal) {}

std::string Progress::text(std::size_t done, std::size_t total, double seconds) {
    char line[160];
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    if (done >= total || rate <= 0) {
        std::snprintf(line, sizeof line, "%zu/%zu files, %.1f files/s", done, total, rate);
    } else {
        // The 0.5 rounds to the nearest second: 100 of 400 files in 8 s make 12.5 files/s, so 24 s
        // remain, shown as 0:24.
        const auto left = static_cast<long long>(static_cast<double>(total - done) / rate + 0.5);
        std::snprintf(line, sizeof line, "%zu/%zu files, %.1f files/s, about %lld:%02lld left",
                      done, total, rate, left / 60, left % 60);
    }
    return line;
}

void Progress::update(std::size_t done) {
    const auto now = Clock::now();
    if (done == lastDone_)
        return;
    if (!terminal_ && done < total_ && now - lastLine_ < std::chrono::seconds(1))
        return;
    lastDone_ = done;
    lastLine_ = now;
    const std::string line =
        text(done, total_, std::chrono::duration<double>(now - start_).count());
    if (terminal_) {
        // Blanks over what a longer line before left.
        const std::size_t pad = width_ > line.size() ? width_ - line.size() : 0;
        width_ = line.size();
        std::fprintf(stream_, "\r%s%*s", line.c_str(), static_cast<int>(pad), "");
    } else {
        std::fprintf(stream_, "%s\n", line.c_str());
    }
    std::fflush(stream_);
}

void Progress::finish() {
    // lastDone_ still at its start value means that no line was written, so none needs ending.
    if (terminal_ && lastDone_ != static_cast<std::size_t>(-1)) {
        std::fputc('\n', stream_);
        std::fflush(stream_);
    }
}

} // namespace tonalis::cli
