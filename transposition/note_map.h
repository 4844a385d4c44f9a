#pragma once
// The note map and the remapping of notes in the CSV text of a MIDI file.
//
// The map has 128 entries, one per note number. An entry holds the text that replaces the note
// number (the target field of the transposer line whose source is that note, as written), or
// "0" for a note that no line lists: its records are removed. Entry 0 is never set.
//
// In the CSV text a record's type is its third field and a note number its fifth, after the
// fourth comma. The records rewritten are those whose type, trimmed and in any letter case, is
// Note_on_c, Note_off_c or Poly_aftertouch_c (key pressure follows its note); no other text of
// a line matters.

#include "line_buffer.h"
#include "log.h"

#include <array>
#include <string>

namespace tonalis {

using NoteMap = std::array<std::string, 128>;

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
NoteField findNoteField(std::string_view line);

// What the rewrite does with a record, by its type (the trimmed third field, any letter case).
enum class RecordKind { Other, Note, KeyPressure };
RecordKind recordKind(std::string_view line);

// True for a line the rewrite looks at: a note-on, note-off or key-pressure record.
bool isNoteRecord(std::string_view line);

// Fills the map from `memoData` and rewrites the note number of every note and key-pressure
// record of `memoView` by the map; the records of unlisted notes (and of note 0) are removed.
// A target that is not plain decimal digits ("$26", "x1A", "+38") is written as its decimal
// value; a note whose replacement is its own text is left as it is. A note text that is an
// integer outside 0-127 leaves its line unchanged; one that is no integer throws ConvertError
// with nothing removed. Returns the number of note numbers of note records replaced; each is a
// verbose log line. Key-pressure records move and go with their notes, uncounted and unlogged.
int DoSwapMF(const LineBuffer& memoData, LineBuffer& memoView, NoteMap& noteMap, RunLog& log);

} // namespace tonalis
