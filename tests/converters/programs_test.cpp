// The two programs as the tool starts them: exit statuses, the lines on standard error, and
// the output file, which is either complete or not touched at all.

#include "support.h"

#include <gtest/gtest.h>

using namespace convtest;

namespace {

// The closing event of a track: delta 0, then FF 2F 00. mtrk does not add it, so a row that leaves
// it out gets a track with no end. It has to stay above kMidi, since objects at namespace scope in
// one file are initialised in the order of their definitions and kMidi is built from it.
const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};
// Put into the output file before a run: finding it unchanged afterwards shows that a failed
// conversion did not even truncate the file.
const std::string kPrevious = "previous content\n";

const std::string kCsvBefore = "0, 0, Header, 0, 1, 96\n"
                               "1, 0, Start_track\n"
                               "1, 0, Note_on_c, 9, 36, 100\n";
// Time 96 becomes the delta 0x60 in kMidi, and End_track at the same time gets delta 0. A record
// skipped in between must leave that 0x60 as it is.
const std::string kCsvAfter = "1, 96, Note_off_c, 9, 36, 0\n"
                              "1, 96, End_track\n"
                              "0, 0, End_of_file\n";
// The MIDI file of kCsvBefore + kCsvAfter.
const Bytes kMidi = mthd(0, 1, 96) + mtrk(Bytes{0x00, 0x99, 36, 100, 0x60, 0x89, 36, 0} + kEnd);

struct MidicsvRow {
    const char* name;
    Bytes input;
    int status;
    std::string err;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MidicsvRow; without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const MidicsvRow& row, std::ostream* os) {
    *os << row.name;
}

class MidicsvDamage : public testing::TestWithParam<MidicsvRow> {};

TEST_P(MidicsvDamage, GivesItsStatusAndLineAndNoHalfWrittenFile) {
    const MidicsvRow& row = GetParam();
    TempFolder work;
    writeBytes(work / "in.mid", row.input);
    writeText(work / "out.csv", kPrevious);
    // The names are relative to the work folder, so the messages read in.mid and the expected text
    // does not depend on where the folder lies.
    const RunResult r = run(midicsv(), {"in.mid", "out.csv"}, work.path());
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.err, row.err);
    EXPECT_EQ(r.out, "");
    // An extra name here would be a temporary file left behind by the run.
    EXPECT_EQ(work.names(), (std::vector<std::string>{"in.mid", "out.csv"}));
    if (row.status == 0) {
        EXPECT_EQ(readText(work / "out.csv"), kCsvBefore + kCsvAfter);
    } else {
        EXPECT_EQ(readText(work / "out.csv"), kPrevious);
    }
}

// Offsets count from the start of the file: the header chunk takes 14 bytes, the id and length of
// the track chunk 8, so the first event begins at byte 22. A truncated event or an overlong
// quantity is reported at its delta, byte 22, a stray data byte at itself, byte 23. The missing
// End_track is reported where the data ends, 22 + 8 = 30. Row names become test names, so they
// must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Programs, MidicsvDamage,
    testing::Values(
        MidicsvRow{"NoMThd", text("MThe"), 1,
                   "Midicsv.exe: in.mid: byte 0: not a Standard MIDI File: no MThd header\n"},
        MidicsvRow{"ChunkLengthPastEndWithTruncatedEvent",
                   mthd(0, 1, 96) + text("MTrk") + Bytes{0, 0, 0, 99, 0x00, 0x99, 36}, 1,
                   "Midicsv.exe: in.mid: byte 14: warning: track chunk length 99 runs past the "
                   "end of the file; read to the end\n"
                   "Midicsv.exe: in.mid: byte 22: truncated event: track 1 ends inside it\n"},
        MidicsvRow{"TruncatedMetaEvent", mthd(0, 1, 96) + mtrk({0x00, 0xFF, 0x03, 0x05, 'a'}), 1,
                   "Midicsv.exe: in.mid: byte 22: truncated event: track 1 ends inside it\n"},
        MidicsvRow{"VlqOfFiveBytes",
                   mthd(0, 1, 96) + mtrk(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xC0, 0x01} + kEnd), 1,
                   "Midicsv.exe: in.mid: byte 22: variable-length quantity longer than four "
                   "bytes\n"},
        MidicsvRow{"DataByteWithNoStatus", mthd(0, 1, 96) + mtrk(Bytes{0x00, 0x24, 0x64} + kEnd), 1,
                   "Midicsv.exe: in.mid: byte 23: data byte 0x24 with no status byte to run "
                   "on\n"},
        MidicsvRow{"TrackWithoutEndIsReadWithAWarning",
                   mthd(0, 1, 96) + mtrk(Bytes{0x00, 0x99, 36, 100, 0x60, 0x89, 36, 0}), 0,
                   "Midicsv.exe: in.mid: byte 30: warning: track 1 has no End_track; added at "
                   "time 96\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// status and written are independent: skipping a bad record gives status 1 and still writes the
// file, while stopping at the first error or having no Header gives status 1 with nothing written.
struct CsvmidiRow {
    const char* name;
    std::vector<std::string> options;
    std::string input;
    int status;
    std::string err;
    bool written; // else out.mid keeps its previous content
};

void PrintTo(const CsvmidiRow& row, std::ostream* os) {
    *os << row.name;
}

class CsvmidiDamage : public testing::TestWithParam<CsvmidiRow> {};

TEST_P(CsvmidiDamage, GivesItsStatusAndLinesAndNoHalfWrittenFile) {
    const CsvmidiRow& row = GetParam();
    TempFolder work;
    writeText(work / "in.csv", row.input);
    writeText(work / "out.mid", kPrevious);
    std::vector<std::string> args = row.options;
    args.insert(args.end(), {"in.csv", "out.mid"});
    const RunResult r = run(csvmidi(), args, work.path());
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.err, row.err);
    EXPECT_EQ(work.names(), (std::vector<std::string>{"in.csv", "out.mid"}));
    if (row.written) {
        // The wrong record is skipped, everything else is written.
        EXPECT_EQ(readBytes(work / "out.mid"), kMidi);
    } else {
        EXPECT_EQ(readText(work / "out.mid"), kPrevious);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, CsvmidiDamage,
    testing::Values(
        CsvmidiRow{"UnknownRecordType",
                   {},
                   kCsvBefore + "1, 10, Note_of_c, 9, 36, 0\n" + kCsvAfter,
                   1,
                   "Csvmidi.exe: in.csv: line 4: unknown record type 'Note_of_c'; record "
                   "skipped\n",
                   true},
        CsvmidiRow{"BadEscapeAndTimeBackwards",
                   {},
                   kCsvBefore + "1, 10, Text_t, \"\\x\"\n1, 96, Note_off_c, 9, 36, 0\n" +
                       "1, 50, Tempo, 500000\n1, 96, End_track\n0, 0, End_of_file\n",
                   1,
                   "Csvmidi.exe: in.csv: line 4: Text_t: text has a bad escape '\\x\"' (use \\\\ "
                   "or \\ and three octal digits); record skipped\n"
                   "Csvmidi.exe: in.csv: line 6: Tempo: time 50 is earlier than the record "
                   "before it (96); record skipped\n",
                   true},
        CsvmidiRow{"StopAtFirstError",
                   {"-z"},
                   kCsvBefore + "1, 10, Note_of_c, 9, 36, 0\n1, 10, Tempo, 0\n" + kCsvAfter,
                   1,
                   "Csvmidi.exe: in.csv: line 4: unknown record type 'Note_of_c'\n"
                   "Csvmidi.exe: no MIDI file written\n",
                   false},
        CsvmidiRow{"NoHeader",
                   {},
                   "1, 0, Start_track\n1, 0, End_track\n",
                   1,
                   "Csvmidi.exe: in.csv: line 1: Start_track before the Header; a valid Header "
                   "must come first\n"
                   "Csvmidi.exe: no MIDI file written\n",
                   false},
        CsvmidiRow{"MissingEndTrackIsAWarning",
                   {},
                   kCsvBefore + "1, 96, Note_off_c, 9, 36, 0\n",
                   0,
                   "Csvmidi.exe: in.csv: line 4: warning: track 1 has no End_track; closed at "
                   "time 96\n",
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvmidiDamage, WritesWhatIsLeftAfterSkippingRecords) {
    TempFolder work;
    writeText(work / "in.csv", kCsvBefore + "1, 10, Tempo, 0\n1, 20, Tempo, 500000\n" + kCsvAfter);
    const RunResult r = run(csvmidi(), {"in.csv", "out.mid"}, work.path());
    EXPECT_EQ(r.status, 1);
    // Tempo 0 is dropped, the one at time 20 stays: delta 0x14, then 500000 as the three bytes 07
    // A1 20. The Note_off_c follows 96 - 20 = 76 ticks later, so its delta is 0x4C instead of
    // 0x60.
    EXPECT_EQ(readBytes(work / "out.mid"),
              mthd(0, 1, 96) + mtrk(Bytes{0x00, 0x99, 36, 100, 0x14, 0xFF, 0x51, 0x03, 0x07, 0xA1,
                                          0x20, 0x4C, 0x89, 36, 0} +
                                    kEnd));
}

TEST(Programs, ALargeFileReadInBlocksGivesWhatStandardInputGives) {
    // Over a megabyte, with a wrong record near the end: its line number counts every block.
    std::string csv = "0, 0, Header, 0, 1, 96\n1, 0, Start_track\n";
    const int notes = 40000;
    // Every second note has velocity 0 but stays a Note_on_c on channel 9, so the notes can all
    // share one status byte.
    for (int i = 0; i < notes; ++i)
        csv += "1, " + std::to_string(i * 10) + ", Note_on_c, 9, " + std::to_string(36 + i % 40) +
               ", " + std::to_string(i % 2 ? 0 : 100) + "\n";
    csv += "1, 400000, Note_of_c, 9, 36, 0\n1, 400000, End_track\n0, 0, End_of_file\n";
    ASSERT_GT(csv.size(), std::size_t{1} << 20);
    TempFolder work;
    writeText(work / "in.csv", csv);
    const RunResult fromFile = run(csvmidi(), {"in.csv", "out.mid"}, work.path());
    const RunResult fromStdin = run(csvmidi(), {"-", "-"}, work.path(), csv);
    const std::string line = std::to_string(notes + 3);
    EXPECT_EQ(fromFile.status, 1);
    EXPECT_EQ(fromFile.err, "Csvmidi.exe: in.csv: line " + line +
                                ": unknown record type 'Note_of_c'; record skipped\n");
    EXPECT_EQ(fromStdin.status, 1);
    EXPECT_EQ(fromStdin.err, "Csvmidi.exe: standard input: line " + line +
                                 ": unknown record type 'Note_of_c'; record skipped\n");
    const Bytes written = readBytes(work / "out.mid");
    // From the second note on each delta is 10, the byte 0x0A, so the two would differ if standard
    // output went through a line-end translation.
    EXPECT_EQ(std::string(written.begin(), written.end()), fromStdin.out);
    // With running status a note takes at least three bytes: one of delta, then key and velocity.
    // The first status byte and the chunk headers put the file above that.
    EXPECT_GT(written.size(), std::size_t(notes * 3));
}

TEST(Programs, FailedConversionCreatesNoFile) {
    TempFolder work;
    writeText(work / "in.mid", "not midi");
    writeText(work / "in.csv", "not csv");
    EXPECT_EQ(run(midicsv(), {"in.mid", "out.csv"}, work.path()).status, 1);
    EXPECT_EQ(run(csvmidi(), {"in.csv", "out.mid"}, work.path()).status, 1);
    // No output exists beforehand in this test, so a failure must leave neither an empty file nor
    // a temporary one.
    EXPECT_EQ(work.names(), (std::vector<std::string>{"in.csv", "in.mid"}));
}

TEST(Programs, ReplaceAnExistingOutputWithTheCompleteFile) {
    TempFolder work;
    writeText(work / "in.csv", kCsvBefore + kCsvAfter);
    writeText(work / "out.mid", kPrevious);
    EXPECT_EQ(run(csvmidi(), {"in.csv", "out.mid"}, work.path()).status, 0);
    EXPECT_EQ(readBytes(work / "out.mid"), kMidi);
    writeText(work / "out.csv", kPrevious);
    EXPECT_EQ(run(midicsv(), {"out.mid", "out.csv"}, work.path()).status, 0);
    EXPECT_EQ(readText(work / "out.csv"), kCsvBefore + kCsvAfter);
    EXPECT_EQ(work.names(), (std::vector<std::string>{"in.csv", "out.csv", "out.mid"}));
}

TEST(Programs, DashAndMissingArgumentsMeanStandardStreams) {
    TempFolder work;
    // Built from iterators because the data contains zero bytes, which would end a C string.
    const std::string midi(kMidi.begin(), kMidi.end());
    const std::string csv = kCsvBefore + kCsvAfter;
    EXPECT_EQ(run(midicsv(), {}, work.path(), midi).out, csv);
    EXPECT_EQ(run(midicsv(), {"-", "-"}, work.path(), midi).out, csv);
    EXPECT_EQ(run(csvmidi(), {}, work.path(), csv).out, midi);
    EXPECT_EQ(run(csvmidi(), {"-"}, work.path(), csv).out, midi);

    writeText(work / "in.csv", csv);
    EXPECT_EQ(run(csvmidi(), {"in.csv"}, work.path()).out, midi);
    EXPECT_EQ(run(midicsv(), {"-", "out.csv"}, work.path(), midi).status, 0);
    EXPECT_EQ(readText(work / "out.csv"), csv);

    // A failed conversion writes nothing to standard output either.
    const RunResult failed = run(midicsv(), {}, work.path(), midi.substr(0, 25));
    // The 25 bytes are the 14 of the header, 8 of the track chunk's id and length, and 00 99 24, a
    // note without its velocity. The length still says 12, hence a warning before the error.
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(failed.err, "Midicsv.exe: standard input: byte 14: warning: track chunk length 12 "
                          "runs past the end of the file; read to the end\n"
                          "Midicsv.exe: standard input: byte 22: truncated event: track 1 ends "
                          "inside it\n");
}

TEST(Programs, EveryStatusOption) {
    TempFolder work;
    const RunResult r = run(csvmidi(), {"-x"}, work.path(),
                            kCsvBefore + "1, 0, Note_on_c, 9, 38, 100\n" + kCsvAfter);
    EXPECT_EQ(r.status, 0);
    // With -x the second note repeats 0x99 although the note before it has the same status;
    // without the option those bytes would be 00 26 64.
    const Bytes expected =
        mthd(0, 1, 96) +
        mtrk(Bytes{0x00, 0x99, 36, 100, 0x00, 0x99, 38, 100, 0x60, 0x89, 36, 0} + kEnd);
    EXPECT_EQ(r.out, std::string(expected.begin(), expected.end()));
}

TEST(Programs, WrongCommandLinesAndUnreadableFilesGiveStatusTwo) {
    TempFolder work;
    writeBytes(work / "in.mid", kMidi);
    writeText(work / "in.csv", kCsvBefore + kCsvAfter);
    std::filesystem::create_directory(work / "folder");
    struct Row {
        const char* name;
        std::string program;
        std::vector<std::string> args;
        std::string firstLine;
    } rows[] = {
        {"three files",
         midicsv(),
         {"in.mid", "a.csv", "b.csv"},
         "Midicsv.exe: too many file arguments (at most an input and an output)"},
        {"unknown option",
         csvmidi(),
         {"-q", "in.csv", "a.mid"},
         "Csvmidi.exe: unknown option '-q'"},
        {"option of the other program",
         midicsv(),
         {"-x", "in.mid", "a.csv"},
         "Midicsv.exe: unknown option '-x'"},
        {"missing input",
         midicsv(),
         {"nothing.mid", "a.csv"},
         "Midicsv.exe: nothing.mid: cannot read: No such file or directory"},
        {"input is a folder",
         csvmidi(),
         {"folder", "a.mid"},
         "Csvmidi.exe: folder: cannot read: it is a folder"},
        {"output folder missing",
         midicsv(),
         {"in.mid", "no/such/a.csv"},
         "Midicsv.exe: no/such/a.csv: cannot write: No such file or directory"},
        {"output is a folder",
         csvmidi(),
         {"in.csv", "folder"},
         "Csvmidi.exe: folder: cannot write: it is a folder"},
        {"output is the input",
         csvmidi(),
         {"in.csv", "./in.csv"},
         "Csvmidi.exe: ./in.csv: is the input file; it is not overwritten"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RunResult r = run(row.program, row.args, work.path());
        EXPECT_EQ(r.status, 2);
        // Only the first line is compared, so text after it is free to change. Without a line end
        // find gives npos and substr takes the whole string.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), row.firstLine);
    }
    EXPECT_EQ(work.names(), (std::vector<std::string>{"folder", "in.csv", "in.mid"}));
    // Checks the last row: ./in.csv and in.csv are different strings for one file, and its content
    // must survive.
    EXPECT_EQ(readText(work / "in.csv"), kCsvBefore + kCsvAfter);
}

TEST(Programs, NamesWithLettersBeyondAscii) {
    TempFolder work;
    const std::string midi = "Grüße ♪.mid", csv = "Ausgabe é.csv", back = "zurück ü.mid";
    writeBytes(work.path() / pathOf(midi), kMidi);
    const RunResult r = run(midicsv(), {midi, csv}, work.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readText(work.path() / pathOf(csv)), kCsvBefore + kCsvAfter);
    EXPECT_EQ(run(csvmidi(), {csv, back}, work.path()).status, 0);
    EXPECT_EQ(readBytes(work.path() / pathOf(back)), kMidi);
    // Messages name the file as given; the same file under another spelling is still found.
    EXPECT_EQ(run(midicsv(), {"fehlt ö.mid", "x.csv"}, work.path()).err,
              "Midicsv.exe: fehlt ö.mid: cannot read: No such file or directory\n");
    EXPECT_EQ(run(csvmidi(), {csv, "./" + csv}, work.path()).err,
              "Csvmidi.exe: ./" + csv + ": is the input file; it is not overwritten\n");
    // Nothing else is left in the folder, no temporary file either.
    EXPECT_EQ(work.names(), (std::vector<std::string>{csv, midi, back}));
}

TEST(Programs, HelpGoesToStandardOutput) {
    TempFolder work;
    const RunResult r = run(csvmidi(), {"--help"}, work.path());
    EXPECT_EQ(r.status, 0);
    // rfind with position 0 can match only at the start, so this tests for a prefix; the text
    // after the usage line is left open.
    EXPECT_EQ(r.out.rfind("usage: Csvmidi.exe [-x] [-z] [IN.csv [OUT.mid]]", 0), 0u);
}

TEST(Programs, FileNamesStartingWithADashAfterTwoDashes) {
    TempFolder work;
    writeBytes(work / "-in.mid", kMidi);
    // A leading dash otherwise marks an option, as with -q above, or, standing alone, a standard
    // stream. After -- both names are plain file names.
    EXPECT_EQ(run(midicsv(), {"--", "-in.mid", "-out.csv"}, work.path()).status, 0);
    EXPECT_EQ(readText(work / "-out.csv"), kCsvBefore + kCsvAfter);
}

} // namespace
