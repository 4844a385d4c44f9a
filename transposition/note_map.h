#pragma once
// The note map and the remapping of notes in the CSV text of a MIDI file.
//
// The map has 128 entries, one per note number. An entry holds the text that replaces the note
// number (the target field of the transposer line whose source is that note, as written), or
// "0" for a note that no line lists: its records are removed. Entry 0 is never set.
//
// In the CSV text a note record is any line that contains "Note_on_c" or "Note_off_c" and not
// "End_track" (any letter case); its note number is the fifth field, after the fourth comma.

#include "line_buffer.h"
#include "log.h"

#include <array>
#include <string>

namespace tonalis {

using NoteMap = std::array<std::string, 128>;

// The text that marks a line for removal.
inline constexpr const char* kRemovalMarker = "DELETE_ME";

// Empties `memoData` down to the line "12345678901234567890" and sets entries 1 to 127 to "0".
void DoArrays(LineBuffer& memoData, NoteMap& noteMap);

// Sets entry source to the target text for every core line of `memoData`, top to bottom (a
// later line with the same source wins). Entries no line names keep their text.
void fillNoteMap(const LineBuffer& memoData, NoteMap& noteMap);

// The note field of a CSV line: the characters after exactly four commas that are neither a
// comma nor a blank. `start` is the byte offset of the first of them, `length` the number of
// bytes they span when taken one after another (blanks among them are not counted).
struct NoteField {
    std::string text;
    std::size_t start = 0;
    std::size_t length = 0;
};
NoteField findNoteField(const std::string& line);

// True for a line the rewrite looks at: a note-on or note-off record that is not a track end.
bool isNoteRecord(const std::string& line);

// Fills the map from `memoData`, rewrites the note number of every note record of `memoView` by
// the map, marks the records of unlisted notes (and of note 0) with "DELETE_ME", then removes
// every line below the first that holds "DELETE_ME" in any letter case. A note text that is an
// integer outside 0-127 leaves its line unchanged; one that is no integer throws ConvertError.
// Returns the number of note numbers replaced; each replacement is a verbose log line.
int DoSwapMF(const LineBuffer& memoData, LineBuffer& memoView, NoteMap& noteMap, RunLog& log);

} // namespace tonalis
