// tonalis-cli as a user runs it: exit statuses, damaged and unwritable files, awkward names,
// the report against an independent count by mido, channels, jobs, the macro and the check.

#include "cli_support.h"

#include "../support/fifo_reader.h"

#include "dialogs.h"
#include "macro_run.h"
#include "memos.h"
#include "paths.h"

#include <nlohmann/json.hpp>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

// What a Windows build run under Wine cannot do, with the reason.
#ifdef _WIN32
#define SKIP_ON_WINDOWS(reason) GTEST_SKIP() << reason
#else
// The skip form returns from the enclosing function, so the macro has to stand at the head of a
// test body, before any work. Elsewhere it becomes a void expression that only uses up the
// semicolon, and the reason is dropped by the preprocessor.
#define SKIP_ON_WINDOWS(reason) (void)0
#endif

namespace {

namespace fs = std::filesystem;
using namespace clitest;
using nlohmann::json;

// Drums on channel 10 and a melody on channel 1, both using notes 36 and 38, with key pressure.
const std::string kTwoChannels = "0, 0, Header, 1, 2, 96\n"
                                 "1, 0, Start_track\n"
                                 "1, 0, Title_t, \"Two channels\"\n"
                                 "1, 0, Tempo, 500000\n"
                                 "1, 0, End_track\n"
                                 "2, 0, Start_track\n"
                                 "2, 0, Program_c, 0, 5\n"
                                 "2, 0, Note_on_c, 9, 36, 100\n"
                                 "2, 0, Note_on_c, 0, 36, 70\n"
                                 "2, 10, Poly_aftertouch_c, 9, 36, 20\n"
                                 "2, 20, Note_off_c, 9, 36, 0\n"
                                 "2, 24, Note_on_c, 9, 38, 100\n"
                                 "2, 24, Note_on_c, 0, 38, 60\n"
                                 "2, 30, Note_on_c, 9, 40, 100\n"
                                 "2, 40, Note_off_c, 9, 38, 0\n"
                                 "2, 40, Note_off_c, 9, 40, 0\n"
                                 "2, 48, Note_off_c, 0, 36, 0\n"
                                 "2, 48, Note_off_c, 0, 38, 0\n"
                                 "2, 50, Pitch_bend_c, 0, 9000\n"
                                 "2, 96, End_track\n"
                                 "0, 0, End_of_file\n";

// One scratch area per test: a transposer file at map.txt and an empty src folder beside it.
// Unless a test passes its own lines, the map swaps 36 and 38, and every other pitch is listed by
// no line and therefore removed.
struct Folder {
    // The declaration order matters: members are initialised from top to bottom, root is taken
    // from t, and src and map are built from root. Moving one above its source would read an
    // uninitialised member.
    TempFolder t;
    fs::path root = t.path();
    fs::path src = root / "src";
    fs::path map = root / "map.txt";
    explicit Folder(const std::vector<std::string>& core = {mapLine(36, 38), mapLine(38, 36)}) {
        writeText(map, transposerText(core));
        fs::create_directories(src);
    }
    // Runs the remap command with the map already given, in root, so tests can name sources and
    // outputs relative to it ("src", "out", "r.json") and expect the same short spellings in the
    // messages.
    RunResult remap(std::vector<std::string> args) const {
        std::vector<std::string> all = {"remap", "--map", map.string()};
        all.insert(all.end(), args.begin(), args.end());
        return cli(all, root);
    }
};

// Statuses 0 and 2 only: 0 for a finished run, a check or the help text, 2 for a command that is
// refused before any file is converted. Status 1, for a run in which some files failed, is covered
// by the tests on damaged files and unwritable folders.
TEST(Program, ExitStatuses) {
    Folder f;
    midiFromCsv(f.src / "a.mid", kTwoChannels);
    // Both lines have source 36, so the error is expected at the second of them, which is why the
    // rows below look for "bad.txt:2".
    writeText(f.root / "bad.txt", transposerText({mapLine(36, 38), mapLine(36, 40)}));
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string err; // a line standard error must hold
    } rows[] = {
        {"done", {"remap", "--map", "map.txt", "--dry-run", "src"}, 0, ""},
        {"no command", {}, 2, ""},
        {"unknown option", {"remap", "--map", "map.txt", "--frobnicate", "src"}, 2, ""},
        {"no path", {"remap", "--map", "map.txt"}, 2, ""},
        {"channel 17", {"remap", "--map", "map.txt", "--channel", "17", "src"}, 2, ""},
        {"channel 0", {"remap", "--map", "map.txt", "--channel", "0", "src"}, 2, ""},
        {"jobs 0", {"remap", "--map", "map.txt", "--jobs", "0", "src"}, 2, ""},
        {"invalid map",
         {"remap", "--map", "bad.txt", "src"},
         2,
         "tonalis-cli: bad.txt:2: Error - Source 36 duplicated in another line"},
        {"missing map",
         {"remap", "--map", "none.txt", "src"},
         2,
         "tonalis-cli: none.txt: no such file"},
        {"missing source",
         {"remap", "--map", "map.txt", "src/none.mid"},
         2,
         "tonalis-cli: src/none.mid: no such file or folder"},
        {"report nowhere",
         {"remap", "--map", "map.txt", "--report", "none/r.json", "src"},
         2,
         "tonalis-cli: none/r.json: the report's folder does not exist"},
        {"report on the map",
         {"remap", "--map", "map.txt", "--report", "map.txt", "src"},
         2,
         "tonalis-cli: map.txt: the report would replace a source file"},
        {"report on a source under another spelling",
         {"remap", "--map", "map.txt", "--report", "src/../src/a.mid", "src"},
         2,
         "tonalis-cli: src/../src/a.mid: the report would replace a source file"},
        {"check", {"check", "--map", "map.txt"}, 0, ""},
        {"check invalid",
         {"check", "--map", "bad.txt"},
         2,
         "tonalis-cli: bad.txt:2: Error - Source 36 duplicated in another line"},
        {"macro", {"macro", "--map", "map.txt", "--title", "T"}, 0, ""},
        {"macro without title", {"macro", "--map", "map.txt"}, 2, ""},
        {"help", {"remap", "--help"}, 0, ""},
    };
    // All rows share one folder. That works because the only remap row that succeeds is a dry run
    // and the macro goes to standard output, so no row leaves a file that changes the result of a
    // later one.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const RunResult got = cli(r.args, f.root);
        EXPECT_EQ(got.status, r.status) << got.err;
        // An empty err means that standard error is not checked, not that it has to be empty.
        // Otherwise one whole line must match, while other lines may stand around it.
        if (!r.err.empty()) {
            const auto errLines = lines(got.err);
            EXPECT_NE(std::find(errLines.begin(), errLines.end(), r.err), errLines.end())
                << got.err;
        }
    }
    // An invalid map touches nothing.
    EXPECT_EQ(filesBelow(f.src), std::vector<std::string>{"a.mid"});
}

// The damaged files sort between and after good ones, so the test also shows that a failure does
// not stop the files that follow it.
TEST(Program, ADamagedFileAmongGoodOnesFailsAloneAndTheRestIsDone) {
    SKIP_ON_WINDOWS("the expected messages spell paths with '/', which Windows spells with '\\'");
    Folder f;
    midiFromCsv(f.src / "a.mid", kTwoChannels);
    midiFromCsv(f.src / "c.mid", kTwoChannels);
    // The length 25 is given because the literal holds zero bytes, at the first of which a plain
    // conversion would stop. The track chunk promises 4 bytes but 3 follow: time step 0 at byte
    // 22, note-on status 0x90 and key 0x24, with no velocity. The event starts at byte 22, the
    // offset the message must name.
    writeText(f.src / "b.mid", std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\x90\x24", 25));
    writeText(f.src / "empty.mid", "");
    const RunResult r = f.remap({"--suffix", "_x", "src"});
    EXPECT_EQ(r.status, 1);
    // Neither damaged file may leave an output behind, not even a partial one: b_x.mid and
    // empty_x.mid would show up in this exact listing.
    EXPECT_EQ(filesBelow(f.src), (std::vector<std::string>{"a.mid", "a_x.mid", "b.mid", "c.mid",
                                                           "c_x.mid", "empty.mid"}));
    const auto err = lines(r.err);
    EXPECT_NE(std::find(err.begin(), err.end(),
                        "tonalis-cli: src/b.mid: byte 22: truncated event: track 1 ends inside it"),
              err.end())
        << r.err;
    EXPECT_NE(std::find(err.begin(), err.end(),
                        "tonalis-cli: src/empty.mid: byte 0: not a Standard MIDI File: no MThd "
                        "header"),
              err.end())
        << r.err;
    // Each good file has five notes: 36 and 38 on two channels are moved (4), and 40 on channel 10
    // is in no map line (1 removed). Two good files give 8 and 2; the failed ones add nothing to
    // the note counts.
    EXPECT_EQ(r.out, "Files: 4 read, 2 written, 0 unchanged, 2 failed. Notes: 8 moved, 2 "
                     "removed, 0 kept.\n");
}

TEST(Program, ADamagedFileIsNamedAndStrictMakesItAFailure) {
#ifdef _WIN32
    GTEST_SKIP() << "the messages name sources with \"/\"";
#endif
    // A file the reader reads around is converted, named on standard error with every warning
    // and counted as damaged; with --strict it fails and gets no new file.
    Folder probe;
    // This copy is only converted to get the bytes of a good file, from which the three damaged
    // variants are cut or patched. The runs themselves use a new folder each.
    midiFromCsv(probe.src / "a.mid", kTwoChannels);
    const std::string whole = readText(probe.src / "a.mid");
    // The header chunk takes 14 bytes, so the first track's "MTrk" stands at offset 14. Searching
    // from 15 passes over it and finds the second.
    const std::size_t track2 = whole.find("MTrk", 15); // the second track's chunk
    // The second track is the last chunk, so its data is all that follows its 8-byte chunk head
    // (type and length). The unpatched length field holds this same number, which the "cut short"
    // warning must quote.
    const std::string track2Length = std::to_string(whole.size() - track2 - 8);
    std::string moreTracks = whole;
    // The track count is a big-endian 16-bit field at bytes 10 and 11. Setting the low byte makes
    // it 5; the warning names byte 10, where the field begins.
    moreTracks[11] = 5;
    std::string hugeLength = whole;
    // Overwrites only the 4 length bytes after "MTrk". The value 0xFFFFFFF0 is 4294967280, close
    // enough to the 32-bit limit that adding the chunk's offset in 32 bits would wrap round and
    // hide the overrun.
    hugeLength.replace(track2 + 4, 4, "\xFF\xFF\xFF\xF0");
    // The warnings field holds all warnings of one file as they appear on its single line, joined
    // by " | ". "cut short" yields two: the chunk is longer than the file, and End_track is gone.
    // The last event left is the pitch bend at time 50, so End_track is put there and not at its
    // former 96.
    struct Row {
        const char* name;
        std::string bytes;
        std::string warnings;
    } rows[] = {
        // Cut before the End_track of the last track (its time step and three bytes).
        {"cut short", whole.substr(0, whole.size() - 4),
         "byte " + std::to_string(track2) + ": track chunk length " + track2Length +
             " runs past the end of the file; read to the end | byte " +
             std::to_string(whole.size() - 4) + ": track 2 has no End_track; added at time 50"},
        {"more tracks named than held", moreTracks,
         "byte 10: the header names 5 tracks, the file holds 2"},
        {"track length 0xFFFFFFF0", hugeLength,
         "byte " + std::to_string(track2) +
             ": track chunk length 4294967280 runs past the end of the file; read to the end"},
    };
    for (const Row& row : rows) {
        for (const bool strict : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (strict ? ", strict" : ""));
            // A new folder for each variant and mode: the outputs of a previous run, such as
            // a_x.mid, would otherwise count as sources and the next run would be refused.
            Folder f;
            midiFromCsv(f.src / "a.mid", kTwoChannels);
            writeText(f.src / "d.mid", row.bytes);
            std::vector<std::string> args = {"--suffix", "_x", "--report", "r.json", "src"};
            if (strict)
                args.insert(args.begin(), "--strict");
            const RunResult r = f.remap(args);
            EXPECT_EQ(r.status, strict ? 1 : 0);
            // Standard error: the progress line, then one line for the damaged file.
            const auto err = lines(r.err);
            // Has to be an assertion that stops the test, because the next check indexes the
            // second line.
            ASSERT_EQ(err.size(), 2u) << r.err;
            EXPECT_EQ(err[1], std::string("tonalis-cli: src/d.mid: ") +
                                  (strict ? "damaged, not written (--strict): "
                                          : "damaged, read around: ") +
                                  row.warnings);
            // None of the three kinds of damage costs a note, so the file read around counts in
            // full (8 moved, 2 removed for two files). With --strict it counts as failed and as
            // damaged, and its notes drop out of the totals, leaving the 4 and 1 of a.mid.
            EXPECT_EQ(r.out, strict ? "Files: 2 read, 1 written, 0 unchanged, 1 failed, 1 "
                                      "damaged. Notes: 4 moved, 1 removed, 0 kept.\n"
                                    : "Files: 2 read, 2 written, 0 unchanged, 0 failed, 1 "
                                      "damaged. Notes: 8 moved, 2 removed, 0 kept.\n");
            EXPECT_EQ(fs::exists(f.src / "d_x.mid"), !strict);
            EXPECT_TRUE(fs::exists(f.src / "a_x.mid"));
            const json report = json::parse(readText(f.root / "r.json"));
            EXPECT_EQ(report["summary"]["damaged"], 1);
            // Entry 1 is d.mid, as the report lists a.mid before it. Damage is counted in the
            // summary in both modes; only the status of the file differs.
            EXPECT_EQ(report["files"][1]["status"], strict ? "failed" : "written");
        }
    }
}

// A clash between a planned output and a source is found before the first write and refuses the
// whole run with status 2, unlike a damaged file, which fails alone with status 1.
TEST(Program, RefusesBeforeWritingAnything) {
    SKIP_ON_WINDOWS("the expected messages spell paths with '/', which Windows spells with '\\'");
    Folder f;
    midiFromCsv(f.src / "a.mid", kTwoChannels);
    midiFromCsv(f.src / "a_x.mid", kTwoChannels); // an earlier run's new file is now a source
    const RunResult r = f.remap({"--suffix", "_x", "src"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("src/a_x.mid: the new file of src/a.mid would replace a source file"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("refused: no file was written"), std::string::npos);
    // The listing also rules out a_x_x.mid, the output of the second source, which on its own
    // clashes with nothing.
    EXPECT_EQ(filesBelow(f.src), (std::vector<std::string>{"a.mid", "a_x.mid"}));
}

// An output folder that cannot be made is found per file while converting, so the run ends with
// status 1 and not with the refusal status 2.
TEST(Program, UnwritableOutputFolders) {
    SKIP_ON_WINDOWS("the expected messages spell paths with '/', which Windows spells with '\\'");
    Folder f;
    midiFromCsv(f.src / "a.mid", kTwoChannels);
    midiFromCsv(f.src / "b.mid", kTwoChannels);
    // A folder on the way that is a file.
    writeText(f.root / "blocked", "x");
    // A path below a plain file can be created by no user, root included, so this case needs no
    // check of rights like the read-only folder test. Without --suffix, new files get the ending
    // _converted_to_XXX.
    const RunResult r = f.remap({"--out", "blocked/out", "src"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("src/a.mid: blocked/out/a_converted_to_XXX.mid: cannot create the folder"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(filesBelow(f.src), (std::vector<std::string>{"a.mid", "b.mid"}));
}

#ifndef _WIN32
TEST(Program, AReadOnlyOutputFolder) {
    Folder f;
    midiFromCsv(f.src / "a.mid", kTwoChannels);
    fs::create_directories(f.root / "ro");
    fs::permissions(f.root / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    // Asks the system whether the missing write right really binds this user, since root passes
    // such checks. It must be asked while the folder is still read-only.
    const bool enforced = ::access((f.root / "ro").c_str(), W_OK) != 0;
    const RunResult r = f.remap({"--out", "ro", "src"});
    // The rights are given back before any check or skip can leave the test, so that the folder
    // can be listed below and removed afterwards whatever the outcome.
    fs::permissions(f.root / "ro", fs::perms::owner_all);
    if (!enforced)
        GTEST_SKIP() << "this user may write into read-only folders (root)";
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("src/a.mid: ro/a_converted_to_XXX.mid: cannot write in the folder: "
                         "Permission denied"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(filesBelow(f.root / "ro").empty());
}

// A sub-folder that cannot be read fails the run by name; the other files are converted.
TEST(Program, AnUnreadableSubFolder) {
    Folder f;
    midiFromCsv(f.src / "a.mid", kTwoChannels);
    midiFromCsv(f.src / "locked" / "b.mid", kTwoChannels);
    fs::permissions(f.src / "locked", fs::perms::none);
    // As in the read-only case, the answer is taken while the rights are still withdrawn, and
    // acted on only after they are restored.
    const bool enforced = ::access((f.src / "locked").c_str(), R_OK) != 0;
    const RunResult r = f.remap({"--recursive", "--out", "out", "src"});
    fs::permissions(f.src / "locked", fs::perms::owner_all);
    if (!enforced)
        GTEST_SKIP() << "this user may read folders without read rights (root)";
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("tonalis-cli: src/locked: folder not searched: Permission denied\n"),
              std::string::npos)
        << r.err;
    // The locked folder has a count of its own: b.mid was never seen, so it is neither read nor
    // failed. The status is still 1, because the run did not cover all it was asked to.
    EXPECT_NE(r.out.find("Files: 1 read, 1 written, 0 unchanged, 0 failed, 1 folder not "
                         "searched. Notes:"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(filesBelow(f.root / "out"), std::vector<std::string>{"a_converted_to_XXX.mid"});
}
#endif

// The longest name a file may have (255 bytes) for a new file: the temporary names of the
// writer are short.
TEST(Program, ANewFileOfTheLongestName) {
    Folder f;
    // The ending is 21 bytes long, so the base gets 234 and the new name is exactly 255. The
    // source name, at 238, is well within the limit. A temporary name made by adding to the final
    // one would be too long to create.
    const std::string base(255 - std::string("_converted_to_XXX.mid").size(), 'n');
    midiFromCsv(f.src / (base + ".mid"), kTwoChannels);
    const RunResult r = f.remap({"--out", "out", "src"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(filesBelow(f.root / "out"), std::vector<std::string>{base + "_converted_to_XXX.mid"});
}

#ifndef _WIN32 // named pipes are POSIX
// The report and the macro go into a named pipe (or a device) that stands at their path, and
// through a link to the file it names; neither is replaced by a plain file.
TEST(Program, ReportAndMacroGoIntoPipesAndThroughLinks) {
    // Both writers go through the same three targets, as each must open what stands at the path
    // and write into it; writing a temporary file and renaming it over the path would put a plain
    // file there.
    for (const bool macro : {false, true}) {
        for (const char* at : {"pipe", "link to a pipe", "link to a file"}) {
            SCOPED_TRACE(std::string(macro ? "macro: " : "report: ") + at);
            Folder f;
            midiFromCsv(f.src / "a.mid", kTwoChannels);
            // The reader has to be in place before the program starts: opening a named pipe for
            // writing waits until someone opens it for reading, and the run would hang.
            tonalis::testing_support::FifoReader pipe(f.root / "pipe");
            ASSERT_TRUE(pipe.ready());
            writeText(f.root / "file", "old");
            // One side is made a std::string so that the text is compared; two char pointers would
            // be compared by address.
            const std::string name = at == std::string("pipe") ? "pipe" : "link";
            // The link's target is a bare name, which is resolved from the folder holding the
            // link, so it works whatever the working folder is.
            if (name == "link")
                fs::create_symlink(at == std::string("link to a pipe") ? "pipe" : "file",
                                   f.root / "link");
            const RunResult r =
                macro ? cli({"macro", "--map", "map.txt", "--title", "T", "--out", name}, f.root)
                      : f.remap({"--dry-run", "--report", name, "src"});
            EXPECT_EQ(r.status, 0) << r.err;
            // The comma operator ends the reader in the plain-file case too, where what it read is
            // thrown away and the text is taken from the file behind the link.
            const std::string written = at == std::string("link to a file")
                                            ? (pipe.finish(), readText(f.root / "file"))
                                            : pipe.finish();
            EXPECT_NE(written.find(macro ? "<?xml" : "\"files\""), std::string::npos) << written;
            // symlink_status does not follow links, so this looks at the entry itself and would
            // notice a plain file put in its place. The link is checked the same way below.
            EXPECT_TRUE(fs::is_fifo(fs::symlink_status(f.root / "pipe")));
            if (name == "link") {
                EXPECT_TRUE(fs::is_symlink(f.root / "link"));
            }
        }
    }
}
#endif

TEST(Program, NamesWithBlanksQuotesCommandsAndNonAscii) {
    SKIP_ON_WINDOWS("the names hold characters (\") that Windows file names cannot");
    Folder f;
    // Folder, file names and suffix each carry a shell command of their own, numbered 1 to 4. If a
    // path ever went through a shell, the number of the file created would tell which one.
    const fs::path folder = f.root / "q \"x\" $(touch pwned1) `touch pwned2`; & %PATH%";
    std::vector<std::string> names = {"a $(touch pwned3).mid", "b \"quoted\" 'too'.mid",
                                      "Käse – ü ß.mid", "-dash first.mid", " blank .mid"};
#ifndef _WIN32
    // Byte 0xE9 followed by a blank is no valid UTF-8. The report must still come out as valid
    // JSON, since the parser below throws on broken UTF-8.
    names.push_back("Ren\xe9 (not UTF-8).mid"); // a name is bytes here
#endif
    for (const auto& n : names)
        midiFromCsv(folder / n, kTwoChannels);
    // The folder is passed, not the files, so "-dash first.mid" reaches the program by searching
    // and not as an argument. The suffix itself begins with a blank and has to be taken as it is.
    const RunResult r =
        f.remap({"--suffix", " $(touch pwned4) é", "--report", "r.json", folder.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto report = json::parse(readText(f.root / "r.json"));
    EXPECT_EQ(report["summary"]["written"], names.size());
    for (const auto& n : names) {
        SCOPED_TRACE(n);
        // Drops the four characters of ".mid" and rebuilds the expected name byte by byte, so a
        // name that was trimmed, quoted or re-encoded on the way would not be found.
        const fs::path out = folder / (n.substr(0, n.size() - 4) + " $(touch pwned4) é.mid");
        ASSERT_TRUE(fs::is_regular_file(out));
        // An independent reader compares source and output, expecting the 36 and 38 swap on all
        // channels.
        const RunResult m =
            mido({"compare", (folder / n).string(), out.string(), "36:38,38:36", "all"});
        EXPECT_EQ(m.status, 0) << m.err;
    }
    // Nothing ran: no file is named by a command.
    for (const auto& file : filesBelow(f.root))
        EXPECT_NE(fs::path(file).filename().string().rfind("pwned", 0), 0u) << file;
}

// Copies of some real files and the fixture, in one folder.
std::vector<fs::path> someRealFiles(const fs::path& folder, std::size_t count) {
    std::vector<fs::path> out;
    const auto real = debianMidiFiles();
    // Not ASSERT_GE, which needs a function returning void. The loop has its own bound on
    // real.size(), so a short list is reported and then used as far as it goes.
    EXPECT_GE(real.size(), count);
    for (std::size_t i = 0; i < real.size() && i < count; ++i) {
        // The index in front keeps names apart when files from different folders share one;
        // copy_file would fail on the second.
        out.push_back(folder / (std::to_string(i) + "_" + real[i].filename().string()));
        fs::copy_file(real[i], out.back());
    }
    midiFromCsv(folder / "two_channels.mid", kTwoChannels);
    out.push_back(folder / "two_channels.mid");
    return out;
}

TEST(Program, ReportCountsAgreeWithMido) {
    SKIP_ON_WINDOWS("Debian's real MIDI files are listed by dpkg and counted by mido, which a "
                    "Windows program cannot start");
    // Chosen to reach all three outcomes: 42 stays, 35, 36, 38, 60 and 62 move, and the other
    // pitches are removed. 35 goes to 36 while 36 goes to 38, so notes must be counted by their
    // source pitch, not by where they land.
    Folder f({mapLine(35, 36), mapLine(36, 38), mapLine(38, 36), mapLine(42, 42), mapLine(60, 61),
              mapLine(62, 64)});
    const auto files = someRealFiles(f.src, 40);
    const RunResult r = f.remap({"--report", "report.json", "--suffix", "_x", "src"});
    ASSERT_LE(r.status, 1) << r.err;
    const json report = json::parse(readText(f.root / "report.json"));
    // The same six pairs as the transposer file above, as numbers for the check. Change both
    // together.
    const std::map<int, int> map = {{35, 36}, {36, 38}, {38, 36}, {42, 42}, {60, 61}, {62, 64}};

    std::vector<std::string> args = {"counts"};
    // The sources are taken from the report and made into full paths. mido's result is keyed by
    // these strings, so the loop below has to build them in exactly the same way to find the
    // counts.
    for (const auto& file : report["files"])
        args.push_back((f.root / file["source"].get<std::string>()).string());
    const RunResult m = mido(args);
    ASSERT_EQ(m.status, 0) << m.err;
    const json counts = json::parse(m.out);

    std::uint64_t moved = 0, removed = 0, kept = 0;
    for (const auto& file : report["files"]) {
        const std::string source = (f.root / file["source"].get<std::string>()).string();
        SCOPED_TRACE(source);
        ASSERT_NE(file["status"], "failed");
        // The loops below walk only the channels mido found, so this size check is what catches a
        // channel that the report has in excess.
        EXPECT_EQ(file["channels"].size(), counts[source].size());
        for (const auto& [channel, notes] : counts[source].items()) {
            for (const auto& [note, n] : notes.items()) {
                SCOPED_TRACE(channel + " " + note);
                const json& entry = file["channels"][channel][note];
                EXPECT_EQ(entry["notes"], n);
                const int pitch = std::stoi(note);
                const auto at = map.find(pitch);
                // Three cases by source pitch: in no line means removed (40), a different target
                // means moved (60 to 61), the same target means kept (42). Each adds mido's count
                // n, not the report's, so the totals checked at the end stay independent of the
                // report.
                if (at == map.end()) {
                    EXPECT_EQ(entry["removed"], true);
                    removed += n.get<std::uint64_t>();
                } else if (at->second != pitch) {
                    EXPECT_EQ(entry["movedTo"], at->second);
                    moved += n.get<std::uint64_t>();
                } else {
                    EXPECT_EQ(entry["keptAt"], pitch);
                    kept += n.get<std::uint64_t>();
                }
            }
        }
        // Only written files are looked up on disk; a file whose notes all stay as they are may be
        // reported with another status.
        if (file["status"] == "written") {
            EXPECT_TRUE(fs::is_regular_file(f.root / file["output"].get<std::string>()));
        }
    }
    EXPECT_EQ(report["summary"]["notesMoved"], moved);
    EXPECT_EQ(report["summary"]["notesRemoved"], removed);
    EXPECT_EQ(report["summary"]["notesKept"], kept);
    EXPECT_EQ(report["summary"]["read"], files.size());
}

TEST(Program, ChannelsLeaveEveryOtherChannelAsItWas) {
    SKIP_ON_WINDOWS("Debian's real MIDI files are listed by dpkg and counted by mido, which a "
                    "Windows program cannot start");
    Folder f;
    const auto files = someRealFiles(f.src, 12);
    struct Row {
        std::string channels;
        std::vector<std::string> args;
    } rows[] = {{"10", {"--channel", "10"}}, {"1,10", {"--channel", "1", "--channel", "10"}}};
    // The option counts channels from 1, the CSV fixture from 0: --channel 10 means the drums on
    // 9, --channel 1 the melody on 0. The second run also takes the first one's outputs as
    // sources, but its suffix differs, so two_channels_10.mid becomes two_channels_10_1,10.mid and
    // nothing clashes.
    for (const Row& row : rows) {
        const std::string& channels = row.channels;
        SCOPED_TRACE(channels);
        std::vector<std::string> args = row.args;
        args.insert(args.end(), {"--suffix", "_" + channels, "src"});
        const RunResult r = f.remap(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // Walks the originals collected before the first run; outputs that later became sources
        // are not compared.
        for (const fs::path& source : files) {
            const std::string name = source.filename().string();
            const fs::path out =
                source.parent_path() / (name.substr(0, name.size() - 4) + "_" + channels + ".mid");
            if (!fs::exists(out))
                continue; // nothing changed on those channels
            SCOPED_TRACE(name);
            const RunResult m =
                mido({"compare", source.string(), out.string(), "36:38,38:36", channels});
            EXPECT_EQ(m.status, 0) << m.err;
        }
        // Real files may have no notes to change on these channels and are then passed over. The
        // fixture has notes 36 and 38 on both, so its output must exist, which proves that at
        // least one comparison took place.
        EXPECT_TRUE(fs::exists(f.src / ("two_channels_" + channels + ".mid")));
    }
}

// With several jobs files finish in varying order. Neither the bytes written nor the order of
// entries in the report may depend on that.
TEST(Program, TheSameOutputsAndReportWithOneJobOrEight) {
    SKIP_ON_WINDOWS(
        "Debian's real MIDI files are listed by dpkg, which a Windows program cannot start");
    Folder f;
    someRealFiles(f.src, 60);
    std::map<std::string, Bytes> first;
    std::string firstReport;
    for (const char* jobs : {"1", "8"}) {
        SCOPED_TRACE(jobs);
        // The second run must create each output itself; a file left by the first would hide one
        // that it failed to write.
        fs::remove_all(f.root / "out");
        const RunResult r =
            f.remap({"--jobs", jobs, "--out", "out", "--report", "report.json", "src"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::map<std::string, Bytes> now;
        for (const auto& file : filesBelow(f.root / "out"))
            now[file] = readBytes(f.root / "out" / file);
        // An empty first is also the sign for the first pass, so a run without outputs would pass
        // itself off as the first one again. This check reports it.
        EXPECT_FALSE(now.empty());
        if (first.empty()) {
            first = now;
            firstReport = readText(f.root / "report.json");
        } else {
            // Compares names and contents together, so an extra, absent or differing file fails
            // here. The report is compared as text, so it may hold nothing that varies between
            // runs, such as the number of jobs.
            EXPECT_EQ(now, first);
            EXPECT_EQ(readText(f.root / "report.json"), firstReport);
        }
    }
}

TEST(Program, DryRunWritesNothingButTellsEverything) {
    SKIP_ON_WINDOWS("the expected messages spell paths with '/', which Windows spells with '\\'");
    Folder f;
    midiFromCsv(f.src / "a.mid", kTwoChannels);
    midiFromCsv(f.src / "sub" / "b.mid", kTwoChannels);
    const RunResult r =
        f.remap({"--dry-run", "--recursive", "--out", "out", "--report", "r.json", "src"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The notes are counted by a full conversion in memory: 4 moved and 1 removed in each of two
    // files, as a real run would say. The report is still written, being the one file a dry run is
    // asked for.
    EXPECT_EQ(r.out, "Files: 2 read, 2 to write (dry run: nothing written), 0 unchanged, 0 "
                     "failed. Notes: 8 moved, 2 removed, 0 kept.\n");
    EXPECT_FALSE(fs::exists(f.root / "out"));
    const json report = json::parse(readText(f.root / "r.json"));
    EXPECT_EQ(report["dryRun"], true);
    EXPECT_EQ(report["files"][1]["status"], "would be written");
    // The sub-folder is kept below the output folder, so files of the same name in different
    // sub-folders do not meet.
    EXPECT_EQ(report["files"][1]["output"], "out/sub/b_converted_to_XXX.mid");
    // Progress on standard error, which is no terminal here: plain lines.
    EXPECT_NE(r.err.find("2/2 files"), std::string::npos) << r.err;
}

// What a run leaves out is said: sub-folders without --recursive, AppleDouble files beside the
// MIDI files. ".midi" and ".kar" files are MIDI files whose new files keep their extension.
TEST(Program, SaysWhatWasNotDone) {
    Folder f;
    midiFromCsv(f.src / "a.mid", kTwoChannels);
    // Exact copies of a.mid, so that at the end all outputs can be compared with one file. The
    // capitals in .KAR test that extensions are recognised in either case.
    for (const char* copy : {"Song.midi", "sub/Karaoke.KAR", "sub/deep/c.mid"}) {
        fs::create_directories((f.src / copy).parent_path());
        fs::copy_file(f.src / "a.mid", f.src / copy);
    }
    // Makes the hint's count 2, "sub" and "empty": only folders directly in src are counted, not
    // sub/deep below, and one without MIDI files counts too.
    fs::create_directories(f.src / "empty");
    // As macOS writes them on foreign disks: metadata, no MIDI file.
    writeText(f.src / "._a.mid", std::string("\0\x05\x16\x07\0\x02\0\0Mac OS X", 16));
    writeText(f.src / "sub" / "._Karaoke.KAR", std::string("\0\x05\x16\x07", 4));
    const std::string hint = "tonalis-cli: hint: 2 sub-folders of src" +
                             std::string(1, tonalis::separator()) +
                             " not searched; add --recursive to include them";

    // A dry run, so the recursive run after it starts from the same sources.
    const RunResult flat = f.remap({"--dry-run", "--report", "flat.json", "src"});
    EXPECT_EQ(flat.status, 0) << flat.err;
    const auto flatErr = lines(flat.err);
    EXPECT_NE(std::find(flatErr.begin(), flatErr.end(), hint), flatErr.end()) << flat.err;
    EXPECT_NE(flat.out.find(", 0 failed, 1 AppleDouble file (._*) skipped. "), std::string::npos)
        << flat.out;
    const json flatReport = json::parse(readText(f.root / "flat.json"));
    EXPECT_EQ(flatReport["subFoldersNotSearched"],
              json::parse(R"([{"folder": "src", "subFolders": 2}])"));
    EXPECT_EQ(flatReport["appleDoubleSkipped"], 1);

    // ._Karaoke.KAR is met twice here, once by the search and once by its own path. Together with
    // ._a.mid the count has to be 2, not 3.
    const RunResult tree = f.remap({"--suffix", "_x", "--recursive", "--report", "tree.json", "src",
                                    (f.src / "sub" / "._Karaoke.KAR").string()});
    EXPECT_EQ(tree.status, 0) << tree.err;
    EXPECT_EQ(tree.err.find("hint:"), std::string::npos) << tree.err;
    // Named on the command line too, an AppleDouble file is skipped (and counted once).
    EXPECT_NE(tree.out.find(", 0 failed, 2 AppleDouble files (._*) skipped. "), std::string::npos)
        << tree.out;
    const json treeReport = json::parse(readText(f.root / "tree.json"));
    EXPECT_EQ(treeReport["subFoldersNotSearched"], json::array());
    EXPECT_EQ(treeReport["appleDoubleSkipped"], 2);

    // Exact listing in byte order, with capitals before small letters. Karaoke.KAR gives
    // Karaoke_x.kar: the kind of extension is kept but written in small letters. The AppleDouble
    // files have no output.
    EXPECT_EQ(filesBelow(f.src),
              (std::vector<std::string>{"._a.mid", "Song.midi", "Song_x.midi", "a.mid", "a_x.mid",
                                        "sub/._Karaoke.KAR", "sub/Karaoke.KAR", "sub/Karaoke_x.kar",
                                        "sub/deep/c.mid", "sub/deep/c_x.mid"}));
    // The same MIDI file whatever its extension.
    const auto expected = readBytes(f.src / "a_x.mid");
    EXPECT_EQ(readBytes(f.src / "Song_x.midi"), expected);
    EXPECT_EQ(readBytes(f.src / "sub" / "Karaoke_x.kar"), expected);
}

TEST(Program, MacroIsTheWindowsMacro) {
    // 36 and 38 are swapped by way of 100 and 101, so neither group of notes merges with the other
    // halfway. 52 and 53 share the pitch 102 because both end on 55, and 60 to 72 is a delete
    // range.
    Folder f({"36   38   100", "38   36   101", "40   41", "52   55   102", "53   55   102",
              "60   72   DEL"});
    // The title holds a quote, an ampersand and angle brackets, which have to be escaped in XML.
    // The comparison below then covers the escaping of both programs as well.
    const RunResult toStdout =
        cli({"macro", "--map", "map.txt", "--title", "Kit \"A\" & <B>", "--group", "G"}, f.root);
    ASSERT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_EQ(toStdout.err, ""); // the worked example: the macro does what the map asks
    const RunResult toFile = cli({"macro", "--map", "map.txt", "--title", "Kit \"A\" & <B>",
                                  "--group", "G", "--out", "kit.studioonemacro"},
                                 f.root);
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(readText(f.root / "kit.studioonemacro"), toStdout.out);

    // The window's macro run with the same fields, saved through a scripted dialog.
    fs::create_directories(f.root / "app" / "transposer");
    fs::copy_file(f.map, f.root / "app" / "transposer" / "map.txt");
    tonalis::PageTwo page;
    page.ComboBox2 = "map.txt";
    page.Edit4 = "Kit \"A\" & <B>";
    page.Edit6 = "G";
    tonalis::Memos memos;
    tonalis::RunLog log(memos.MemoLog);
    tonalis::ScriptedDialogs dialogs;
    // Each press of the button that gets as far as the save dialog takes its answer from this
    // queue, so one has to be added before each run.
    dialogs.saveAnswers.push_back((f.root / "window.studioonemacro").string());
    tonalis::SaveDialogState save = tonalis::makeSaveDialog1();
    tonalis::MacroRun run((f.root / "app").string(), page, memos, log, dialogs, save);
    run.Button4Click();
    // Byte for byte the same macro from the window and from the command line; a change to only one
    // of them fails here.
    EXPECT_EQ(readText(f.root / "window.studioonemacro"), toStdout.out);

    // The window's warnings, for a swap without intermediate pitches.
    writeText(f.root / "swap.txt", transposerText({"36   38", "38   36"}));
    // Without intermediate pitches the notes moved from 36 to 38 are moved back by the second
    // line. That is worth a warning but no error, so the status stays 0.
    const RunResult swap = cli({"macro", "--map", "swap.txt", "--title", "Swap"}, f.root);
    EXPECT_EQ(swap.status, 0);
    ASSERT_FALSE(swap.err.empty());
    for (const std::string& line : lines(swap.err))
        EXPECT_EQ(line.rfind("Warning - ", 0), 0u) << line;
    fs::create_directories(f.root / "app" / "transposer");
    fs::copy_file(f.root / "swap.txt", f.root / "app" / "transposer" / "swap.txt");
    // The same run object is used again and must see the new field values and the next dialog
    // answer. This answer holds no path, as only the log is of interest this time.
    page.ComboBox2 = "swap.txt";
    page.Edit4 = "Swap";
    dialogs.saveAnswers.push_back(std::nullopt);
    run.Button4Click();
    std::string windowWarnings;
    // The log also holds other lines, so only the warnings are gathered. The first map gave none,
    // so those found all belong to the swap, and text and order must match standard error exactly.
    for (const std::string& line : memos.MemoLog.lines())
        if (line.rfind("Warning - ", 0) == 0)
            windowWarnings += line + "\n";
    EXPECT_EQ(swap.err, windowWarnings);

    // The macro never replaces its own transposer file.
    const std::string before = readText(f.map);
    // The path is spelled "./map.txt", so a comparison of the names as text would miss that it is
    // the map. The run is refused and the content must be unchanged.
    const RunResult onMap =
        cli({"macro", "--map", "map.txt", "--title", "T", "--out", "./map.txt"}, f.root);
    EXPECT_EQ(onMap.status, 2);
    EXPECT_EQ(readText(f.map), before);
}

TEST(Program, MacroAndCheckSayWhatTheMapCannotDo) {
    // Lines the macro cannot carry out are named on standard error; pitches in other integer
    // forms reach the macro as decimal numbers.
    Folder f({"36   $26  200", "40   28   DEL", "42   +44", "050  51", "50   52"});
    const RunResult macro = cli({"macro", "--map", "map.txt", "--title", "T"}, f.root);
    EXPECT_EQ(macro.status, 0);
    EXPECT_EQ(macro.err,
              "Warning - intermediate pitch 200 of 36->$26 (via 200) lies outside 0-127: notes of "
              "36 are lost in the DAW, not moved to 38.\n"
              "Warning - the delete range 40..28 DEL selects no note: write the lower pitch "
              "first.\n"
              "Warning - source 50 is written in different forms in 050->51 and 50->52: notes of "
              "50 end on 51.\n");
    // The macro must hold the values, not the spellings: $26 as 38 and +44 as 44. The searches for
    // '$' and '+' below go through the whole text, so no other field may carry the old form
    // either.
    EXPECT_NE(macro.out.find("\t\t<CommandArgument name=\"SetValue\" value=\"38\"/>"),
              std::string::npos);
    EXPECT_NE(macro.out.find("\t\t<CommandArgument name=\"SetValue\" value=\"44\"/>"),
              std::string::npos);
    EXPECT_EQ(macro.out.find('$'), std::string::npos);
    EXPECT_EQ(macro.out.find('+'), std::string::npos);

    const RunResult check = cli({"check", "--map", "map.txt"}, f.root);
    EXPECT_EQ(check.status, 0);
    // The converter and the macro differ on a source listed twice. The converter uses the later
    // line, so 50 goes to 52. The macro runs its steps in order, so the first moves the notes to
    // 51 and the second finds none left.
    EXPECT_NE(check.out.find("\n50 \"High Tom\" -> 52 \"Chinese Cymbal\"\nWarning - source 50 is "
                             "listed on line 5 (\"050  51\") "
                             "and line 6 (\"50   52\"); the later line wins, the earlier is "
                             "ignored.\n"),
              std::string::npos)
        << check.out;
}

TEST(Program, CheckTellsWhatTheMapDoes) {
    Folder f({" 36  24", "38   40", "42   42", "49   57   DEL"});
    const RunResult r = cli({"check", "--map", "map.txt"}, f.root);
    EXPECT_EQ(r.status, 0);
    // The whole text is compared. The last line is the complement of the four sources 36, 38, 42
    // and 49 in 0-127, so 57, only a target, counts as removed. 24 lies below the General MIDI
    // drum names and is printed bare. DEL affects only the macro: for the converter the line still
    // moves 49 to 57.
    EXPECT_EQ(r.out, "map.txt: valid, 4 lines\n"
                     "36 \"Bass Drum 1\" -> 24\n"
                     "38 \"Acoustic Snare\" -> 40 \"Electric Snare\"\n"
                     "42 \"Closed Hi Hat\" stays 42\n"
                     "49 \"Crash Cymbal 1\" -> 57 \"Crash Cymbal 2\" (a delete range 49-57 in a "
                     "macro)\n"
                     "Removed (listed by no line): 0-35, 37, 39-41, 43-48, 50-127\n");
}

} // namespace
