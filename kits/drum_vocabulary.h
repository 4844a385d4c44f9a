#pragma once
// The drum vocabulary: what a kit's note name means, as an instrument and an articulation.
//
// Names are read the way people write them: letter case, punctuation and spacing do not
// matter, and the usual words and abbreviations stand for one thing (bd, kick, bass drum;
// sd, snare; hh, hat, hi-hat; side stick, cross stick, x-stick; ...). A number in a name
// ("Crash 2", "Tom 3") counts the instrument; toms are ordered from high to low by their words
// (high, mid, low, floor) or their number.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonalis::kits {

struct DrumSound {
    std::string instrument;   // "kick", "snare", "hihat", "tom", "crash", "ride", "conga", ...
    std::string articulation; // "" for the plain hit; "open", "bell", "sidestick", ...
    int number = 0;           // the number written in the name, 0 when there is none
    double height = 0;        // toms: 1 high ... 4 low, floor toms from 11; others 0

    bool sameKind(const DrumSound& o) const {
        return instrument == o.instrument && articulation == o.articulation;
    }
};

// What a note name stands for, or none when the vocabulary does not know it.
std::optional<DrumSound> identifyDrum(std::string_view name);

// The name in its plain form: lower case, words split at punctuation and between letters and
// digits, one blank between words ("Hi-Hat_Open2" -> "hi hat open 2").
std::string plainName(std::string_view name);

// Other articulations of the same instrument to try, nearest first, when a kit lacks one.
std::vector<std::string> nearestArticulations(const std::string& instrument,
                                              const std::string& articulation);

// A short English description: "hi-hat open", "snare side stick", "tom", "ride bell".
std::string describeSound(const DrumSound& sound);

} // namespace tonalis::kits
