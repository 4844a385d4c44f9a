// Reading CSV: each wrong record is reported with its line and skipped while the rest is
// kept; the fatal cases, the warnings and -z.

#include "csv_reader.h"
#include "csv_writer.h"
#include "smf_model.h"
#include "smf_writer.h"

#include <gtest/gtest.h>

using namespace tonalis::conv;

namespace {

const std::string kBefore = "0, 0, Header, 1, 1, 96\n"
                            "1, 0, Start_track\n"
                            "1, 10, Note_on_c, 0, 60, 64\n";
// Goes on at time 20 in track 1. A skipped record must not move the reader's clock or close the
// track: had the reader kept time 268435466 from a wrong record, the Note_off_c at 20 would itself
// go backwards and give a second error.
const std::string kAfter = "1, 20, Note_off_c, 0, 60, 0\n"
                           "1, 20, End_track\n"
                           "0, 0, End_of_file\n";

struct WrongRecord {
    const char* name;
    std::string line; // placed as line 4, between kBefore and kAfter
    Code code;
    // The message without the "; record skipped" ending, which the test adds.
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WrongRecord. Without it a failing row would be printed as raw bytes.
void PrintTo(const WrongRecord& row, std::ostream* os) {
    *os << row.name;
}

// Each row has to be wrong in one way only, since the test wants exactly one diagnostic. The
// backslashes are escaped once for C++: "\\400" is \400 in the CSV, octal for 256, one more than a
// byte holds.
std::vector<WrongRecord> wrongRecords() {
    return {
        {"UnknownType", "1, 10, Note_of_c, 0, 60, 64", Code::UnknownRecord,
         "unknown record type 'Note_of_c'"},
        {"QuotedType", "1, 10, \"Note_on_c\", 0, 60, 64", Code::UnknownRecord,
         "unknown record type '\"Note_on_c\"'"},
        {"MissingField", "1, 10, Note_on_c, 0, 60", Code::FieldCount,
         "Note_on_c: missing velocity"},
        {"MissingType", "1, 10", Code::FieldCount, "missing record type"},
        {"ExtraField", "1, 10, Note_on_c, 0, 60, 64, 1", Code::FieldCount,
         "Note_on_c: extra fields at the end of the record"},
        {"TrailingComma", "1, 10, Program_c, 0, 5,", Code::FieldCount,
         "Program_c: extra fields at the end of the record"},
        {"NotANumber", "1, 10, Note_on_c, 0, C4, 64", Code::BadNumber,
         "Note_on_c: note 'C4' is not a number"},
        {"EmptyField", "1, 10, Note_on_c, 0, , 64", Code::BadNumber,
         "Note_on_c: note '' is not a number"},
        {"NoteTooHigh", "1, 10, Note_on_c, 0, 128, 64", Code::OutOfRange,
         "Note_on_c: note 128 is out of range (0 to 127)"},
        {"ChannelTooHigh", "1, 10, Control_c, 16, 7, 100", Code::OutOfRange,
         "Control_c: channel 16 is out of range (0 to 15)"},
        {"PitchBendTooHigh", "1, 10, Pitch_bend_c, 0, 16384", Code::OutOfRange,
         "Pitch_bend_c: value 16384 is out of range (0 to 16383)"},
        {"TempoZero", "1, 10, Tempo, 0", Code::OutOfRange,
         "Tempo: tempo 0 is out of range (1 to 16777215)"},
        {"TempoTooHigh", "1, 10, Tempo, 16777216", Code::OutOfRange,
         "Tempo: tempo 16777216 is out of range (1 to 16777215)"},
        {"KeyTooFlat", "1, 10, Key_signature, -8, \"major\"", Code::OutOfRange,
         "Key_signature: key -8 is out of range (-7 to 7)"},
        {"KeyWithBadMode", "1, 10, Key_signature, 0, \"dorian\"", Code::OutOfRange,
         "Key_signature: mode 'dorian' is neither \"major\" nor \"minor\""},
        {"NegativeTime", "1, -5, Note_on_c, 0, 60, 64", Code::OutOfRange,
         "time -5 is out of range (0 to 9223372036854775807)"},
        {"HugeTime", "1, 99999999999999999999, Note_on_c, 0, 60, 64", Code::OutOfRange,
         "time 99999999999999999999 is out of range (0 to 9223372036854775807)"},
        {"LengthAboveBytes", "1, 10, System_exclusive, 3, 1, 2", Code::LengthMismatch,
         "System_exclusive: length 3 does not match the 2 bytes that follow"},
        {"LengthBelowBytes", "1, 10, Sequencer_specific, 1, 1, 2", Code::LengthMismatch,
         "Sequencer_specific: length 1 does not match the 2 bytes that follow"},
        {"ByteTooHigh", "1, 10, System_exclusive_packet, 1, 256", Code::OutOfRange,
         "System_exclusive_packet: byte 256 is out of range (0 to 255)"},
        {"UnknownMetaEndTrack", "1, 10, Unknown_meta_event, 47, 0", Code::OutOfRange,
         "Unknown_meta_event: meta type 47 is End_track"},
        {"BadEscapeLetter", "1, 10, Text_t, \"a\\q\"", Code::BadString,
         "Text_t: text has a bad escape '\\q\"' (use \\\\ or \\ and three octal digits)"},
        {"BadEscapeAbove377", "1, 10, Lyric_t, \"\\400\"", Code::BadString,
         "Lyric_t: text has a bad escape '\\400' (use \\\\ or \\ and three octal digits)"},
        {"BadEscapeTwoDigits", "1, 10, Marker_t, \"\\12\"", Code::BadString,
         "Marker_t: text has a bad escape '\\12\"' (use \\\\ or \\ and three octal digits)"},
        {"NoClosingQuote", "1, 10, Text_t, \"abc", Code::BadString,
         "Text_t: text has no closing quote"},
        {"TextAfterQuote", "1, 10, Text_t, \"abc\" x", Code::BadString,
         "Text_t: text has characters after its closing quote"},
        {"UnquotedText", "1, 10, Title_t, abc", Code::BadString,
         "Title_t: text must be a string in double quotes"},
        {"TimeGoingBackwards", "1, 5, Note_on_c, 0, 62, 64", Code::TimeBackwards,
         "Note_on_c: time 5 is earlier than the record before it (10)"},
        {"TimeStepTooLarge", "1, 268435466, Note_on_c, 0, 62, 64", Code::DeltaTooLarge,
         "Note_on_c: time 268435466 is more than 2^28 - 1 ticks after the record before it (10)"},
        {"OtherTracksRecord", "2, 10, Note_on_c, 0, 62, 64", Code::OutsideTrack,
         "Note_on_c: record of track 2 inside track 1"},
        {"SecondHeader", "0, 0, Header, 1, 1, 96", Code::DuplicateHeader,
         "Header: a second Header"},
        {"StartTrackZero", "0, 0, Start_track", Code::OutsideTrack,
         "Start_track: data tracks are numbered from 1"},
        {"EndOfFileInTrack", "1, 10, End_of_file", Code::OutsideTrack,
         "End_of_file: belongs to track 0"},
    };
}

// Adds nothing to the base; it gives TEST_P its parameter type and suite name. The instantiated
// tests run under the prefix Records/, so the plain TESTs below with the same suite name form a
// separate suite.
class WrongCsvRecord : public testing::TestWithParam<WrongRecord> {};

TEST_P(WrongCsvRecord, IsReportedWithItsLineAndSkipped) {
    const WrongRecord& row = GetParam();
    const CsvReadResult r = readCsv(kBefore + row.line + "\n" + kAfter);
    EXPECT_FALSE(r.fatal);
    // The error count and the diagnostics list are separate results: the count goes on when the
    // list is full, as the thousand-errors test shows. Here both must be one.
    EXPECT_EQ(r.errors, 1u);
    // An assertion, not an expectation, because the next line takes element 0.
    ASSERT_EQ(r.diagnostics.size(), 1u);
    const Diagnostic& d = r.diagnostics[0];
    EXPECT_EQ(d.code, row.code);
    EXPECT_EQ(d.severity, Severity::Error);
    EXPECT_EQ(d.place, 4u);
    EXPECT_EQ(d.text, row.text + "; record skipped");
    EXPECT_EQ(writeCsv(r.smf), kBefore + kAfter);
}

// The lambda makes the row's name the end of the test's name, so names in the table must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Records, WrongCsvRecord, testing::ValuesIn(wrongRecords()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WrongCsvRecord, StopsAtTheFirstWithStopAtFirstError) {
    const CsvReadResult r = readCsv(kBefore + "1, 10, Tempo, 0\n1, 10, Tempo, 0\n" + kAfter,
                                    {.stopAtFirstError = true});
    EXPECT_TRUE(r.fatal);
    ASSERT_EQ(r.diagnostics.size(), 1u);
    // With this option the same mistake that is otherwise an Error is reported as Fatal, and the
    // text has no "; record skipped", since reading ends there.
    EXPECT_EQ(r.diagnostics[0].severity, Severity::Fatal);
    EXPECT_EQ(r.diagnostics[0].place, 4u);
    EXPECT_EQ(r.diagnostics[0].text, "Tempo: tempo 0 is out of range (1 to 16777215)");
}

TEST(WrongCsvRecord, ListsAThousandAndCountsTheRest) {
    std::string csv = kBefore;
    // 500 more than the list holds, all with the same fault and all at the time of the last good
    // event.
    for (int i = 0; i < 1500; ++i) {
        csv += "1, 10, Tempo, 0\n";
    }
    const CsvReadResult r = readCsv(csv + kAfter);
    EXPECT_EQ(r.errors, 1500u);
    // The extra entry is the closing summary. 1500 errors less the 1000 listed leave the 500 it
    // names, so a change of kMaxDiagnostics must also change that number.
    ASSERT_EQ(r.diagnostics.size(), kMaxDiagnostics + 1);
    EXPECT_EQ(r.diagnostics.back().text, "500 more problems not listed");
    // Records past the listing limit are still checked and skipped, and the good ones after them
    // are still kept.
    EXPECT_EQ(writeCsv(r.smf), kBefore + kAfter);
}

struct FatalCsv {
    const char* name;
    std::string csv;
    // Counted from 1, with comments and blank lines included. When no record is found it is the
    // last line, or 1 for an empty file.
    std::uint64_t line;
    std::string text;
};

TEST(CsvWithoutHeader, WritesNothing) {
    const FatalCsv rows[] = {
        {"empty file", "", 1, "no Header record"},
        {"only comments", "# nothing\n\n; here\n", 3, "no Header record"},
        {"track first", "1, 0, Start_track\n0, 0, Header, 1, 1, 96\n", 1,
         "Start_track before the Header; a valid Header must come first"},
        {"unknown first", "# x\nHeadr, 1, 1, 96\n", 2,
         "track 'Headr' is not a number; a valid Header must come first"},
        {"bad Header", "0, 0, Header, 3, 1, 96\n", 1,
         "Header: format 3 is out of range (0 to 2); a valid Header must come first"},
        {"Header in a data track", "1, 0, Header, 1, 1, 96\n", 1,
         "Header: belongs to track 0; a valid Header must come first"},
    };
    for (const FatalCsv& row : rows) {
        // Names the row in a failure message. The size assertion below leaves the whole test, so
        // rows after a failing one are then not run.
        SCOPED_TRACE(row.name);
        const CsvReadResult r = readCsv(row.csv);
        EXPECT_TRUE(r.fatal);
        ASSERT_EQ(r.diagnostics.size(), 1u);
        // The code is NoHeader whatever spoiled the first record, even a format out of range; the
        // particular cause is found only in the text.
        EXPECT_EQ(r.diagnostics[0].code, Code::NoHeader);
        EXPECT_EQ(r.diagnostics[0].severity, Severity::Fatal);
        EXPECT_EQ(r.diagnostics[0].place, row.line);
        EXPECT_EQ(r.diagnostics[0].text, row.text);
    }
}

TEST(CsvTrackStructure, MissingEndTrackIsClosedAtTheLastEventWithAWarning) {
    // Neither track has an End_track. The Header's 2 matches the two tracks before End_of_file,
    // and the third Start_track comes too late to count, so no warning about the track count is
    // due.
    const CsvReadResult r = readCsv("0, 0, Header, 1, 2, 96\n"
                                    "1, 0, Start_track\n"
                                    "1, 30, Program_c, 0, 1\n"
                                    "2, 0, Start_track\n"
                                    "2, 40, Program_c, 0, 2\n"
                                    "0, 0, End_of_file\n"
                                    "3, 0, Start_track\n");
    EXPECT_FALSE(r.fatal);
    // Warnings are listed but not counted as errors.
    EXPECT_EQ(r.errors, 0u);
    ASSERT_EQ(r.diagnostics.size(), 3u);
    EXPECT_EQ(r.diagnostics[0].code, Code::MissingEndTrack);
    EXPECT_EQ(r.diagnostics[0].severity, Severity::Warning);
    EXPECT_EQ(r.diagnostics[0].place, 4u);
    EXPECT_EQ(r.diagnostics[0].text, "track 1 has no End_track; closed at time 30");
    EXPECT_EQ(r.diagnostics[1].place, 6u);
    EXPECT_EQ(r.diagnostics[1].text, "track 2 has no End_track; closed at time 40");
    EXPECT_EQ(r.diagnostics[2].code, Code::AfterEndOfFile);
    EXPECT_EQ(r.diagnostics[2].place, 7u);
    // The End_track events that were filled in are real events of the result, so they are written
    // like any others.
    EXPECT_EQ(writeCsv(r.smf), "0, 0, Header, 1, 2, 96\n"
                               "1, 0, Start_track\n1, 30, Program_c, 0, 1\n1, 30, End_track\n"
                               "2, 0, Start_track\n2, 40, Program_c, 0, 2\n2, 40, End_track\n"
                               "0, 0, End_of_file\n");
}

TEST(CsvTrackStructure, WarnsOnceAboutRecordsAfterEndOfFileAndAboutTheTrackCount) {
    const CsvReadResult r = readCsv("0, 0, Header, 0, 2, 96\n"
                                    "1, 0, Start_track\n"
                                    "1, 0, End_track\n"
                                    "0, 0, End_of_file\n"
                                    "2, 0, Start_track\n"
                                    "2, 0, End_track\n");
    EXPECT_EQ(r.errors, 0u);
    ASSERT_EQ(r.diagnostics.size(), 2u);
    EXPECT_EQ(r.diagnostics[0].code, Code::AfterEndOfFile);
    EXPECT_EQ(r.diagnostics[0].place, 5u);
    EXPECT_EQ(r.diagnostics[0].text, "records after End_of_file ignored");
    EXPECT_EQ(r.diagnostics[1].code, Code::TrackCountMismatch);
    EXPECT_EQ(r.diagnostics[1].place, 1u);
    EXPECT_EQ(r.diagnostics[1].text, "the Header names 2 tracks, the file holds 1");
}

TEST(CsvTrackStructure, RecordBetweenTracksIsSkipped) {
    const CsvReadResult r = readCsv("0, 0, Header, 0, 1, 96\n"
                                    "1, 0, Start_track\n"
                                    "1, 0, End_track\n"
                                    "1, 5, Program_c, 0, 1\n"
                                    "0, 0, End_of_file\n");
    EXPECT_EQ(r.errors, 1u);
    ASSERT_EQ(r.diagnostics.size(), 1u);
    EXPECT_EQ(r.diagnostics[0].code, Code::OutsideTrack);
    EXPECT_EQ(r.diagnostics[0].place, 4u);
    EXPECT_EQ(r.diagnostics[0].text,
              "Program_c: record outside Start_track ... End_track; record skipped");
}

TEST(CsvTrackStructure, MoreTracksThanAHeaderCountsIsFatal) {
    std::string csv = "0, 0, Header, 1, 65535, 96\n";
    // One track more than 65535, the largest count that the 16-bit field of a MIDI file header can
    // hold.
    for (int i = 1; i <= 65536; ++i) {
        csv += std::to_string(i) + ", 0, Start_track\n" + std::to_string(i) + ", 0, End_track\n";
    }
    const CsvReadResult r = readCsv(csv);
    EXPECT_TRUE(r.fatal);
    ASSERT_EQ(r.diagnostics.size(), 1u);
    EXPECT_EQ(r.diagnostics[0].code, Code::TooManyTracks);
    EXPECT_EQ(r.diagnostics[0].place, 2u + 2 * 65535);
}

// A file is read a block at a time; a line, or a CR LF, may be cut at any place by the end of
// a block.
TEST(CsvFromFile, EveryBlockSizeReadsLikeTheWholeText) {
    const std::string text = "0, 0, Header, 1, 2, 96\r\n"
                             "1, 0, Start_track\r"
                             "1, 0, Text_t, \"" +
                             std::string(40, 'x') +
                             "\"\n"
                             "\r\n"
                             "1, 5, Program_c, 0, 1\r\n"
                             "1, 5, End_track\n"
                             "2, 0, Start_track\r"
                             "2, 0, Tempo, 0\r"
                             "2, 7, End_track\r"
                             "0, 0, End_of_file";
    const CsvReadResult whole = readCsv(text);
    ASSERT_EQ(whole.errors, 1u);
    // Size 1 cuts the text between any two characters, and text.size() + 1 takes it in a single
    // short read. The 40 x's make a line that runs over several small blocks.
    for (std::size_t block = 1; block <= text.size() + 1; ++block) {
        SCOPED_TRACE(block);
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        // C requires a repositioning between writing to a stream and reading from it, and the
        // reader has to start at the first byte.
        std::rewind(f);
        // This form of readCsv returns only a status; the events go to the builder, which holds
        // the model afterwards.
        SmfBuilder builder;
        const CsvReadStatus r = readCsv(f, {}, builder, block);
        std::fclose(f);
        EXPECT_EQ(r.readError, "");
        EXPECT_EQ(r.errors, 1u);
        ASSERT_EQ(r.diagnostics.size(), 1u);
        // A CR LF split between two blocks and taken for two line ends would push this past 8.
        EXPECT_EQ(r.diagnostics[0].place, 8u);
        EXPECT_EQ(writeCsv(builder.smf()), writeCsv(whole.smf));
    }
}

TEST(CsvChannelRecords, ReadAlikeInTheWritersFormAndInAnyOther) {
    // The writer's own form, which has a quicker way through the reader, and forms that do not.
    const std::string canonical = "1, 0, Note_on_c, 9, 36, 100\n"
                                  "1, 7, Note_off_c, 15, 127, 0\n"
                                  "1, 7, Poly_aftertouch_c, 0, 36, 5\n"
                                  "1, 12345678, Control_c, 1, 7, 100\n"
                                  "1, 12345678, Program_c, 2, 127\n"
                                  "1, 12345679, Channel_aftertouch_c, 3, 0\n"
                                  "1, 100000000, Pitch_bend_c, 4, 16383\n";
    // Record by record the same events as above, each spelled in some way the writer does not use:
    // no spaces, extra spaces or tabs, other letter case, leading zeros, CR or CR LF. Leading
    // zeros do not mean octal: 0007 is time 7 and 016383 is 16383.
    const std::string other = "1,0,note_on_c,9,36,100\r\n"
                              "  1 , 0007 , NOTE_OFF_C , 15 , 127 , 0 \r"
                              "1,\t7,\tPoly_aftertouch_c,\t0,\t36,\t5\n"
                              "01, 12345678, Control_c, 1, 7, 100\n"
                              "1, 12345678, Program_c, 02, 127\n"
                              "1, 12345679, Channel_Aftertouch_c, 3, 0\n"
                              "1, 100000000, Pitch_bend_c, 4, 016383\n";
    const std::string head = "0, 0, Header, 0, 1, 96\n1, 0, Start_track\n";
    const std::string tail = "1, 100000000, End_track\n0, 0, End_of_file\n";
    const CsvReadResult a = readCsv(head + canonical + tail);
    const CsvReadResult b = readCsv(head + other + tail);
    EXPECT_EQ(a.diagnostics.size(), 0u);
    EXPECT_EQ(b.diagnostics.size(), 0u);
    ASSERT_EQ(a.smf.tracks.size(), 1u);
    // Seven channel records and the End_track; Start_track is not stored as an event.
    EXPECT_EQ(a.smf.tracks[0].events.size(), 8u);
    EXPECT_EQ(writeCsv(a.smf), head + canonical + tail);
    // Both readings are held against the canonical text and not just against each other, so an
    // error shared by both ways would still show.
    EXPECT_EQ(writeCsv(b.smf), head + canonical + tail);
}

} // namespace
