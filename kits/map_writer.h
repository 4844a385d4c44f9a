#pragma once
// The transposer file of a kit map: a ruler line, one core line per mapped source note with
// both names after column 13 (the file's checks cut lines there, so the names are a comment),
// the footer, and comments that name the layouts and every note left out, with the reason.
// Intermediate pitches are filled in where the macro needs them (intermediates.h), chosen
// among the pitches that neither layout lists.
//
//   1234567890123  GM -> AltKit
//   35   24        Acoustic Bass Drum -> Kick
//   36   38   127  Bass Drum 1 -> Kick 2
//   ...
//   END
//   Made by tonalis-cli map from GM (General MIDI drum set, notes 35-81) to AltKit.
//   Left out, so removed from the MIDI files:
//     52 Chinese Cymbal: AltKit has no china

#include "kit_match.h"

#include <string>
#include <vector>

namespace tonalis::kits {

struct MapFile {
    std::vector<std::string> lines;
    std::vector<std::string> intermediates; // what addIntermediates chose, and why
    std::string error;                      // not enough free pitches
};

MapFile writeMapFile(const KitMap& map, const Layout& from, const Layout& to);

// "36   24" with the flag columns blank and "  Bass Drum 1 -> Kick" after column 13.
std::string coreLine(int source, int target, const std::string& names);

// The names written after column 13 of a core line, split at " -> ", without the mark
// " (nearest)"; empty when there are none.
std::pair<std::string, std::string> namesOfLine(const std::string& line);

} // namespace tonalis::kits
