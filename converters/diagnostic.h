#pragma once
// What the readers report: a code for programs and tests, a place (a byte offset in a MIDI
// file, a line number in a CSV file) and a text for people.

#include <cstdint>
#include <string>

namespace tonalis::conv {

enum class Severity : std::uint8_t {
    Warning, // read on; the result is complete
    Error,   // the record is skipped; the result misses it
    Fatal,   // nothing can be written
};

enum class Code : std::uint8_t {
    // MIDI file damage that ends the reading
    NotMidi,          // no MThd (nor a RIFF RMID wrapper holding one)
    BadHeader,        // MThd too short or truncated
    UnknownFormat,    // format other than 0, 1, 2
    TruncatedEvent,   // an event runs past the end of its track
    BadStatus,        // F1–F6 or F8–FE inside a track
    NoRunningStatus,  // a data byte with no status to run on
    DataByteExpected, // a status byte where a data byte belongs
    VlqTooLong,       // a variable-length quantity of more than four bytes
    // MIDI file damage that is read around
    ChunkPastEnd,           // a chunk length runs past the end of the file
    MissingEndTrack,        // a track without End_track
    SkippedChunk,           // a chunk other than MTrk
    LongHeader,             // MThd longer than 6 bytes
    RunningStatusAfterMeta, // running status carried across a meta or sysex event
    StrayBytes,             // bytes after the last chunk or after End_track
    TrackCountMismatch,     // the header's track count differs from the tracks found
    EndTrackWithData,       // FF 2F with a non-zero length
    // CSV faults
    NoHeader,       // the first record is not a valid Header
    UnknownRecord,  // a type name not in the form
    FieldCount,     // missing or extra fields
    BadNumber,      // a field that is not a decimal number
    OutOfRange,     // a number outside its range
    LengthMismatch, // a byte count that differs from the bytes that follow
    TimeBackwards,  // a time earlier than the record before it in the track
    DeltaTooLarge,  // a time step that a MIDI file cannot hold
    OutsideTrack,   // a record outside Start_track…End_track, or in the wrong track
    BadString,      // a missing quote, a bad escape, text after the closing quote
    DuplicateHeader,
    AfterEndOfFile, // records after End_of_file
    TooManyTracks,  // more tracks than a MIDI header can count
    FormatMismatch, // format 0 with other than one track
    Count,          // the number of codes; not a code
};

struct Diagnostic {
    Code code;
    Severity severity;
    std::uint64_t place; // byte offset (MIDI) or line number counted from 1 (CSV)
    std::string text;
};

// "<file>: byte <n>: <text>" or "<file>: line <n>: <text>", with "warning: " before a
// warning's text.
enum class PlaceKind : std::uint8_t { ByteOffset, LineNumber };
std::string describe(const std::string& fileName, PlaceKind kind, const Diagnostic& d);

} // namespace tonalis::conv
