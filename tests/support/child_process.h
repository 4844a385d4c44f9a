#pragma once
// Runs a piece of a test in a child process: one that might hang is ended by an alarm, and one
// that needs permissions to apply can drop the root user's rights first.

#include <csignal>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tonalis::testing_support {

#ifndef _WIN32
// The user the child becomes when the test runs as root.
inline constexpr uid_t kUnprivileged = 65534;
#endif

struct ChildOutcome {
    bool passed = false;   // `check` returned true
    bool timedOut = false; // still running after the time limit
    std::string what() const { return timedOut ? "timed out" : passed ? "passed" : "failed"; }
};

// Runs `check` in a forked child that ends after `seconds`. With `unprivileged`, a child of the
// root user first becomes kUnprivileged, so that file permissions bind it.
#ifdef _WIN32
// Windows has no fork: the check runs in this process, without a time limit or other rights.
inline ChildOutcome inChild(const std::function<bool()>& check, unsigned = 5, bool = false) {
    ChildOutcome outcome;
    try {
        outcome.passed = check();
    } catch (...) {
    }
    return outcome;
}
#else
inline ChildOutcome inChild(const std::function<bool()>& check, unsigned seconds = 5,
                            bool unprivileged = false) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(seconds);
        if (unprivileged && ::geteuid() == 0 &&
            (::setgid(kUnprivileged) != 0 || ::setuid(kUnprivileged) != 0))
            ::_exit(2);
        bool ok = false;
        try {
            ok = check();
        } catch (...) {
            ok = false;
        }
        ::_exit(ok ? 0 : 1);
    }
    ChildOutcome outcome;
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return outcome;
    outcome.timedOut = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    outcome.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return outcome;
}
#endif

} // namespace tonalis::testing_support
