// Reading MIDI files: damaged files with their exact fault and place, damage that is read
// around with its warning, and a sweep of mutated files that must never break the reader.

#include "csv_reader.h"
#include "csv_writer.h"
#include "smf_reader.h"
#include "smf_writer.h"
#include "support.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tonalis::conv;
using namespace convtest;

namespace {

// Delta time 0 followed by the End_track meta event with length 0: four bytes, which the expected
// places below count on.
const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

// The body is taken as it is, with no End_track added, so a row can leave it out or cut an event
// short. The chunk length matches the bytes given, so the damage lies in the events alone.
Bytes oneTrack(const Bytes& events) {
    return mthd(1, 1, 96) + mtrk(events);
}

// The header, 14 bytes; the first track's events start at byte 22.
struct FatalRow {
    const char* name;
    Bytes file;
    Code code;
    // Counted in bytes from the start of the whole file, not of the track.
    std::uint64_t place;
    // Compared in full, so a change of wording in the reader has to be made here as well.
    std::string text;
};

// GoogleTest finds this by the argument's type and shows the row's name in place of a dump of its
// bytes. It has to stay in the same namespace as the type.
void PrintTo(const FatalRow& row, std::ostream* os) {
    *os << row.name;
}

// A truncated event is placed at its delta time: in TruncatedNote the first note fills bytes 22 to
// 25, so the fault is at 26. A wrong byte is placed at itself: a bad status after a one-byte delta
// is at 23. For a second track, add up the chunks: with 8 bytes of events the first ends at 30,
// the next one's events start at 38, and the data byte after the delta is at 39.
std::vector<FatalRow> fatalRows() {
    // RIFF lengths are little-endian, so this says 40, which does not match the length of the rows
    // using it. They expect the fault in the type or the absent data chunk, not in this length.
    const Bytes riff = text("RIFF") + Bytes{40, 0, 0, 0};
    return {
        {"EmptyFile", {}, Code::NotMidi, 0, "not a Standard MIDI File: no MThd header"},
        {"TextFile", text("0, 0, Header, 1, 1, 96\n"), Code::NotMidi, 0,
         "not a Standard MIDI File: no MThd header"},
        {"RiffOfAnotherType", riff + text("WAVEfmt "), Code::NotMidi, 8,
         "RIFF file of type 'WAVE', not RMID"},
        {"RiffWithoutDataChunk", riff + text("RMID") + chunk("LIST", {}), Code::NotMidi, 0,
         "RIFF RMID file without a data chunk"},
        {"HeaderLengthBelowSix", text("MThd") + Bytes{0, 0, 0, 4, 0, 1, 0, 1}, Code::BadHeader, 4,
         "header chunk length 4 is shorter than 6"},
        {"HeaderPastEnd", text("MThd") + Bytes{0, 0, 0, 6, 0, 1}, Code::BadHeader, 4,
         "header chunk length 6 runs past the end of the file"},
        {"HeaderCutInItsLength", text("MThd") + Bytes{0, 0}, Code::BadHeader, 0,
         "header chunk cut short by the end of the file"},
        {"FormatThree", mthd(3, 1, 96) + mtrk(kEnd), Code::UnknownFormat, 8,
         "unknown MIDI file format 3"},
        {"TruncatedMetaEvent", oneTrack({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1}), Code::TruncatedEvent,
         22, "truncated event: track 1 ends inside it"},
        {"TruncatedNote", oneTrack({0x00, 0x90, 0x3C, 0x40, 0x00, 0x90, 0x3C}),
         Code::TruncatedEvent, 26, "truncated event: track 1 ends inside it"},
        {"SysexPastTrackEnd", oneTrack({0x00, 0xF0, 0x05, 0x01, 0x02}), Code::TruncatedEvent, 22,
         "truncated event: track 1 ends inside it"},
        {"DeltaWithoutEvent", oneTrack({0x00, 0xC0, 0x01, 0x10}), Code::TruncatedEvent, 25,
         "truncated event: track 1 ends inside it"},
        {"SystemCommonStatus", oneTrack({0x00, 0xF4, 0x00}), Code::BadStatus, 23,
         "status byte 0xF4 is not allowed in a track"},
        {"RealTimeStatus", oneTrack({0x00, 0xC0, 0x01, 0x00, 0xF8}), Code::BadStatus, 26,
         "status byte 0xF8 is not allowed in a track"},
        {"DataByteWithNoStatus", oneTrack({0x00, 0x3C, 0x40}), Code::NoRunningStatus, 23,
         "data byte 0x3C with no status byte to run on"},
        {"RunningStatusDoesNotCrossTracks",
         mthd(1, 2, 96) + mtrk(Bytes{0x00, 0x90, 0x3C, 0x40} + kEnd) + mtrk({0x00, 0x3C, 0x00}),
         Code::NoRunningStatus, 39, "data byte 0x3C with no status byte to run on"},
        {"StatusWhereDataBelongs", oneTrack({0x00, 0x90, 0x3C, 0x90, 0x3C, 0x40}),
         Code::DataByteExpected, 25, "status byte 0x90 where a data byte belongs"},
        {"RunningStatusWithStatusWhereDataBelongs",
         oneTrack({0x00, 0x90, 0x3C, 0x40, 0x05, 0x3C, 0x90, 0x3C, 0x40}), Code::DataByteExpected,
         28, "status byte 0x90 where a data byte belongs"},
        {"TruncatedNoteUnderRunningStatus", oneTrack({0x00, 0x90, 0x3C, 0x40, 0x05, 0x3C}),
         Code::TruncatedEvent, 26, "truncated event: track 1 ends inside it"},
        {"DeltaOfFiveBytes", oneTrack({0x80, 0x80, 0x80, 0x80, 0x00, 0x90, 0x3C, 0x40}),
         Code::VlqTooLong, 22, "variable-length quantity longer than four bytes"},
        {"MetaLengthOfFiveBytes", oneTrack({0x00, 0xFF, 0x01, 0x81, 0x80, 0x80, 0x80, 0x00}),
         Code::VlqTooLong, 25, "variable-length quantity longer than four bytes"},
    };
}

// Each row becomes a test of its own, so one failing row does not hide the others.
class DamagedMidi : public testing::TestWithParam<FatalRow> {};

TEST_P(DamagedMidi, EndsWithItsFaultAndPlace) {
    const FatalRow& row = GetParam();
    const SmfReadResult r = readSmf(row.file);
    // The lines below read through r.error, so the test has to stop here when the reader accepted
    // the file.
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->code, row.code);
    EXPECT_EQ(r.error->severity, Severity::Fatal);
    EXPECT_EQ(r.error->place, row.place);
    EXPECT_EQ(r.error->text, row.text);
}

// The row name becomes part of the test name. GoogleTest wants these unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Faults, DamagedMidi, testing::ValuesIn(fatalRows()),
                         [](const auto& info) { return std::string(info.param.name); });

struct RecoverableRow {
    const char* name;
    Bytes file;
    // In the order the reader gives them. An empty list demands that the file be read without a
    // warning.
    std::vector<Diagnostic> warnings;
    std::string tracks; // the CSV lines between Header and End_of_file
    // The number of tracks in the CSV header, which is what was really read. It can differ from
    // the header of the file: HeaderCountsOtherTracks names 3 there and still expects 1 here.
    int csvTracks = 1;
};

void PrintTo(const RecoverableRow& row, std::ostream* os) {
    *os << row.name;
}

// Shortens the rows. The severity is fixed because a file in this table is read to its end,
// whatever was wrong with it.
Diagnostic warning(Code code, std::uint64_t place, std::string text) {
    return {code, Severity::Warning, place, std::move(text)};
}

// Places are counted as for the fatal rows. In RunningStatusAcrossMeta the note fills bytes 22 to
// 25, the text event 26 to 30 and a delta time 31, so the data byte without a status is at 32. In
// NoEndTrack two events of four bytes end at 30, and the added End_track takes the time of the
// last event, 0x60 or 96. Repeated warnings of one kind come as a single one, with the place of
// the first and a count of the rest.
std::vector<RecoverableRow> recoverableRows() {
    const std::string note = "1, 0, Start_track\n1, 0, Note_on_c, 0, 60, 64\n";
    const Bytes noteOn = {0x00, 0x90, 0x3C, 0x40};
    // The chunk claims 100 bytes but only 8 follow. Built by hand, because mtrk() always writes
    // the true length.
    Bytes pastEnd = mthd(1, 1, 96) + text("MTrk") + Bytes{0, 0, 0, 100} + noteOn + kEnd;
    // The length says 8, so the two last bytes belong to the header and the first track starts at
    // 16. The warning points at 14, the first byte beyond the usual six.
    Bytes longHeader = text("MThd") + Bytes{0, 0, 0, 8, 0, 1, 0, 1, 0, 96, 0xAA, 0xBB};
    return {
        {"TrackPastEndOfFile",
         pastEnd,
         {warning(Code::ChunkPastEnd, 14,
                  "track chunk length 100 runs past the end of the file; read to the end")},
         note + "1, 0, End_track\n"},
        {"NoEndTrack",
         oneTrack(noteOn + Bytes{0x60, 0x80, 0x3C, 0x00}),
         {warning(Code::MissingEndTrack, 30, "track 1 has no End_track; added at time 96")},
         note + "1, 96, Note_off_c, 0, 60, 0\n1, 96, End_track\n"},
        {"OtherChunkSkipped",
         mthd(1, 1, 96) + chunk("XFIH", {1, 2, 3}) + mtrk(noteOn + kEnd),
         {warning(Code::SkippedChunk, 14, "chunk 'XFIH' of 3 bytes skipped")},
         note + "1, 0, End_track\n"},
        {"OtherChunkPastEnd",
         mthd(1, 1, 96) + mtrk(noteOn + kEnd) + text("JUNK") + Bytes{0, 0, 0, 50, 1, 2},
         {warning(Code::ChunkPastEnd, 30,
                  "chunk 'JUNK' length 50 runs past the end of the file; skipped to the end")},
         note + "1, 0, End_track\n"},
        {"LongHeader",
         longHeader + mtrk(noteOn + kEnd),
         {warning(Code::LongHeader, 14, "header chunk has 2 bytes more than 6; skipped")},
         note + "1, 0, End_track\n"},
        {"RunningStatusAcrossMeta",
         oneTrack(noteOn + Bytes{0x00, 0xFF, 0x01, 0x01, 'x', 0x00, 0x3E, 0x40} + kEnd),
         {warning(Code::RunningStatusAfterMeta, 32,
                  "running status carried across a meta or sysex event")},
         note + "1, 0, Text_t, \"x\"\n1, 0, Note_on_c, 0, 62, 64\n1, 0, End_track\n"},
        {"BytesAfterEndTrack",
         oneTrack(noteOn + kEnd + Bytes{0x01, 0x02}),
         {warning(Code::StrayBytes, 30, "2 bytes after End_track of track 1 ignored")},
         note + "1, 0, End_track\n"},
        {"BytesAfterLastChunk",
         oneTrack(noteOn + kEnd) + Bytes{0, 0, 0},
         {warning(Code::StrayBytes, 30, "3 bytes after the last chunk ignored")},
         note + "1, 0, End_track\n"},
        {"HeaderCountsOtherTracks",
         mthd(1, 3, 96) + mtrk(noteOn + kEnd),
         {warning(Code::TrackCountMismatch, 10, "the header names 3 tracks, the file holds 1")},
         note + "1, 0, End_track\n"},
        {"EndTrackWithData",
         oneTrack(noteOn + Bytes{0x00, 0xFF, 0x2F, 0x01, 0x00}),
         {warning(Code::EndTrackWithData, 26, "End_track with 1 byte of data; dropped")},
         note + "1, 0, End_track\n"},
        {"RepeatedWarningsCounted",
         mthd(1, 3, 96) + mtrk(noteOn) + mtrk({}) + mtrk({}),
         {warning(Code::MissingEndTrack, 26,
                  "track 1 has no End_track; added at time 0 (and 2 more)")},
         note + "1, 0, End_track\n2, 0, Start_track\n2, 0, End_track\n3, 0, Start_track\n"
                "3, 0, End_track\n",
         3},
        {"NonMinimalDelta",
         oneTrack(Bytes{0x80, 0x00, 0x90, 0x3C, 0x40} + kEnd),
         {},
         note + "1, 0, End_track\n"},
    };
}

class RecoverableMidi : public testing::TestWithParam<RecoverableRow> {};

TEST_P(RecoverableMidi, IsReadWithItsWarning) {
    const RecoverableRow& row = GetParam();
    const SmfReadResult r = readSmf(row.file);
    // The message after << is evaluated only when the check fails, so r.error is read only when it
    // holds a value.
    ASSERT_FALSE(r.error.has_value()) << r.error->text;
    // Equal counts rule out extra warnings and keep the index within both lists in the loop.
    ASSERT_EQ(r.warnings.size(), row.warnings.size());
    for (std::size_t i = 0; i < row.warnings.size(); ++i) {
        EXPECT_EQ(r.warnings[i].code, row.warnings[i].code);
        EXPECT_EQ(r.warnings[i].severity, Severity::Warning);
        EXPECT_EQ(r.warnings[i].place, row.warnings[i].place);
        EXPECT_EQ(r.warnings[i].text, row.warnings[i].text);
    }
    // Format 1 and division 96 are written into the expected header, so each row has to build its
    // file with these two values.
    EXPECT_EQ(writeCsv(r.smf), "0, 0, Header, 1, " + std::to_string(row.csvTracks) + ", 96\n" +
                                   row.tracks + "0, 0, End_of_file\n");
}

INSTANTIATE_TEST_SUITE_P(Damage, RecoverableMidi, testing::ValuesIn(recoverableRows()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RiffWrapper, ReadsTheMidiFileInItsDataChunk) {
    // 14 bytes of header, 8 of chunk start and 7 of events make 29.
    const Bytes midi = mthd(0, 1, 480) + mtrk(Bytes{0x00, 0xC5, 0x10} + kEnd);
    // The length goes into the lowest byte of a four-byte field, so the wrapped file has to stay
    // below 256 bytes.
    const auto n = static_cast<std::uint8_t>(midi.size());
    // An odd-length chunk before "data" is padded to an even length.
    const Bytes rmid = text("RIFF") + Bytes{0, 0, 0, 0} + text("RMID") + text("INFO") +
                       Bytes{3, 0, 0, 0, 1, 2, 3, 0} + text("data") + Bytes{n, 0, 0, 0} + midi;
    const SmfReadResult plain = readSmf(midi);
    const SmfReadResult wrapped = readSmf(rmid);
    ASSERT_FALSE(wrapped.error.has_value()) << wrapped.error->text;
    EXPECT_TRUE(wrapped.warnings.empty());
    EXPECT_EQ(writeCsv(wrapped.smf), writeCsv(plain.smf));
    // Compares with a written-out text too, since a fault shared by both readings would pass the
    // comparison above.
    EXPECT_EQ(writeCsv(wrapped.smf), "0, 0, Header, 0, 1, 480\n1, 0, Start_track\n"
                                     "1, 0, Program_c, 5, 16\n1, 0, End_track\n"
                                     "0, 0, End_of_file\n");
}

Bytes everyRecordMidi() {
    // Opened in binary mode so that line ends reach the CSV reader as they are stored, on Windows
    // too.
    std::ifstream f(fixture("every_record.csv"), std::ios::binary);
    const std::string csv((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const CsvReadResult r = readCsv(csv);
    // A fixture that no longer reads without diagnostics is reported here, not later as a puzzling
    // failure in the sweep.
    EXPECT_TRUE(r.diagnostics.empty());
    return writeSmf(r.smf);
}

// A file the reader accepts, taken through CSV and back, gives the same CSV again.
void expectStableIfRead(const Bytes& file) {
    const SmfReadResult r = readSmf(file);
    // Refusing the file is a good outcome here. The place may equal the file size, for a fault
    // noticed at the very end, but may not lie beyond it.
    if (r.error) {
        EXPECT_LE(r.error->place, file.size());
        return;
    }
    const std::string csv = writeCsv(r.smf);
    const CsvReadResult back = readCsv(csv);
    // ASSERT leaves only this helper. The sweep goes on with the next file, and the scoped trace
    // tells which one failed.
    ASSERT_FALSE(back.fatal);
    ASSERT_EQ(back.errors, 0u) << back.diagnostics.front().text;
    const SmfReadResult again = readSmf(writeSmf(back.smf));
    ASSERT_FALSE(again.error.has_value());
    // The CSV is compared, not the bytes: a delta time of 80 00 reads as 0 like a single 00, and
    // the CSV does not keep the difference. What has to hold is that the second reading finds the
    // same records.
    EXPECT_EQ(writeCsv(again.smf), csv);
}

TEST(CorruptionSweep, EveryCutAndEveryChangedByteReadsOrFailsCleanly) {
    const Bytes good = everyRecordMidi();
    // Runs from the empty file up to all but the last byte; the whole file is not a cut.
    for (std::size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE("cut to " + std::to_string(n));
        expectStableIfRead(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
    }
    for (std::size_t i = 0; i < good.size(); ++i) {
        // 0x7F and 0x80 lie on both sides of the top bit, which tells data bytes from status bytes
        // and marks a length that goes on. 0xF0 and 0xFF begin sysex and meta events. Placed on a
        // length or a count, the same values make it too small or too large.
        for (std::uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xF0, 0xFF}) {
            SCOPED_TRACE("byte " + std::to_string(i) + " = " + std::to_string(value));
            // A fresh copy each time, so exactly one position is altered and faults do not add up.
            Bytes changed = good;
            changed[i] = value;
            expectStableIfRead(changed);
        }
    }
}

} // namespace
