#include "process.h"

#include <algorithm>
#include <string_view>

#ifdef _WIN32
#include "wide_text.h"
#include <cerrno>
#include <cstring>
#else
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace tonalis {

namespace {

// How much of a program's error output is kept; the first line is what is shown.
constexpr std::size_t kErrorOutputKept = 4096;

void keepErrorOutput(std::string& kept, const char* bytes, std::size_t n) {
    if (kept.size() < kErrorOutputKept)
        kept.append(bytes, std::min(n, kErrorOutputKept - kept.size()));
}

} // namespace

std::string firstErrorLine(const std::string& errorOutput) {
    const std::size_t from = errorOutput.find_first_not_of(" \t\r\n");
    if (from == std::string::npos)
        return {};
    std::string line = errorOutput.substr(from, errorOutput.find_first_of("\r\n", from) - from);
    while (line.back() == ' ' || line.back() == '\t')
        line.pop_back();
    return line;
}

std::string commandLine(const std::string& program, const std::vector<std::string>& args) {
    std::string line = "\"" + program + "\"";
    for (const auto& arg : args)
        line += " \"" + arg + "\"";
    return line;
}

#ifdef _WIN32

namespace {

// Quotes one argument by the rules the C runtime uses to split a command line.
std::wstring quoteArg(const std::wstring& arg) {
    std::wstring out = L"\"";
    std::size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

std::wstring commandLineW(const std::string& program, const std::vector<std::string>& args) {
    std::wstring line = quoteArg(widen(program));
    for (const auto& arg : args)
        line += L" " + quoteArg(widen(arg));
    return line;
}

std::string systemMessage(DWORD code) {
    char* text = nullptr;
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string out = n ? std::string(text, n) : "error " + std::to_string(code);
    if (text)
        LocalFree(text);
    while (!out.empty() && (out.back() == '\r' || out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// Why a program did not start, in the words the C library uses on every platform for the
// common reasons, so that a log reads the same everywhere; the system's own text otherwise.
std::string startErrorText(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
        return std::strerror(EACCES);
    case ERROR_BAD_EXE_FORMAT:
        return std::strerror(ENOEXEC);
    default:
        return systemMessage(code);
    }
}

} // namespace

StartedProgram::StartedProgram(const std::string& program, const std::vector<std::string>& args,
                               [[maybe_unused]] const std::vector<std::string>& environment) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) {
        result_.startError = systemMessage(GetLastError());
        return;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    std::wstring line = commandLineW(program, args);
    const std::wstring app = widen(program);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEONFEEDBACK | STARTF_USESTDHANDLES;
    si.wShowWindow = SW_HIDE;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = writeEnd;
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
    const DWORD startCode = started ? 0 : GetLastError();
    // Only the program holds the writing end now, so reading ends when it ends.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        result_.startError = startErrorText(startCode);
        return;
    }
    CloseHandle(pi.hThread);
    result_.started = true;
    process_ = pi.hProcess;
    errorRead_ = readEnd;
}

ProcessResult StartedProgram::wait() {
    if (waited_ || !result_.started) {
        waited_ = true;
        return result_;
    }
    waited_ = true;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(errorRead_, buffer, sizeof buffer, &n, nullptr) && n > 0)
        keepErrorOutput(result_.errorOutput, buffer, n);
    CloseHandle(errorRead_);
    WaitForSingleObject(process_, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    CloseHandle(process_);
    result_.exitCode = static_cast<int>(code);
    return result_;
}

ProcessResult StartedProgram::stop() {
    if (!waited_ && result_.started)
        TerminateProcess(process_, 1);
    return wait();
}

int executeAndWait(const std::string& program, const std::vector<std::string>& args) {
    std::wstring line = commandLineW(program, args);
    const std::wstring app = widen(program);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEONFEEDBACK;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &si, &pi))
        return -1;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return static_cast<int>(code);
}

#else

namespace {

// The argument vector of a call: the program, then its arguments.
struct ArgVector {
    std::vector<std::string> owned;
    std::vector<char*> argv;
    ArgVector(const std::string& program, const std::vector<std::string>& args) {
        owned.reserve(args.size() + 1);
        owned.push_back(program);
        owned.insert(owned.end(), args.begin(), args.end());
        for (auto& a : owned)
            argv.push_back(a.data());
        argv.push_back(nullptr);
    }
};

// This process's environment with `additions` ("NAME=value") in place of entries of the same
// names; the additions must outlive it.
std::vector<char*> environmentWith(const std::vector<std::string>& additions) {
    std::vector<char*> out;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        const bool replaced = std::any_of(additions.begin(), additions.end(), [&](const auto& a) {
            const std::size_t eq = a.find('=');
            return entry.size() > eq && entry.compare(0, eq + 1, a, 0, eq + 1) == 0;
        });
        if (!replaced)
            out.push_back(*e);
    }
    for (const auto& a : additions)
        out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// Waits for the child; its raw status, or none when waiting failed.
bool waitFor(pid_t pid, int& status) {
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

StartedProgram::StartedProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::vector<std::string>& environment) {
    ArgVector call(program, args);
    std::vector<char*> changed;
    if (!environment.empty())
        changed = environmentWith(environment);
    int fds[2];
    // Neither end reaches any other program this process starts (the child's standard error
    // is a copy, which keeps no close-on-exec mark), so reading ends when this program ends
    // even while others run.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        result_.startError = std::strerror(errno);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, call.argv.data(),
                                   environment.empty() ? environ : changed.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (failed != 0) {
        close(fds[0]);
        result_.startError = std::strerror(failed);
        return;
    }
    result_.started = true;
    pid_ = pid;
    errorRead_ = fds[0];
}

ProcessResult StartedProgram::wait() {
    if (waited_ || !result_.started) {
        waited_ = true;
        return result_;
    }
    waited_ = true;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(errorRead_, buffer, sizeof buffer);
        if (n > 0)
            keepErrorOutput(result_.errorOutput, buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(errorRead_);
    int status = 0;
    if (!waitFor(pid_, status)) {
        result_.startError = std::strerror(errno);
        return result_;
    }
    if (WIFEXITED(status))
        result_.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result_.signal = WTERMSIG(status);
    return result_;
}

ProcessResult StartedProgram::stop() {
    // Until it is waited for, its process id cannot pass to another process.
    if (!waited_ && result_.started)
        kill(pid_, SIGKILL);
    return wait();
}

int executeAndWait(const std::string& program, const std::vector<std::string>& args) {
    ArgVector call(program, args);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, call.argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (!waitFor(pid, status))
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

StartedProgram::~StartedProgram() {
    if (!waited_)
        stop();
}

ProcessResult runAndWait(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment) {
    return StartedProgram(program, args, environment).wait();
}

} // namespace tonalis
