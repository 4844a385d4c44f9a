#pragma once
// A note map from one kit layout to another, by the names of their notes.
//
// Each source note goes to the target note of the same name, else of the same instrument and
// articulation (drum_vocabulary.h). Where a layout has several notes of one kind (two kicks,
// three crashes, six toms), they are paired in their order: by the number in their names (none
// counts as 1, after a written 1), toms from high to low, then by note number; a source beyond
// the target's count goes to the target's last one. A kind the target lacks falls back to the
// nearest articulation of the same instrument. Anything else is left out, with the reason.

#include "kit_layout.h"

#include <string>
#include <vector>

namespace tonalis::kits {

enum class MatchKind {
    Same,   // the same name, or the same instrument, articulation and place in the order
    Nearest // a fallback: another articulation, or a place beyond the target's count
};

struct MapEntry {
    int source = 0;
    int target = 0;
    std::string sourceName, targetName;
    MatchKind kind = MatchKind::Same;
};

struct Unmatched {
    int note = 0;
    std::string name;
    std::string reason; // "the target has no china", "not a drum name known here", ...
};

struct KitMap {
    std::vector<MapEntry> entries; // by source note
    std::vector<Unmatched> unmatched;
};

KitMap matchLayouts(const Layout& from, const Layout& to);

} // namespace tonalis::kits
