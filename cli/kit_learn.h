#pragma once
// The note map that turns one MIDI file into another that is the same music with its notes
// renumbered, as a remap by a transposer file does: note-on, note-off and key-pressure events
// of a note move to its target, or are dropped when the note is removed; every other event,
// every time and every velocity stays as it was.
//
// Several sources may share a target (two kicks onto one), so the map is searched as a whole:
// the note events of each source must make up, together with those of the other sources of
// the same target, exactly the target's events in the second file. The map found is then
// played over the first file and compared with the second event by event.

#include "smf.h"

#include <array>
#include <optional>
#include <string>

namespace tonalis::cli {

struct LearntMap {
    // For each note that occurs in the first file: its target, or none when it was removed.
    std::array<std::optional<int>, 128> target;
    std::array<bool, 128> occurs{};
    // Why the second file is no renumbering of the first, naming the first event that
    // differs; empty when the map was found.
    std::string refusal;
};

LearntMap learnMap(const conv::Smf& original, const conv::Smf& remapped);

} // namespace tonalis::cli
