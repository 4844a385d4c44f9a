#pragma once
// Reads a Standard MIDI File (formats 0, 1 and 2, optionally inside a RIFF RMID wrapper)
// into an Smf.
//
// Read around, with a warning: chunks other than MTrk, a header longer than 6 bytes, a
// chunk length past the end of the file (the track is read to the end of the file), a
// track without End_track (one is added at the time of its last event), running status
// carried across a meta or sysex event, bytes after End_track or after the last chunk.
//
// Fatal, with the byte offset: no MThd, a short header, a format other than 0–2, a
// truncated event, a status byte F1–F6 or F8–FE in a track, a data byte with no status
// to run on, a status byte where a data byte belongs, a variable-length quantity longer
// than four bytes.

#include "diagnostic.h"
#include "smf.h"

#include <optional>
#include <span>
#include <vector>

namespace tonalis::conv {

struct SmfReadStatus {
    std::vector<Diagnostic> warnings;
    std::optional<Diagnostic> error; // the file cannot be read; `out` has had a part of it
};

// Passes the file's content to `out`, ending with out.finish() unless there is an error.
SmfReadStatus readSmf(std::span<const std::uint8_t> file, SmfHandler& out);
// The same, with the calls to a NoteMapWriter made in place (note_map_writer.h).
class NoteMapWriter;
SmfReadStatus readSmf(std::span<const std::uint8_t> file, NoteMapWriter& out);

struct SmfReadResult {
    Smf smf;
    std::vector<Diagnostic> warnings;
    std::optional<Diagnostic> error; // smf is then partial
};

SmfReadResult readSmf(std::span<const std::uint8_t> file);

} // namespace tonalis::conv
