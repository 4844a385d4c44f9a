#pragma once
// The kit commands of tonalis-cli: list the kit layouts, write a map from two layouts, give an
// existing map the intermediate pitches its macro needs, learn a map from a MIDI file and its
// remapped copy, and draw a map. Each returns the exit status: 0 done, 1 done with a problem
// named on standard error, 2 a wrong command line, an unreadable input or a refused write.
//
// A map is written to --out, a file that must not exist yet, or to standard output; every map
// written passes the window's validation, and the macro built from it gets no warning.

#include "commands.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tonalis::cli {

struct KitMapOptions {
    std::optional<std::string> from, to; // two layouts
    std::optional<std::string> fix;      // or a transposer file to give intermediate pitches
    std::optional<std::string> out;
};

struct LearnOptions {
    std::string original, remapped;
    std::optional<std::string> out;
};

struct PictureOptions {
    std::optional<std::string> svg, html;
    std::optional<std::string> from, to; // layouts that name the notes
    bool wanted() const { return svg || html; }
};

// The working folder's "layouts" folder (userWorkFolder()), or an empty path.
std::filesystem::path layoutsFolder();

int layoutsCommand(const Streams& streams);
int kitMapCommand(const KitMapOptions& options, const Streams& streams);
int learnCommand(const LearnOptions& options, const Streams& streams);
int pictureCommand(const std::string& map, const PictureOptions& options, const Streams& streams);

// What is wrong with the lines of a transposer file: the window's validation error, or the
// warnings of its macro; empty when there is nothing.
std::vector<std::string> mapProblems(const std::vector<std::string>& fileLines);

} // namespace tonalis::cli
