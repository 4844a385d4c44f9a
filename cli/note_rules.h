#pragma once
// What a remap does to each note number, worked out once from a validated transposer file.
//
// A transposition moves the notes of every source line to its target and removes every note
// that no line lists, and note 0, which no line can list. A later line with the same source
// value (60 and 060) replaces an earlier one. A note counts as changed when the text that
// stands for it in the converters' CSV form changes: the target written as plain decimal
// digits stays as written ("042" changes note 42, although its value does not), a target in
// another integer form ("$26", "x1A", "+38") stands for its decimal value.

#include "line_buffer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tonalis::cli {

struct NoteRule {
    bool kept = false;       // listed: the note moves to `target`; otherwise it is removed
    std::uint8_t target = 0; // the new note number
    bool counted = false;    // the replacement counts as a change of the file
};

using NoteRules = std::array<NoteRule, 128>;

// From the core lines of a transposer file that passed validation.
NoteRules noteRules(const LineBuffer& coreLines);

// Loads and validates a transposer file by the window's rules. On failure returns false and
// leaves the validation's error line (or the reason the file cannot be read) in `error`.
bool loadTransposerFile(const std::string& path, LineBuffer& coreLines, std::string& error);

} // namespace tonalis::cli
