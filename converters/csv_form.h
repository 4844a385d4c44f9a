#pragma once
// The CSV form of a MIDI file: one record per line, `Track, Time, Type[, parameters...]`.
//
//   0, 0, Header, format, nTracks, division      format 0–2, division the raw 16-bit value
//   N, 0, Start_track                             data tracks are numbered from 1
//   N, T, <event record>                          T: ticks from the start of the track
//   N, T, End_track
//   0, 0, End_of_file
//
// Event records and their parameters:
//   Text_t, Copyright_t, Title_t, Instrument_name_t, Lyric_t, Marker_t, Cue_point_t  "text"
//   Sequence_number n (0–65535)          Channel_prefix n (0–255)     MIDI_port n (0–255)
//   Tempo us (1–16777215)                SMPTE_offset hour, min, sec, frame, fraction
//   Time_signature num, denom-exponent, clocks-per-click, 32nds-per-quarter
//   Key_signature key (-7–7), "major"|"minor"
//   Sequencer_specific length, bytes...  Unknown_meta_event type, length, bytes...
//   Note_off_c, Note_on_c, Poly_aftertouch_c  channel, note, value
//   Control_c channel, controller, value Program_c channel, program
//   Channel_aftertouch_c channel, value  Pitch_bend_c channel, value (0–16383)
//   System_exclusive length, bytes...    System_exclusive_packet length, bytes...
//
// Fields are separated by a comma and one blank. Numbers are plain decimal. Strings are in
// double quotes, with `"` written `""`, `\` written `\\` and the bytes 0x00–0x1F and
// 0x7F–0xFF written as `\` and three octal digits. Lines end with LF. The reader also takes
// CR LF and CR, ignores the letter case of type names, blank lines and lines starting with
// `#` or `;`, trims blanks and tabs around fields, and takes raw bytes of 0x80 and above
// inside strings.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tonalis::conv {

enum class Record : std::uint8_t {
    Header,
    EndOfFile,
    StartTrack,
    EndTrack,
    Text, // Text_t … Cue_point_t: meta types 1–7 in order
    Copyright,
    Title,
    InstrumentName,
    Lyric,
    Marker,
    CuePoint,
    SequenceNumber,
    ChannelPrefix,
    MidiPort,
    Tempo,
    SmpteOffset,
    TimeSignature,
    KeySignature,
    SequencerSpecific,
    UnknownMeta,
    NoteOff, // Note_off_c … Pitch_bend_c: channel statuses 8–E in order
    NoteOn,
    PolyAftertouch,
    Control,
    Program,
    ChannelAftertouch,
    PitchBend,
    SystemExclusive,
    SystemExclusivePacket,
};

std::string_view recordName(Record r);

// The record of a type name, ignoring letter case.
std::optional<Record> findRecord(std::string_view name);

} // namespace tonalis::conv
