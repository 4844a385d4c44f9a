#pragma once
// Intermediate pitches for the macro of a transposer file.
//
// The macro's up pass moves the notes of each line, in file order, from its source to its
// target, or to the intermediate pitch in the flag columns 11-13 when there is one; the down
// pass then moves each intermediate pitch on to its line's target. A line that moves its
// notes straight onto the source of a later moving line (a swap, a chain) hands them to that
// line's move: it needs an intermediate pitch. One is also needed in place of an intermediate
// pitch the macro cannot use: one outside 1-127, one that is the source or target of another
// line, one shared with a line of another target.
//
// A free pitch is one that is no source, target or intermediate pitch of the file and none of
// the reserved pitches (the notes of the kits); the highest free pitch is taken first, and
// lines of one target share theirs.

#include <set>
#include <string>
#include <vector>

namespace tonalis::kits {

struct IntermediateResult {
    std::vector<std::string> lines;   // the file's lines, flags filled in
    std::vector<std::string> changes; // "line 3: 36->38 via 127 (was none)"
    std::string error;                // not enough free pitches; lines then unchanged
};

// `fileLines`: the lines of a transposer file that passes validation, header to comments.
// Changes nothing but the flag columns 11-13 of the lines that need a pitch there; a line
// shorter than 10 characters is padded with blanks first.
IntermediateResult addIntermediates(const std::vector<std::string>& fileLines,
                                    const std::set<int>& reserved = {});

} // namespace tonalis::kits
