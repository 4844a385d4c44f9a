// Each record of the CSV form against its exact MIDI bytes, in both directions.

#include "csv_reader.h"
#include "csv_writer.h"
#include "smf_reader.h"
#include "smf_writer.h"
#include "support.h"

#include <gtest/gtest.h>

using namespace tonalis::conv;
using namespace convtest;
using namespace std::literals;

namespace {

// time and record go into the CSV and are also what the writer has to give back, so record must be
// spelled exactly as the writer spells it: one blank after each comma, no leading zeros. The track
// starts at 0, so the delta at the front of bytes must encode the same number as time: 128 is 81
// 00.
struct RecordRow {
    const char* name;
    const char* time;
    std::string record; // the fields after "1, time, "
    Bytes bytes;        // the event as written in the track, delta first
};

void PrintTo(const RecordRow& row, std::ostream* os) {
    *os << row.name;
}

std::string quoted(const Bytes& b) {
    std::string s;
    appendQuoted(s, b);
    return s;
}

// Parentheses select the constructor with a count and a value; braces would be taken as a list of
// bytes instead.
Bytes repeated(std::size_t n, std::uint8_t b) {
    return Bytes(n, b);
}

// An event of a known meta type whose length or value does not fit its record is expected as
// Unknown_meta_event with its type in decimal, so that its bytes survive both ways: type 0x51 with
// two bytes becomes 81, 2, 7, 161.
std::vector<RecordRow> recordRows() {
    Bytes everyEscaped; // the bytes the writer escapes: controls, 0x7F and above, quote, backslash
    for (int b = 0; b < 0x20; ++b) {
        everyEscaped.push_back(std::uint8_t(b));
    }
    everyEscaped.push_back('"');
    everyEscaped.push_back('\\');
    // b is an int because a std::uint8_t wraps from 0xFF to 0 and would never reach 0x100. The
    // list ends up with 32 + 2 + 129 = 163 bytes, so the length in its row is 81 23: 1 * 128 + 35.
    for (int b = 0x7F; b < 0x100; ++b) {
        everyEscaped.push_back(std::uint8_t(b));
    }
    const Bytes longText = repeated(300, 'a');
    // The sv suffix keeps the zero at the front of a literal, where a plain C string would end.
    // Some literals are cut in two because a hex escape takes every hex digit that follows:
    // \x05Drums would read the D as part of the number. Pitch bend puts the low seven bits first,
    // so 8192 = 64 * 128 gives 00 40 and 129 = 1 * 128 + 1 gives 01 01.
    return {
        {"NoteOffLow", "0", "Note_off_c, 0, 0, 0", {0x00, 0x80, 0x00, 0x00}},
        {"NoteOnHigh", "0", "Note_on_c, 15, 127, 127", {0x00, 0x9F, 0x7F, 0x7F}},
        {"NoteOnVelocityZeroKept", "0", "Note_on_c, 9, 36, 0", {0x00, 0x99, 0x24, 0x00}},
        {"PolyAftertouch", "0", "Poly_aftertouch_c, 1, 60, 90", {0x00, 0xA1, 0x3C, 0x5A}},
        {"Control", "0", "Control_c, 2, 7, 100", {0x00, 0xB2, 0x07, 0x64}},
        {"Program", "0", "Program_c, 3, 127", {0x00, 0xC3, 0x7F}},
        {"ChannelAftertouch", "0", "Channel_aftertouch_c, 4, 64", {0x00, 0xD4, 0x40}},
        {"PitchBendLowest", "0", "Pitch_bend_c, 5, 0", {0x00, 0xE5, 0x00, 0x00}},
        {"PitchBendCentre", "0", "Pitch_bend_c, 5, 8192", {0x00, 0xE5, 0x00, 0x40}},
        {"PitchBendHighest", "0", "Pitch_bend_c, 5, 16383", {0x00, 0xE5, 0x7F, 0x7F}},
        {"PitchBendLsbMsb", "0", "Pitch_bend_c, 0, 129", {0x00, 0xE0, 0x01, 0x01}},
        {"DeltaOneByteMax", "127", "Program_c, 0, 1", {0x7F, 0xC0, 0x01}},
        {"DeltaTwoBytes", "128", "Program_c, 0, 1", {0x81, 0x00, 0xC0, 0x01}},
        {"DeltaLargest", "268435455", "Program_c, 0, 1", {0xFF, 0xFF, 0xFF, 0x7F, 0xC0, 0x01}},
        {"SequenceNumberZero", "0", "Sequence_number, 0", {0x00, 0xFF, 0x00, 0x02, 0x00, 0x00}},
        {"SequenceNumberMax", "0", "Sequence_number, 65535", {0x00, 0xFF, 0x00, 0x02, 0xFF, 0xFF}},
        {"TextEmpty", "0", "Text_t, \"\"", {0x00, 0xFF, 0x01, 0x00}},
        {"TextWithCommaAndQuotes", "0", "Text_t, \"a, \"\"b\"\"\"",
         text("\x00\xFF\x01\x06"sv) + text("a, \"b\"")},
        {"TextEveryEscapedByte", "0", "Text_t, " + quoted(everyEscaped),
         Bytes{0x00, 0xFF, 0x01, 0x81, 0x23} + everyEscaped},
        {"TextLong", "0", "Text_t, " + quoted(longText),
         Bytes{0x00, 0xFF, 0x01, 0x82, 0x2C} + longText},
        {"Copyright", "0", "Copyright_t, \"(c)\"", text("\x00\xFF\x02\x03(c)"sv)},
        {"Title", "0", "Title_t, \"Drums\"",
         text("\x00\xFF\x03\x05"
              "Drums"sv)},
        {"InstrumentName", "0", "Instrument_name_t, \"Kit\"", text("\x00\xFF\x04\x03Kit"sv)},
        {"Lyric", "0", "Lyric_t, \"la\"", text("\x00\xFF\x05\x02la"sv)},
        {"Marker", "0", "Marker_t, \"A\"",
         text("\x00\xFF\x06\x01"
              "A"sv)},
        {"CuePoint", "0", "Cue_point_t, \"go\"", text("\x00\xFF\x07\x02go"sv)},
        {"ChannelPrefix", "0", "Channel_prefix, 255", {0x00, 0xFF, 0x20, 0x01, 0xFF}},
        {"MidiPort", "0", "MIDI_port, 0", {0x00, 0xFF, 0x21, 0x01, 0x00}},
        {"TempoLowest", "0", "Tempo, 1", {0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x01}},
        {"TempoHighest", "0", "Tempo, 16777215", {0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF}},
        {"SmpteOffsetWithRateBits",
         "0",
         "SMPTE_offset, 119, 59, 59, 29, 99",
         {0x00, 0xFF, 0x54, 0x05, 0x77, 0x3B, 0x3B, 0x1D, 0x63}},
        {"TimeSignature",
         "0",
         "Time_signature, 6, 3, 36, 8",
         {0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x24, 0x08}},
        {"KeySignatureSevenFlats",
         "0",
         "Key_signature, -7, \"major\"",
         {0x00, 0xFF, 0x59, 0x02, 0xF9, 0x00}},
        {"KeySignatureSevenSharps",
         "0",
         "Key_signature, 7, \"minor\"",
         {0x00, 0xFF, 0x59, 0x02, 0x07, 0x01}},
        {"SequencerSpecific",
         "0",
         "Sequencer_specific, 3, 0, 0, 65",
         {0x00, 0xFF, 0x7F, 0x03, 0x00, 0x00, 0x41}},
        {"SequencerSpecificEmpty", "0", "Sequencer_specific, 0", {0x00, 0xFF, 0x7F, 0x00}},
        {"UnknownMeta",
         "0",
         "Unknown_meta_event, 96, 2, 1, 255",
         {0x00, 0xFF, 0x60, 0x02, 0x01, 0xFF}},
        {"MetaType8IsUnknown", "0", "Unknown_meta_event, 8, 1, 65", {0x00, 0xFF, 0x08, 0x01, 0x41}},
        {"MetaType9IsUnknown", "0", "Unknown_meta_event, 9, 0", {0x00, 0xFF, 0x09, 0x00}},
        {"TempoOfTwoBytesIsUnknown",
         "0",
         "Unknown_meta_event, 81, 2, 7, 161",
         {0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}},
        {"TempoZeroIsUnknown",
         "0",
         "Unknown_meta_event, 81, 3, 0, 0, 0",
         {0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00}},
        {"KeyOutOfRangeIsUnknown",
         "0",
         "Unknown_meta_event, 89, 2, 8, 0",
         {0x00, 0xFF, 0x59, 0x02, 0x08, 0x00}},
        {"SequenceNumberEmptyIsUnknown", "0", "Unknown_meta_event, 0, 0", {0x00, 0xFF, 0x00, 0x00}},
        {"SysexWithF7",
         "0",
         "System_exclusive, 5, 126, 127, 9, 1, 247",
         {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
        {"SysexWithoutF7",
         "0",
         "System_exclusive, 3, 67, 16, 76",
         {0x00, 0xF0, 0x03, 0x43, 0x10, 0x4C}},
        {"SysexEmpty", "0", "System_exclusive, 0", {0x00, 0xF0, 0x00}},
        {"SysexPacket", "0", "System_exclusive_packet, 2, 1, 247", {0x00, 0xF7, 0x02, 0x01, 0xF7}},
        {"SysexLong", "0",
         [] {
             // The CSV gives the length as a plain decimal count before the data, while the track
             // needs a variable-length quantity: 200 = 1 * 128 + 72, hence 81 48.
             std::string s = "System_exclusive, 200";
             for (int i = 0; i < 200; ++i) {
                 s += ", 1";
             }
             return s;
         }(),
         Bytes{0x00, 0xF0, 0x81, 0x48} + repeated(200, 1)},
    };
}

// header and body bring their own line ends, and body may be empty. endTime must be the time of
// the last record in body, or the delta of 0 that smfAround gives End_track would not match.
std::string csvAround(const std::string& header, const std::string& body, const char* endTime) {
    return header + "1, 0, Start_track\n" + body + "1, " + endTime + ", End_track\n" +
           "0, 0, End_of_file\n";
}

Bytes smfAround(const Bytes& header, const Bytes& events) {
    return header + mtrk(events + Bytes{0x00, 0xFF, 0x2F, 0x00});
}

class RecordBytes : public testing::TestWithParam<RecordRow> {};

// Each direction starts from the row and not from the result of the other, so two errors that
// cancel out cannot pass as a round trip.
TEST_P(RecordBytes, CsvGivesExactlyTheseBytesAndBack) {
    const RecordRow& row = GetParam();
    const std::string csv =
        csvAround("0, 0, Header, 1, 1, 480\n",
                  "1, " + std::string(row.time) + ", " + row.record + "\n", row.time);
    // The End_track follows at the record's own time: delta 0.
    const Bytes expected = smfAround(mthd(1, 1, 480), row.bytes);

    const CsvReadResult fromCsv = readCsv(csv);
    // front() is evaluated only when the assertion fails, and then the list is not empty.
    ASSERT_TRUE(fromCsv.diagnostics.empty()) << fromCsv.diagnostics.front().text;
    EXPECT_EQ(writeSmf(fromCsv.smf), expected);

    const SmfReadResult fromSmf = readSmf(expected);
    ASSERT_FALSE(fromSmf.error.has_value()) << fromSmf.error->text;
    EXPECT_TRUE(fromSmf.warnings.empty());
    EXPECT_EQ(writeCsv(fromSmf.smf), csv);
}

INSTANTIATE_TEST_SUITE_P(Records, RecordBytes, testing::ValuesIn(recordRows()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HeaderRecord, FormatsAndDivisionsAsRawValues) {
    // The division stays an unsigned 16-bit number in the CSV even when it holds a frame rate: E7
    // is -25 in two's complement and 28 is 40, so the record says 59176.
    struct Row {
        int format, division;
    } rows[] = {{0, 96}, {1, 0}, {2, 65535}, {1, 0xE728 /* -25 frames, 40 ticks */}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format * 100000 + row.division);
        const std::string header = "0, 0, Header, " + std::to_string(row.format) + ", 1, " +
                                   std::to_string(row.division) + "\n";
        const std::string csv = csvAround(header, "", "0");
        const Bytes expected = smfAround(mthd(row.format, 1, row.division), {});
        const CsvReadResult r = readCsv(csv);
        ASSERT_TRUE(r.diagnostics.empty());
        EXPECT_EQ(writeSmf(r.smf), expected);
        EXPECT_EQ(writeCsv(readSmf(expected).smf), csv);
    }
}

TEST(RunningStatus, UsedForSameStatusAndResetByMetaAndSysex) {
    const std::string csv = "0, 0, Header, 0, 1, 96\n"
                            "1, 0, Start_track\n"
                            "1, 0, Note_on_c, 0, 60, 100\n"
                            "1, 0, Note_on_c, 0, 64, 100\n"
                            "1, 0, Note_on_c, 1, 64, 100\n"
                            "1, 1, Text_t, \"x\"\n"
                            "1, 1, Note_on_c, 1, 67, 100\n"
                            "1, 1, System_exclusive, 1, 247\n"
                            "1, 2, Note_on_c, 1, 67, 0\n"
                            "1, 2, End_track\n"
                            "0, 0, End_of_file\n";
    const CsvReadResult r = readCsv(csv);
    ASSERT_TRUE(r.diagnostics.empty());
    // The note with key 64 on channel 0 drops its 0x90. The first one on channel 1 needs 0x91, and
    // so do the two after the text and the sysex, even though the last channel status was already
    // 0x91: those events end running status.
    EXPECT_EQ(writeSmf(r.smf),
              smfAround(mthd(0, 1, 96), {0x00, 0x90, 60,   100,  0x00, 64,   100,  0x00, 0x91, 64,
                                         100,  0x01, 0xFF, 0x01, 0x01, 'x',  0x00, 0x91, 67,   100,
                                         0x00, 0xF0, 0x01, 0xF7, 0x01, 0x91, 67,   0}));
    EXPECT_EQ(writeSmf(r.smf, {.everyStatus = true}),
              smfAround(mthd(0, 1, 96), {0x00, 0x90, 60,   100,  0x00, 0x90, 64,   100,  0x00, 0x91,
                                         64,   100,  0x01, 0xFF, 0x01, 0x01, 'x',  0x00, 0x91, 67,
                                         100,  0x00, 0xF0, 0x01, 0xF7, 0x01, 0x91, 67,   0}));
}

// Passes everything to a CSV writer one event at a time.
class OneAtATime : public SmfHandler {
public:
    // Holds a reference only, so the writer has to outlive this object. runningEvents is not
    // overridden: a row reported by the reader goes to the version in SmfHandler and not to the
    // CsvWriter behind it.
    explicit OneAtATime(CsvWriter& to) : to_(to) {}
    void header(std::uint16_t format, std::uint16_t division, std::size_t tracks) override {
        to_.header(format, division, tracks);
    }
    void startTrack() override { to_.startTrack(); }
    void event(const Event& e, std::span<const std::uint8_t> payload) override {
        to_.event(e, payload);
    }
    void finish(std::size_t tracks) override { to_.finish(tracks); }

private:
    CsvWriter& to_;
};

TEST(RunningStatus, RowsOfEventsAreWrittenAsEventByEvent) {
    // Rows of every data form and of lengths around the writer's batch of lines, times
    // passing 10^8, broken by a sysex and by a delta of two bytes.
    Bytes track;
    std::uint8_t value = 0;
    // For a status with two data bytes, row(0x99, 1, 1) as the first call appends 00 99 01 02,
    // then 01 25 5A: a delta of 1, key 37 and velocity 127 - 37 = 90 with no status byte. value
    // carries on from row to row; its step of 37 is odd, so it takes all 128 data values before
    // one repeats.
    const auto row = [&](std::uint8_t status, int n, std::uint8_t delta) {
        track.insert(track.end(), {0x00, status, 1, 2});
        const bool two = channelDataBytes(status) == 2;
        for (int i = 0; i < n; ++i) {
            value = static_cast<std::uint8_t>((value + 37) & 0x7F);
            track.insert(track.end(), {delta, value});
            if (two) {
                track.push_back(static_cast<std::uint8_t>(127 - value));
            }
        }
    };
    // AF D7 C1 6C is 47 * 2^21 + 87 * 2^14 + 65 * 2^7 + 108 = 99999980, a few ticks short of nine
    // digits, so the rows after it cross that border.
    track.insert(track.end(), {0xAF, 0xD7, 0xC1, 0x6C, 0xB0, 7, 100}); // at 99,999,980
    for (const int n : {1, 31, 32, 33, 100}) {
        row(0x99, n, 1);
        row(0xC3, n, 0);
        row(0xD4, n, 127);
        row(0xE5, n, 5);
        // The two 0x81 mean different things: with 00 after it the first is the delta 1 * 128 + 0,
        // the second is the status of a Note_off_c on channel 1.
        track.insert(track.end(), {0x81, 0x00, 0x81, 64, 0}); // a two-byte delta
        row(0xA2, n, 3);
        track.insert(track.end(), {0x00, 0xF0, 0x01, 0xF7});
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    const Bytes file = mthd(0, 1, 96) + mtrk(track);

    // Both writers get the same file through the same reader; the only difference is OneAtATime in
    // the second path. Each Output must outlive its writer, which goes on writing to it further
    // down after clear().
    Output rows;
    CsvWriter rowWriter(rows);
    ASSERT_FALSE(readSmf(file, rowWriter).error);
    Output events;
    CsvWriter eventWriter(events);
    OneAtATime oneAtATime(eventWriter);
    ASSERT_FALSE(readSmf(file, oneAtATime).error);
    EXPECT_EQ(rows.memory(), events.memory());
    // Comparing the two outputs alone would miss an error they share, so one line past 10^8 is
    // given in full.
    EXPECT_NE(rows.memory().find("\n1, 100028119, Note_on_c, 9, 27, 100\n"),
              std::string_view::npos);

    // Times of up to twenty digits, given straight to the writer.
    Bytes notes;
    for (int i = 0; i < 40; ++i) {
        notes.insert(notes.end(), {static_cast<std::uint8_t>(i % 4), 60, 100});
    }
    // The deltas in notes add up to 60. The first two starts lie 10 below 10^8 and 10^16, so the
    // number of digits grows inside the row. The last row ends at UINT64_MAX - 40, close to the
    // top without overflow.
    for (const std::uint64_t start :
         {std::uint64_t{99'999'990}, std::uint64_t{9'999'999'999'999'990},
          std::uint64_t{UINT64_MAX - 100}}) {
        SCOPED_TRACE(start);
        rows.clear();
        events.clear();
        rowWriter.startTrack();
        eventWriter.startTrack();
        // The qualified name bypasses virtual dispatch and calls the SmfHandler version on a
        // CsvWriter, the version that OneAtATime inherits. The return values have to agree too.
        EXPECT_EQ(rowWriter.runningEvents(0x90, start, notes.data(), 40),
                  eventWriter.SmfHandler::runningEvents(0x90, start, notes.data(), 40));
        EXPECT_EQ(rows.memory(), events.memory());
    }
}

// What the reader takes beyond what the writer writes, and the text it becomes.
TEST(CsvLeniency, ReadsLooseFormsAsTheWriterWouldWriteThem) {
    const std::string canonical = "0, 0, Header, 1, 1, 480\n"
                                  "1, 0, Start_track\n"
                                  "1, 5, Note_on_c, 9, 36, 100\n"
                                  "1, 6, Key_signature, -2, \"minor\"\n"
                                  "1, 7, Text_t, \"caf\\351\"\n"
                                  "1, 8, End_track\n"
                                  "0, 0, End_of_file\n";
    // Every row must decode to the same events as canonical. Leading zeros do not mean octal: 036
    // is 36, not 30. The byte-order mark is a literal of its own because the 0 after it is a hex
    // digit and would be drawn into the last escape.
    struct Row {
        const char* name;
        std::string csv;
    } rows[] = {
        {"letter case, blanks and tabs", "0,0,HEADER,1,1,480\n"
                                         "  1 ,\t0\t, start_TRACK \n"
                                         "1,5,note_on_c,\t9 , 36 ,100\t\n"
                                         "1, 6, key_signature, -2, \"MINOR\"\n"
                                         "1, 7, text_t,   \"caf\\351\"   \n"
                                         "1, 8, end_track\n"
                                         "0, 0, end_of_file\n"},
        {"CR LF and CR line ends", "0, 0, Header, 1, 1, 480\r\n"
                                   "1, 0, Start_track\r"
                                   "1, 5, Note_on_c, 9, 36, 100\r\n"
                                   "1, 6, Key_signature, -2, \"minor\"\r"
                                   "1, 7, Text_t, \"caf\\351\"\r\n"
                                   "1, 8, End_track\r\n"
                                   "0, 0, End_of_file"},
        {"comments and blank lines", "# made by hand\n"
                                     "\n"
                                     "0, 0, Header, 1, 1, 480\n"
                                     "   \t\n"
                                     "; a track\n"
                                     "  # indented comment\n"
                                     "1, 0, Start_track\n"
                                     "1, 5, Note_on_c, 9, 36, 100\n"
                                     "1, 6, Key_signature, -2, \"minor\"\n"
                                     "1, 7, Text_t, \"caf\\351\"\n"
                                     "1, 8, End_track\n"
                                     "0, 0, End_of_file\n"},
        {"raw high byte, signs, zeros, unquoted mode and a byte-order mark",
         "\xEF\xBB\xBF"
         "0, 0, Header, 1, 1, 480\n"
         "1, 0, Start_track\n"
         "1, +5, Note_on_c, 09, 036, 100\n"
         "1, 6, Key_signature, -2, minor\n"
         "1, 7, Text_t, \"caf\xE9\"\n"
         "1, 8, End_track\n"
         "0, 0, End_of_file\n"},
        {"no End_of_file", "0, 0, Header, 1, 1, 480\n"
                           "1, 0, Start_track\n"
                           "1, 5, Note_on_c, 9, 36, 100\n"
                           "1, 6, Key_signature, -2, \"minor\"\n"
                           "1, 7, Text_t, \"caf\\351\"\n"
                           "1, 8, End_track\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CsvReadResult r = readCsv(row.csv);
        // These forms are accepted in silence: not even the missing End_of_file gives a warning.
        EXPECT_TRUE(r.diagnostics.empty());
        EXPECT_EQ(writeCsv(r.smf), canonical);
    }
}

TEST(NumberFields, WrittenInDecimalForEveryNumberOfDigits) {
    // Times and a pitch bend value at each power of ten and one below it, up to the largest
    // time; each read back from the text.
    std::vector<std::uint64_t> times = {0};
    for (std::uint64_t p = 10; p <= 10'000'000'000'000'000'000ull; p *= 10) {
        times.insert(times.end(), {p - 1, p, p + 7});
        // 10^19 still fits in 64 bits but ten times that does not: it would wrap to
        // 7766279631452241920, which passes the loop condition again, so the loop has to be left
        // before the multiplication.
        if (p > UINT64_MAX / 10) {
            break;
        }
    }
    times.push_back(UINT64_MAX);
    // Built by hand rather than read from MIDI, where one delta cannot exceed 268435455. Only
    // tracks is set, so the 1 and 480 expected in the Header are the defaults of Smf.
    Smf smf;
    smf.tracks.resize(1);
    std::string expected = "0, 0, Header, 1, 1, 480\n1, 0, Start_track\n";
    for (const std::uint64_t t : times) {
        Event e;
        e.time = t;
        e.status = 0xE3;
        // The time reduced to 14 bits serves as the bend: 100000 gives 1696 = 13 * 128 + 32, so
        // data1 is 32 and data2 is 13.
        const unsigned bend = static_cast<unsigned>(t % 16384);
        e.data1 = static_cast<std::uint8_t>(bend & 0x7F);
        e.data2 = static_cast<std::uint8_t>(bend >> 7);
        smf.tracks[0].events.push_back(e);
        expected += "1, " + std::to_string(t) + ", Pitch_bend_c, 3, " + std::to_string(bend) + "\n";
    }
    Event end;
    end.time = UINT64_MAX;
    end.kind = EventKind::EndTrack;
    smf.tracks[0].events.push_back(end);
    expected += "1, 18446744073709551615, End_track\n0, 0, End_of_file\n";
    EXPECT_EQ(writeCsv(smf), expected);
}

} // namespace
