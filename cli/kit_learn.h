#pragma once
// The note map that turns one MIDI file into another that is the same music with its notes
// renumbered, as a remap by a transposer file does: note-on, note-off and key-pressure events
// of a note move to its target, or are dropped when the note is removed; every other event,
// every time and every velocity stays as it was.
//
// The map is searched by walking both files in order under a growing map: every other event
// must be the same, the note events of a removed source are skipped, those of a mapped source
// must come next with the target's number. A source is decided where the walk first meets it;
// it may go to a target only when all its events fit among that target's events (several
// sources may share a target: two kicks onto one), and the other choice is tried when the
// walk meets a difference further on. A map is found only when the walk passes both files
// whole, so it turns the first file into the second exactly.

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
