#pragma once
// Starting a program and waiting for it.

#include <string>
#include <vector>

namespace tonalis {

// Starts `program` with `args` directly (never through a shell, so no argument can change
// what runs), hidden, with this process's environment and current directory, and waits for
// it without a time limit. Returns its exit code, or -1 when it could not be started.
int executeAndWait(const std::string& program, const std::vector<std::string>& args);

// How a program run ended, and what it said on its standard error.
struct ProcessResult {
    bool started = false;    // false: it could not be started (startError says why)
    int exitCode = -1;       // its exit code, when it ended by itself
    int signal = 0;          // the signal that ended it, 0 when it ended by itself
    std::string startError;  // why it could not be started
    std::string errorOutput; // the start of what it wrote to its standard error
};

// A program started like executeAndWait, but whose standard error comes through a pipe into
// the result (its start, up to a few kilobytes; the rest is read and dropped so the program
// never waits on a full pipe), and which runs on while this process does other work.
// `environment` adds "NAME=value" entries to the program's environment, replacing this
// process's entries of the same names. A program nobody waited for is stopped and waited for
// when its object goes, so that none outlives it unnoticed.
class StartedProgram {
public:
    StartedProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& environment = {});
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    // Reads its standard error to the end and waits until it has ended; how it ended. Later
    // calls return the same result.
    ProcessResult wait();
    // Ends it at once unless it has ended already, then waits for it.
    ProcessResult stop();

private:
    ProcessResult result_;
    bool waited_ = false;
#ifdef _WIN32
    void* process_ = nullptr;
    void* errorRead_ = nullptr;
#else
    int pid_ = -1;
    int errorRead_ = -1;
#endif
};

// Starts the program as StartedProgram does and waits for it.
ProcessResult runAndWait(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment = {});

// The first line of a program's error output, without its line break and surrounding blanks.
std::string firstErrorLine(const std::string& errorOutput);

// The command line that records a call: each part in double quotes, separated by one blank.
std::string commandLine(const std::string& program, const std::vector<std::string>& args);

} // namespace tonalis
