#pragma once
// What a transposition does to each note number: one table, worked out from the core lines of
// a validated transposer file, read by both engines (the window's rewrite of the CSV text and
// the command line's remapper of MIDI events).
//
// The note map has 128 texts, one per note number: the target field of the transposer line
// whose source is that note, as written, or "0" for a note that no line lists. Entry 0 is never
// set (sources run from 1).
//
// The rule of a note, from its map entry:
//   kept     listed: its records move to `target`; an unlisted note and note 0 are removed
//   text     what is written for it in the CSV form: the target as written when it is plain
//            decimal digits ("042" stays "042"), else its decimal value ("$26" is "38")
//   changes  `text` differs from the note's own text in the CSV form (its decimal number)
//
// The records rewritten are note-on, note-off and key-pressure (polyphonic aftertouch) records.
// Only a note-on or note-off record whose text changes makes a change of the file (a file with
// none gets no new file); key pressure follows its note but does not decide.

#include "line_buffer.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tonalis {

using NoteMap = std::array<std::string, 128>;

// Sets entry source to the target text for every core line of `coreLines`, top to bottom (a
// later line with the same source value wins). Entries no line names keep their text.
void fillNoteMap(const LineBuffer& coreLines, NoteMap& noteMap);

struct NoteRule {
    bool kept = false;
    std::uint8_t target = 0;
    std::string text;
    bool changes = false;
};

using NoteRules = std::array<NoteRule, 128>;

// The rules of a filled note map.
NoteRules noteRules(const NoteMap& noteMap);
// The rules of the core lines of a validated transposer file (a fresh map, filled from them).
NoteRules noteRules(const LineBuffer& coreLines);

// True for text made of the decimal digits 0-9 alone (no sign, no prefix), at least one.
bool plainDigits(std::string_view text);

// Whether writing the rule's text in place of a note field that reads `noteText` changes it.
inline bool changesText(const NoteRule& rule, std::string_view noteText) {
    return rule.text != noteText;
}

// The records a transposition rewrites.
enum class NoteRecord : std::uint8_t {
    NoteOnOff,   // decides whether the file changed
    KeyPressure, // follows its note, never decides
};

// Whether rewriting a record of `kind` whose note field changes counts as a change of the file.
constexpr bool countsAsChange(NoteRecord kind) {
    return kind == NoteRecord::NoteOnOff;
}

} // namespace tonalis
