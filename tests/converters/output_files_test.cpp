// Where the programs' output goes: pipes and devices are written into, links are written
// through, long names work, and no temporary file outlives its process.

#include "output.h"
#include "smf_model.h"
#include "smf_writer.h"
#include "support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program. It hands the test's own environment to
// posix_spawn.
extern char** environ;

using namespace convtest;
namespace fs = std::filesystem;

namespace {

// The same one-note piece as kMidi, spelled as the writer spells it, so that either form converts
// exactly into the other.
const std::string kCsv = "0, 0, Header, 0, 1, 96\n"
                         "1, 0, Start_track\n"
                         "1, 0, Note_on_c, 9, 36, 100\n"
                         "1, 96, Note_off_c, 9, 36, 0\n"
                         "1, 96, End_track\n"
                         "0, 0, End_of_file\n";
// After a delta of 0 comes note-on for channel 9 (0x99), then 0x60 = 96 ticks later the note-off
// (0x89), then the End_track meta event FF 2F 00.
const Bytes kMidi =
    mthd(0, 1, 96) + mtrk(Bytes{0x00, 0x99, 36, 100, 0x60, 0x89, 36, 0, 0x00, 0xFF, 0x2F, 0x00});

// One row for each program, so that a test runs the same checks both ways. The input of one is the
// output of the other.
struct Direction {
    const char* name;
    std::string (*program)();
    Bytes input;
    Bytes output;
};

// Built from kCsv and kMidi when the test program starts, so it must stay below them: within one
// file, such objects are initialized in order of definition.
const Direction kDirections[] = {
    {"Midicsv", midicsv, kMidi, text(kCsv)},
    {"Csvmidi", csvmidi, text(kCsv), kMidi},
};

bool isFifo(const fs::path& p) {
    struct stat st {};
    // lstat does not follow links, so a link to a pipe would not pass for the pipe itself. A
    // missing path gives false.
    return lstat(p.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

TEST(OutputFiles, ANamedPipeIsWrittenIntoNotReplaced) {
    for (const Direction& d : kDirections) {
        SCOPED_TRACE(d.name);
        TempFolder work;
        writeBytes(work / "in", d.input);
        ASSERT_EQ(mkfifo((work / "out").c_str(), 0600), 0);
        // A reader that is there before the program starts, so that neither side waits; the
        // output is small enough to fit in the pipe.
        const int reader = open((work / "out").c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        const RunResult r = run(d.program(), {"in", "out"}, work.path());
        EXPECT_EQ(r.status, 0) << r.err;
        Bytes got(65536);
        // The program has ended by now, but what it wrote stays in the pipe while this end is
        // open. If it wrote nothing, read returns 0 and does not wait.
        const ssize_t n = read(reader, got.data(), got.size());
        close(reader);
        got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        EXPECT_EQ(got, d.output);
        // A program that renamed a finished file over the name would leave a regular file here.
        EXPECT_TRUE(isFifo(work / "out"));
        EXPECT_EQ(work.names(), (std::vector<std::string>{"in", "out"}));
    }
}

TEST(OutputFiles, ALinkIsWrittenThroughToItsFile) {
    for (const Direction& d : kDirections) {
        for (const bool exists : {true, false}) {
            SCOPED_TRACE(std::string(d.name) + (exists ? ", file exists" : ", dangling link"));
            TempFolder work;
            writeBytes(work / "in", d.input);
            // Needed in both cases: with a dangling link only the file is missing, and its folder
            // must be there for the program to create it.
            fs::create_directory(work / "real");
            if (exists) {
                writeText(work / "real/file", "previous content\n");
            }
            // The target is relative, so it is resolved from the folder that holds the link.
            fs::create_symlink("real/file", work / "link");
            const RunResult r = run(d.program(), {"in", "link"}, work.path());
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(fs::is_symlink(work / "link"));
            EXPECT_EQ(readBytes(work / "real/file"), d.output);
            EXPECT_EQ(work.names(), (std::vector<std::string>{"in", "link", "real"}));
        }
    }
}

TEST(OutputFiles, NamesUpToTheLongestTheFileSystemTakes) {
    for (const Direction& d : kDirections) {
        // 255 bytes is the longest name that common file systems take. A temporary name made by
        // adding to the output's name would not fit there.
        for (const std::size_t length : {234u, 255u}) {
            for (const bool exists : {false, true}) {
                SCOPED_TRACE(std::string(d.name) + ", " + std::to_string(length) +
                             (exists ? " bytes, replaced" : " bytes, new"));
                TempFolder work;
                writeBytes(work / "in", d.input);
                const std::string name(length, 'n');
                if (exists) {
                    writeText(work / name, "previous content\n");
                }
                const RunResult r = run(d.program(), {"in", name}, work.path());
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(readBytes(work / name), d.output);
                EXPECT_EQ(work.names(), (std::vector<std::string>{"in", name}));
            }
        }
    }
}

TEST(OutputFiles, AReplacedFileKeepsItsPermissions) {
    for (const Direction& d : kDirections) {
        SCOPED_TRACE(d.name);
        TempFolder work;
        writeBytes(work / "in", d.input);
        writeText(work / "out", "previous content\n");
        // Narrower than what a new file commonly gets, so a replacement made with default
        // permissions would be noticed.
        fs::permissions(work / "out", fs::perms::owner_read | fs::perms::owner_write);
        const RunResult r = run(d.program(), {"in", "out"}, work.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readBytes(work / "out"), d.output);
        EXPECT_EQ(fs::status(work / "out").permissions(),
                  fs::perms::owner_read | fs::perms::owner_write);
    }
}

TEST(OutputFiles, StaleTemporaryFilesGoLiveOnesStay) {
    TempFolder work;
    writeBytes(work / "in.mid", kMidi);
    // Both this name and the live one have twelve hex digits in the middle and differ only in the
    // lock. The third lacks that form and must stay although nobody locks it.
    const std::string stale = ".tonalis-0123456789ab.tmp";
    const std::string live = ".tonalis-ba9876543210.tmp";
    const std::string other = ".tonalis-notours.tmp";
    for (const std::string& name : {stale, live, other}) {
        writeText(work / name, "half a file");
    }
    // A process that writes a temporary file holds a lock on it.
    const int held = open((work / live).c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // A flock lock belongs to this opening of the file, so the program, which opens it anew, finds
    // it taken. It has to last until the run is over, hence the close after run.
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const RunResult r = run(midicsv(), {"in.mid", "out.csv"}, work.path());
    close(held);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(work.names(), (std::vector<std::string>{live, other, "in.mid", "out.csv"}));
}

TEST(OutputFiles, AFolderSaidToBeClearedIsNotReadForStaleFiles) {
    TempFolder work;
    writeBytes(work / "in.mid", kMidi);
    const std::string stale = ".tonalis-0123456789ab.tmp";
    writeText(work / stale, "half a file");
    const fs::path elsewhere = work / "sub";
    fs::create_directory(elsewhere);
    writeText(elsewhere / stale, "half a file");
    // Has to be set before the runs, and names only the outer folder. The stale file there must
    // stay, while the one in sub must go.
    ASSERT_EQ(setenv("TONALIS_TEMPORARIES_CLEARED", work.path().c_str(), 1), 0);
    const RunResult here = run(midicsv(), {"in.mid", (work / "out.csv").string()}, work.path());
    // Another folder than the one named is cleared as always.
    const RunResult there = run(midicsv(), {"in.mid", "sub/out.csv"}, work.path());
    // Done before the checks, so that later tests in this process do not start programs with the
    // variable still set.
    unsetenv("TONALIS_TEMPORARIES_CLEARED");
    EXPECT_EQ(here.status, 0) << here.err;
    EXPECT_EQ(there.status, 0) << there.err;
    EXPECT_TRUE(fs::exists(work / stale));
    EXPECT_FALSE(fs::exists(elsewhere / stale));
    EXPECT_TRUE(fs::exists(elsewhere / "out.csv"));
}

// The entries of /proc/PID/fd that name something in `folder`.
bool holdsFileIn(pid_t pid, const fs::path& folder) {
    std::error_code ec;
    // The error_code forms do not throw, because the process may end or close a descriptor while
    // its folder is being read. Such an entry is passed over, and a folder that can't be read
    // gives false.
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        const std::string to = fs::read_symlink(it->path(), e2).string();
        // The slash keeps a sibling folder whose name merely begins the same from matching. On
        // Linux a file opened without a name still shows here as a path in its folder, so it is
        // found too.
        if (!e2 && to.starts_with(folder.string() + "/")) {
            return true;
        }
    }
    return false;
}

TEST(OutputFiles, AKilledProgramLeavesNoFileBehind) {
    // The input lies in a folder of its own; in work, the open pipe itself would satisfy
    // holdsFileIn and show up among the names.
    TempFolder feed;
    TempFolder work;
    const fs::path input = feed / "in.csv";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    // Opened for reading and writing, the pipe has a writer, so the program does not wait
    // to open it, and then waits for input that never comes.
    const int writer = open(input.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    // These 20 bytes end inside the Header line, "0, 0, Header, 0, 1, ", so the program has a
    // start but no whole record.
    ASSERT_EQ(write(writer, kCsv.data(), 20), 20);
    const std::string program = csvmidi();
    const std::string output = (work / "out.mid").string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(input.c_str()),
                    const_cast<char*>(output.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    // Wait until it has its output file open, or has ended without: however long the system
    // takes to run it (a program that never gets there is ended by the test's time limit).
    bool open = false;
    bool ended = false;
    int ws = 0;
    while (!open && !ended) {
        open = holdsFileIn(pid, work.path());
        if (!open) {
            // With WNOHANG a running child gives 0. Once its pid is returned the child has been
            // reaped, and the number may go to another process, so the kill below is left out
            // then.
            ended = waitpid(pid, &ws, WNOHANG) == pid;
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (!ended) {
        // SIGKILL can't be caught, so no cleanup code of the program runs; the file has to vanish
        // without its help.
        kill(pid, SIGKILL);
        waitpid(pid, &ws, 0);
    }
    // Closed only after the program is gone. Earlier, it would have given the program the end of
    // its input and let it finish normally.
    close(writer);
    // Without this the empty folder would prove nothing, since the program might have ended before
    // it opened any output.
    EXPECT_TRUE(open);
    EXPECT_EQ(work.names(), std::vector<std::string>{});
}

} // namespace

namespace {

// A file of `notes` notes and the same bytes written through an Output on `file`.
Bytes writeThrough(std::FILE* file, int notes) {
    using namespace tonalis::conv;
    Smf smf;
    smf.format = 0;
    smf.tracks.resize(1);
    for (int i = 0; i < notes; ++i) {
        Event e;
        e.time = static_cast<std::uint64_t>(i);
        e.status = 0x99;
        e.data1 = static_cast<std::uint8_t>(i % 128);
        e.data2 = 100;
        smf.tracks[0].events.push_back(e);
    }
    Event end;
    end.time = static_cast<std::uint64_t>(notes);
    end.kind = EventKind::EndTrack;
    smf.tracks[0].events.push_back(end);
    Output out(file);
    SmfWriter writer(out);
    // Sends the stored events through the writer, the way a reader would.
    replay(smf, writer);
    // Two buffers lie in a row: this empties the Output's own into the FILE, and fflush then
    // empties the FILE's into the system.
    EXPECT_TRUE(out.flush()) << out.error();
    std::fflush(file);
    return writeSmf(smf);
}

TEST(OutputFiles, TracksAreTheSameInAFileThatSeeksAndInOneThatCannot) {
    // Large enough for the buffer to be written out before the track's length is known.
    for (const int notes : {3, 200000}) {
        SCOPED_TRACE(notes);
        std::FILE* seekable = std::tmpfile();
        ASSERT_NE(seekable, nullptr);
        const Bytes expected = writeThrough(seekable, notes);
        std::rewind(seekable);
        // One byte more than expected, so that output that is too long shows as a difference.
        Bytes got(expected.size() + 1);
        got.resize(std::fread(got.data(), 1, got.size(), seekable));
        std::fclose(seekable);
        EXPECT_EQ(got, expected);

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // A pipe can't seek, so a track's length can't be put in after its events have gone out.
        std::FILE* pipeEnd = fdopen(fds[1], "wb");
        Bytes fromPipe;
        // Has to read while the writing goes on: 200000 notes take at least 600000 bytes, more
        // than a pipe usually holds, and the writer would wait forever.
        std::thread reader([&] {
            std::uint8_t buf[65536];
            ssize_t n;
            while ((n = read(fds[0], buf, sizeof buf)) > 0) {
                fromPipe.insert(fromPipe.end(), buf, buf + n);
            }
        });
        writeThrough(pipeEnd, notes);
        // Closing the last write end is what makes read return 0, so it must come before the join,
        // or the thread would never end.
        std::fclose(pipeEnd);
        reader.join();
        close(fds[0]);
        EXPECT_EQ(fromPipe, expected);
    }
}

} // namespace
