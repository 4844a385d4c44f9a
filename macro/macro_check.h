#pragma once
// Checks a generated macro against its note map: plays the macro's commands, in the order
// written, on one note of every pitch 0-127 and compares where each note ends with what the
// transposer file's lines ask for it. The passes reach some maps only through intermediate
// pitches; where the macro cannot do what the lines say, each cause is named in one warning.
//
// What the lines ask, for a note of pitch p (fields read by the passes' rules, numbers by the
// integer test, so 036 and $24 are both 36):
//   a line whose source is p and whose flag is not "DEL": the note moves to the line's target;
//   a "DEL" line whose range source..target holds p: the note is deleted;
//   a pitch no line names is not compared (the macro leaves such notes alone, except notes
//   that already stand on an intermediate pitch).
//
// Causes named whatever the macro's result in play:
//   - an intermediate pitch outside 0-127: the DAW cannot hold notes there, they are lost;
//   - a "DEL" line whose source is greater than its target: its range selects no note.
// Causes named, each only where the macro's result differs for a pitch it concerns:
//   - a swap or chain without intermediate pitches: a line moves its notes straight onto the
//     source of a later line, which then carries them on (36->38 with 38->36);
//   - an intermediate pitch that is also the source or target of another line;
//   - one intermediate pitch shared by lines with different targets;
//   - one source written twice in different forms (36 and 036);
//   - a line whose source lies inside the range of a "DEL" line, deleted before it moves;
//   - anything else where the result differs: the line and the note's fate.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tonalis {

// Where a note of each pitch 0-127 ends after the macro's commands: its pitch, or none when
// deleted. `macroLines` are the lines of the macro text; lines that are no command element or
// argument (the declaration, the opening and closing elements) are skipped. Commands:
// Deselect All; Select Notes, which selects the remaining notes whose pitch lies from PitchFrom
// to PitchTo (none when PitchFrom is the greater); Transpose, which sets the selected notes'
// pitch to SetValue; Delete, which deletes the selected notes.
std::array<std::optional<std::int64_t>, 128> playMacro(const std::vector<std::string>& macroLines);

// The warnings for a macro built from `coreLines`: the core lines of the transposer file as
// validation leaves them, before the passes run (the duplicate pass overwrites flags).
// Each warning is one log line beginning "Warning - ". None when the macro does what the lines
// ask.
std::vector<std::string> macroWarnings(const std::vector<std::string>& coreLines,
                                       const std::vector<std::string>& macroLines);

} // namespace tonalis
