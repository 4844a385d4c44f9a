#pragma once
// The remapping of notes in the CSV text of a MIDI file, by the note map and the rule table of
// note_rules.h.
//
// In the CSV text a record's type is its third field and a note number its fifth, after the
// fourth comma. The records rewritten are those whose type, trimmed and in any letter case, is
// Note_on_c, Note_off_c or Poly_aftertouch_c (key pressure follows its note); no other text of
// a line matters.

#include "line_buffer.h"
#include "log.h"
#include "note_rules.h"

#include <string>

namespace tonalis {

// Empties `memoData` down to the line "12345678901234567890" and sets entries 1 to 127 to "0".
void DoArrays(LineBuffer& memoData, NoteMap& noteMap);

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
// record of `memoView` by the rules of the map (note_rules.h): the records of unlisted notes
// (and of note 0) are removed, a note field is replaced by its rule's text where that changes
// it. A note text that is an integer outside 0-127 leaves its line unchanged; one that is no
// integer throws ConvertError with nothing removed. Returns the number of note-on and note-off
// records changed; each is a verbose log line. Key-pressure records move and go with their
// notes, uncounted and unlogged.
int DoSwapMF(const LineBuffer& memoData, LineBuffer& memoView, NoteMap& noteMap, RunLog& log);

} // namespace tonalis
