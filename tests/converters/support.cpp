/*
 * Builds small MIDI files in memory, moves bytes between memory and disk, and runs the converters
 * or Python as child processes. The builders nest: chunk() puts an id and length before a body,
 * mtrk() uses it, and operator+ joins the parts to a file. run() exists once for Windows and once
 * for POSIX; both give the child files in a temporary folder as its three streams and read them
 * back after it has ended. Files instead of pipes mean that a child with much output cannot block
 * on a full pipe.
 */
#include "support.h"

#include "temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable; no header has to do so.
extern char** environ;
#endif

namespace convtest {

namespace fs = std::filesystem;

// Takes the left side by value, so a chain of + keeps extending one buffer. Bytes is a
// std::vector, so lookup by argument type does not reach this namespace: callers elsewhere need a
// using directive for it.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes text(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

Bytes mthd(int format, int tracks, int division) {
    // The casts keep the low eight bits of each part: 480 becomes 01 E0. Values are not checked,
    // so tests can ask for an unknown format or a wrong track count.
    auto be16 = [](int v) { return Bytes{std::uint8_t(v >> 8), std::uint8_t(v)}; };
    return text("MThd") + Bytes{0, 0, 0, 6} + be16(format) + be16(tracks) + be16(division);
}

Bytes chunk(std::string_view id, const Bytes& body) {
    // The length always matches the body, and no padding follows an odd one. Tests that need a
    // false length write the bytes by hand.
    const auto n = static_cast<std::uint32_t>(body.size());
    return text(id) +
           Bytes{std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8),
                 std::uint8_t(n)} +
           body;
}

Bytes mtrk(const Bytes& body) {
    return chunk("MTrk", body);
}

TempFolder::TempFolder() : path_(tonalis::testing_support::makeTempFolder("tonalis-conv-")) {}

TempFolder::~TempFolder() {
    // With an error code remove_all does not throw on a file it cannot delete, which in a
    // destructor would end the test program. The folder is then left behind.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::vector<std::string> TempFolder::names() const {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(path_)) {
        n.push_back(utf8(e.path().filename()));
    }
    // A directory iterator gives its entries in no fixed order.
    std::sort(n.begin(), n.end());
    return n;
}

Bytes readBytes(const fs::path& p) {
    // A file that cannot be opened reads as empty, without an error. run() relies on this when a
    // child never started, and tests have to check the status to tell the two apart.
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string readText(const fs::path& p) {
    const Bytes b = readBytes(p);
    return std::string(b.begin(), b.end());
}

void writeBytes(const fs::path& p, const Bytes& b) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

void writeText(const fs::path& p, std::string_view s) {
    std::ofstream f(p, std::ios::binary);
    f.write(s.data(), static_cast<std::streamsize>(s.size()));
}

std::filesystem::path pathOf(std::string_view utf8) {
    return tonalis::testing_support::pathOf(utf8);
}

std::string utf8(const std::filesystem::path& p) {
    return tonalis::testing_support::textOf(p);
}

#ifdef _WIN32

namespace {

// Quotes one argument by the rules the C runtime splits a command line with.
std::wstring quoted(const std::wstring& arg) {
    std::wstring out = L"\"";
    std::size_t slashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        // Backslashes are special only before a quote: there they are doubled, with one more for
        // the quote itself, so one backslash and a quote become three and a quote. Before other
        // characters they stay as counted.
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    // The closing quote follows, so backslashes at the end are doubled; otherwise an argument
    // ending in one would swallow that quote.
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

HANDLE inheritable(const fs::path& p, bool write) {
    // TRUE makes the handle inheritable; without it the child could not use its streams.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(p.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ, &sa,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

RunResult run(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd,
              std::string_view input) {
    TempFolder io;
    writeText(io / "in", input);
    // Texts in UTF-16, exactly as given (no separator turned around).
    auto wide = [](const std::string& utf8) {
        // Going through char8_t makes the conversion start from UTF-8 and not from the system's
        // code page.
        return fs::path(std::u8string(utf8.begin(), utf8.end())).wstring();
    };
    const fs::path app = pathOf(program);
    std::wstring line = quoted(app.wstring());
    for (const std::string& a : args) {
        line += L" " + quoted(wide(a));
    }
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inheritable(io / "in", false);
    si.hStdOutput = inheritable(io / "out", true);
    si.hStdError = inheritable(io / "err", true);
    PROCESS_INFORMATION pi{};
    RunResult r;
    // The command line is passed as a writable buffer, since CreateProcessW may change it.
    // Inheriting handles has to be on for the three streams set above.
    if (CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                       cwd.c_str(), &si, &pi)) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        r.status = static_cast<int>(code);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    } else {
        r.err = "cannot start " + program + ": error " + std::to_string(GetLastError()) + "\n";
    }
    // Closed after the child has ended and before the folder goes, because Windows does not delete
    // a file while such a handle is open.
    for (HANDLE h : {si.hStdInput, si.hStdOutput, si.hStdError}) {
        CloseHandle(h);
    }
    if (r.status == -1) {
        return r;
    }
    r.out = readText(io / "out");
    // Messages are text: Windows ends their lines with CR LF.
    const std::string err = readText(io / "err");
    for (std::size_t i = 0; i < err.size(); ++i) {
        // Drops a carriage return only right before a line feed, so "a\r\nb\r" keeps its last one.
        // The output stream is left exactly as written.
        if (!(err[i] == '\r' && i + 1 < err.size() && err[i + 1] == '\n')) {
            r.err += err[i];
        }
    }
    return r;
}

#else

RunResult run(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd,
              std::string_view input) {
    TempFolder io;
    writeText(io / "in", input);
    // Made before the fork, because allocating memory in the child is not allowed there; it uses
    // only the finished strings.
    const std::string in = (io / "in").string(), out = (io / "out").string(),
                      err = (io / "err").string(), folder = cwd.string();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    RunResult r;
    // The child moves into `cwd` itself (posix_spawn can do that only through a call that not
    // every system offers). Until exec it makes only async-signal-safe calls.
    const pid_t pid = fork();
    if (pid == 0) {
        // Opened before the child changes its folder, so the paths are still taken from the
        // parent's.
        const int fds[3] = {open(in.c_str(), O_RDONLY),
                            open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                            open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)};
        for (int fd = 0; fd < 3; ++fd) {
            if (fds[fd] < 0 || dup2(fds[fd], fd) < 0) {
                _exit(127);
            }
        }
        if (chdir(folder.c_str()) == 0) {
            // execve does not search PATH, so the program has to be given as a path, and a
            // relative one would be looked up in `cwd`.
            execve(program.c_str(), argv.data(), environ);
        }
        // _exit skips the exit handlers and stream buffers copied from the test program, which
        // would otherwise run or be written twice.
        _exit(127); // could not start
    }
    if (pid > 0) {
        int ws = 0;
        // A signal may interrupt the wait; only then is it tried again. If fork failed, this part
        // is skipped and the status stays -1.
        while (waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
        }
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    }
    r.out = readText(io / "out");
    r.err = readText(io / "err");
    return r;
}

#endif

std::string python() {
    return TONALIS_PYTHON;
}

std::string midicsv() {
    // Joined at compile time, so the build has to define the folder as a string literal. The name
    // ends in .exe on each platform.
    return TONALIS_BIN_DIR "/Midicsv.exe";
}
std::string csvmidi() {
    return TONALIS_BIN_DIR "/Csvmidi.exe";
}

fs::path fixture(std::string_view name) {
    return fs::path(TONALIS_SOURCE_DIR) / "tests/converters/fixtures" / name;
}

} // namespace convtest
