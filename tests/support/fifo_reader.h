#pragma once
// A named pipe and a reader of everything written into it, for tests of programs that must
// write into a pipe instead of replacing it. POSIX only.
//
// The test holds a writing end of its own from the start, so that a writer opening the pipe
// never waits and the reader sees its end only when finish() drops the test's end: whatever
// the writer did (wrote into the pipe, replaced it, never opened it), finish() returns.

#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>

namespace tonalis::testing_support {

class FifoReader {
public:
    explicit FifoReader(const std::filesystem::path& path) {
        if (::mkfifo(path.c_str(), 0600) != 0)
            return;
        // The reading end first, without waiting for a writer; then the test's own writing end.
        readEnd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (readEnd_ < 0)
            return;
        writeEnd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ::fcntl(readEnd_, F_SETFL, ::fcntl(readEnd_, F_GETFL) & ~O_NONBLOCK);
        reader_ = std::thread([this] {
            char block[4096];
            for (;;) {
                const ssize_t n = ::read(readEnd_, block, sizeof block);
                if (n > 0)
                    bytes_.append(block, static_cast<std::size_t>(n));
                else if (n == 0 || errno != EINTR)
                    return;
            }
        });
    }
    ~FifoReader() { finish(); }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    bool ready() const { return readEnd_ >= 0 && writeEnd_ >= 0; }

    // Everything written into the pipe; call once every other writer has closed it.
    const std::string& finish() {
        if (writeEnd_ >= 0)
            ::close(writeEnd_);
        writeEnd_ = -1;
        if (reader_.joinable())
            reader_.join();
        if (readEnd_ >= 0)
            ::close(readEnd_);
        readEnd_ = -1;
        return bytes_;
    }

private:
    int readEnd_ = -1;
    int writeEnd_ = -1;
    std::thread reader_;
    std::string bytes_;
};

} // namespace tonalis::testing_support

#endif
