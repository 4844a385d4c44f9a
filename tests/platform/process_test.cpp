/*
 * Runs real programs and checks what comes back: exit code, signal, error output, or the reason a
 * start failed. One helper writes the arguments it received to a file, which the tests read back
 * to see that nothing was split, expanded or run on the way. Error output comes from shell scripts
 * on POSIX and from a second helper on Windows. Tests with programs that keep running use a named
 * pipe to learn when the program is ready, so they do not depend on timing.
 */
#include "process.h"

#include "../support/temp_dir.h"
#include "files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace tonalis;
using testing_support::TempDir;
using Args = std::vector<std::string>;

namespace {

// Called with the file to record in, the exit code to end with, and then any arguments to record.
const std::string kHelper = std::string(TONALIS_BIN_DIR) + "/args_helper" TONALIS_EXE_SUFFIX;
#ifdef _WIN32
const std::string kSayer = std::string(TONALIS_BIN_DIR) + "/stderr_helper" TONALIS_EXE_SUFFIX;
#endif

// Splits the record at its NUL bytes, one after each argument: "a\0\0b\0" gives "a", "" and "b",
// so empty arguments are kept. Bytes after the last NUL are ignored. NUL suits as the end mark
// because no program argument can contain one.
Args recorded(const std::string& path) {
    Args args;
    const std::string bytes = readFile(path);
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0') {
            args.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    return args;
}

} // namespace

TEST(Process, ReturnsTheExitCode) {
    TempDir dir;
    // 255 is the highest exit code a POSIX parent gets from wait(), and it must stay distinct from
    // the -1 of a failed start.
    for (const int code : {0, 3, 255}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(executeAndWait(kHelper, {dir / "rec", std::to_string(code)}), code);
    }
}

TEST(Process, MinusOneWhenItCannotStart) {
    TempDir dir;
    writeFile(dir / "not-executable", "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(executeAndWait(dir / "missing", {}), -1);
    EXPECT_EQ(executeAndWait(dir.path().string(), {}), -1);
    EXPECT_EQ(executeAndWait(dir / "not-executable", {}), -1);
    EXPECT_EQ(executeAndWait("", {}), -1);
}

TEST(Process, ArgumentsReachTheProgramIntactAndRunNothing) {
    TempDir dir;
    const std::string made = dir / "made";
    // If a shell read these, the touch and cat parts would create files made1 to made5, "*" would
    // turn into file names and the empty argument could vanish. Quotes, the closing backslash, the
    // tab and the line feed test the quoting needed where arguments travel as one command line.
    const Args args = {
        "C:\\My Music\\Song \"live\".mid",
        "$(touch " + made + "1)",
        "`touch " + made + "2`",
        "x; touch " + made + "3",
        "a && touch " + made + "4 | cat > " + made + "5",
        "",
        "*",
        "%PATH% $HOME 'single' \\\" trailing\\",
        "Grüße\tTab\nLine",
    };
    Args call = {dir / "rec", "7"};
    call.insert(call.end(), args.begin(), args.end());
    EXPECT_EQ(executeAndWait(kHelper, call), 7);
    EXPECT_EQ(recorded(dir / "rec"), args);
    for (const char* n : {"1", "2", "3", "4", "5"})
        EXPECT_FALSE(std::filesystem::exists(made + n)) << made + n;
}

TEST(Process, ProgramNameIsNoCommand) {
    TempDir dir;
    // A program name that a shell would run as two commands names a missing file here.
    EXPECT_EQ(executeAndWait(kHelper + " " + (dir / "rec") + " 0; touch " + (dir / "made"), {}),
              -1);
    EXPECT_FALSE(std::filesystem::exists(dir / "made"));
}

TEST(Process, CommandLineQuotesEveryPart) {
    // Each part gets quotes, the program included, whether or not it has a blank in it.
    EXPECT_EQ(commandLine("C:\\Tonalis\\Midicsv.exe", {"C:\\In\\Song.mid", "D:\\Out\\Song_x.csv"}),
              "\"C:\\Tonalis\\Midicsv.exe\" \"C:\\In\\Song.mid\" \"D:\\Out\\Song_x.csv\"");
    EXPECT_EQ(commandLine("/opt/t/Csvmidi.exe", {}), "\"/opt/t/Csvmidi.exe\"");
}

TEST(Process, RunAndWaitTellsHowItEndedAndWhatItSaid) {
    const struct {
        const char* name;
#ifdef _WIN32
        Args call; // what the helper writes to its standard error and how it ends
#else
        std::string script;
#endif
        int exitCode;
        // 0 unless a signal ended the program. In that case there is no exit code and exitCode is
        // -1: "kill -9" gives -1 and 9.
        int signal;
        std::string firstLine;
    } rows[] = {
#ifdef _WIN32
        // No shell to lean on there, and no signals.
        {"Success", {"0"}, 0, 0, ""},
        {"ExitCodeAndMessage",
         {"4", "  x.mid: Permission denied \nmore\n"},
         4,
         0,
         "x.mid: Permission denied"},
        {"BlankLinesBeforeTheMessage", {"1", "\r\n\n why\r\nnext"}, 1, 0, "why"},
        {"LongOutputIsReadToTheEnd", {"2", "x", "300000"}, 2, 0, std::string(4096, 'x')},
#else
        {"Success", "echo out; exit 0", 0, 0, ""},
        {"ExitCodeAndMessage", "echo '  x.mid: Permission denied ' >&2; echo more >&2; exit 4", 4,
         0, "x.mid: Permission denied"},
        {"BlankLinesBeforeTheMessage", "printf '\\r\\n\\n why\\r\\nnext' >&2; exit 1", 1, 0, "why"},
        {"EndedBySignal", "echo dying >&2; kill -9 $$", -1, 9, "dying"},
        // Far more than a pipe holds: the program is never left waiting on it.
        {"LongOutputIsReadToTheEnd", "head -c 300000 /dev/zero | tr '\\0' x >&2; exit 2", 2, 0,
         std::string(4096, 'x')},
#endif
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
#ifdef _WIN32
        const ProcessResult r = runAndWait(kSayer, row.call);
#else
        const ProcessResult r = runAndWait("/bin/sh", {"-c", row.script});
#endif
        EXPECT_TRUE(r.started);
        EXPECT_EQ(r.exitCode, row.exitCode);
        EXPECT_EQ(r.signal, row.signal);
        // firstErrorLine passes over blank lines and trims the one it returns: "\r\n\n
        // why\r\nnext" gives "why".
        EXPECT_EQ(firstErrorLine(r.errorOutput), row.firstLine);
        // Of the 300000 bytes written, at most 4096 are kept; the rest must still be read, or the
        // program would block on a full pipe and never end.
        EXPECT_LE(r.errorOutput.size(), 4096u);
    }
}

#ifndef _WIN32
// Added entries reach POSIX programs only.
TEST(Process, RunAndWaitAddsToTheEnvironment) {
    ASSERT_EQ(setenv("TONALIS_TEST_KEPT", "kept", 1), 0);
    ASSERT_EQ(setenv("TONALIS_TEST_SET", "old", 1), 0);
    const char* script = "echo \"$TONALIS_TEST_KEPT $TONALIS_TEST_SET $TONALIS_TEST_NEW\" >&2";
    // Here TONALIS_TEST_NEW is not set, so the script prints "kept old" and a blank, which
    // firstErrorLine trims away.
    const ProcessResult plain = runAndWait("/bin/sh", {"-c", script});
    const ProcessResult added =
        runAndWait("/bin/sh", {"-c", script}, {"TONALIS_TEST_SET=new", "TONALIS_TEST_NEW=a=b"});
    // Removed again so that programs started by later tests do not inherit them.
    unsetenv("TONALIS_TEST_KEPT");
    unsetenv("TONALIS_TEST_SET");
    EXPECT_EQ(firstErrorLine(plain.errorOutput), "kept old");
    // An added entry replaces an inherited one of the same name, the others stay, and only the
    // first "=" divides name from value, so "a=b" arrives whole.
    EXPECT_EQ(firstErrorLine(added.errorOutput), "kept new a=b");
}
#endif

TEST(Process, RunAndWaitSaysWhyItDidNotStart) {
    TempDir dir;
    const ProcessResult r = runAndWait(dir / "missing", {});
    EXPECT_FALSE(r.started);
    EXPECT_EQ(r.startError, std::strerror(ENOENT));
    // Arguments are no command here either.
    const ProcessResult quoted = runAndWait(kHelper, {dir / "rec", "5", "$(touch x)", "`id`"});
    EXPECT_EQ(quoted.exitCode, 5);
    EXPECT_EQ(recorded(dir / "rec"), (Args{"$(touch x)", "`id`"}));
}

#ifndef _WIN32
// The window starts the next file's converter while it finishes the current file.
// Waits until the program has written a line to the named pipe at `fifo`, and returns it. A
// blocking read: the program says when it is ready, however it is scheduled.
static std::string readyLine(const std::string& fifo) {
    // Opening a named pipe for reading blocks until some program opens it for writing.
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    if (fd < 0)
        return {};
    std::string line;
    char buffer[64];
    // One read may bring only part of the text, so reading goes on until 0 says the writer has
    // closed the pipe. A read broken off by a signal (EINTR) is tried again; any other error ends
    // the loop. The line break stays in the result.
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            line.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fd);
    return line;
}

TEST(Process, StartedProgramsRunSideBySide) {
    TempDir dir;
    const std::string ready = dir / "ready";
    // The script gets the pipe's path as $0, the first argument after the script itself. Its exec
    // turns the shell into sleep, so ending the program leaves no child behind that still holds
    // the error output open.
    ASSERT_EQ(::mkfifo(ready.c_str(), 0600), 0);
    // It says "slow" on its standard error before it tells the test it is ready.
    StartedProgram slow("/bin/sh",
                        {"-c", "echo slow >&2; echo ready > \"$0\"; exec sleep 60", ready});
    const ProcessResult quick = StartedProgram("/bin/sh", {"-c", "echo quick >&2; exit 3"}).wait();
    EXPECT_EQ(quick.exitCode, 3);
    EXPECT_EQ(quick.errorOutput, "quick\n");
    // The script's write to the pipe waits for this reader. Once the line is here, "slow" has been
    // written, so stop() cannot come too early for it.
    ASSERT_EQ(readyLine(ready), "ready\n");
    const ProcessResult stopped = slow.stop();
    EXPECT_TRUE(stopped.started);
    EXPECT_EQ(stopped.signal, SIGKILL);
    EXPECT_EQ(stopped.errorOutput, "slow\n");
    // Waiting again after stop() gives the stored result, since a process can be waited for only
    // once.
    EXPECT_EQ(slow.wait().signal, SIGKILL);
}

TEST(Process, AStartedProgramNobodyWaitedForEndsWithItsObject) {
    TempDir dir;
    const std::string ready = dir / "ready";
    ASSERT_EQ(::mkfifo(ready.c_str(), 0600), 0);
    std::string pid;
    {
        // $$ is the shell's process number, and exec keeps it, so the number read from the pipe is
        // that of the running sleep.
        StartedProgram p("/bin/sh", {"-c", "echo $$ > \"$0\"; exec sleep 60", ready});
        pid = readyLine(ready);
        // std::stoi would throw on an empty text; the line break after the number does not trouble
        // it.
        ASSERT_FALSE(pid.empty());
    }
    // Ended and waited for: no such process any more.
    EXPECT_EQ(kill(std::stoi(pid), 0), -1);
    // Signal 0 sends nothing and only asks whether the process exists. One that has ended but was
    // not waited for would still be found, so ESRCH shows that the destructor did both.
    EXPECT_EQ(errno, ESRCH);
}

TEST(Process, AStartedProgramThatCouldNotStartSaysWhy) {
    StartedProgram p("/nonexistent/program", {});
    // With no process to end, stop() returns the failed start and its reason.
    const ProcessResult r = p.stop();
    EXPECT_FALSE(r.started);
    EXPECT_EQ(r.startError, std::strerror(ENOENT));
}
#endif
