#pragma once
// A picture of a transposer file: the source notes on the left, the target notes on the
// right, each with its number, note name and drum name, and an arrow from each source to its
// target. An intermediate pitch is marked on its arrow; a delete range and the notes that no
// line lists (removed) are shown as such.
//
// Note names count middle C (note 60) as C3, as Studio One does: note 36 is C1, note 0 C-2.
//
// Each arrow is an SVG path of class "arrow" with data-source and data-target attributes, so
// that a program can read the map back from the picture.

#include "kit_layout.h"

#include <optional>
#include <string>
#include <vector>

namespace tonalis::kits {

struct PictureInput {
    std::string title;                  // shown at the top: the map's file name
    std::vector<std::string> fileLines; // the whole transposer file, as read (names included)
    std::vector<std::string> coreLines; // its core lines after validation
    std::optional<Layout> from, to;     // names of the notes, where the file gives none;
                                        // without a layout, General MIDI's names
};

// "C1" for 36, "C#1" for 37, "C-2" for 0, "G8" for 127.
std::string noteName(int note);

std::string mapPictureSvg(const PictureInput& input);
// A page that shows the picture and says in words what it shows.
std::string mapPictureHtml(const PictureInput& input);

} // namespace tonalis::kits
