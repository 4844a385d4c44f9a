#pragma once
// What a transposer file does, in words: one line per source note, with the General MIDI drum
// name of each note that has one, then the notes it removes.
//
//   36 "Bass Drum 1" -> 24
//   42 "Closed Hi Hat" stays 42
//   49 "Crash Cymbal 1" -> 57 "Crash Cymbal 2" (a delete range 49-57 in a macro)
//   Removed (listed by no line): 0-35, 37, 39-127
//
// A source listed by several lines in different forms (36 and 036) is described by the last of
// them, which the run follows, and a warning line after it names them all by their line in the
// file:
//   Warning - source 36 is listed on line 2 ("36   40") and line 3 ("036  38"); the later line
//   wins, the earlier is ignored.

#include "line_buffer.h"

#include <string>
#include <vector>

namespace tonalis::cli {

// The General MIDI percussion name of a note (35-81), or "".
std::string drumName(int note);

// From the core lines of a valid transposer file (its header on line 1, as validation demands).
std::vector<std::string> describeMap(const LineBuffer& coreLines);

} // namespace tonalis::cli
