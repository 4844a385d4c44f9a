/*
 * Turns a kit map into the lines of a transposer file and reads the names back out of such lines.
 * coreLine and namesOfLine share the column layout, and the arrow and nearest marks are written by
 * writeMapFile and parsed by namesOfLine, so a change on one side needs its counterpart.
 * writeMapFile assembles the complete text first and then passes it to addIntermediates, whose
 * lines become the result.
 */
#include "map_writer.h"

#include "intermediates.h"
#include "text.h"

#include <set>

namespace tonalis::kits {

namespace {

std::string padded(std::string text, std::size_t width) {
    if (text.size() < width)
        text.resize(width, ' ');
    return text;
}

const std::string kArrow = " -> ";
const std::string kNearest = " (nearest)";

} // namespace

std::string coreLine(int source, int target, const std::string& names) {
    // Padding the source to 5 puts the target at column 6. With names, the line is filled to 13
    // and two blanks follow, so the names start in column 16, as in the ruler line.
    const std::string line = padded(std::to_string(source), 5) + std::to_string(target);
    return names.empty() ? line : padded(line, 13) + "  " + names;
}

std::pair<std::string, std::string> namesOfLine(const std::string& line) {
    if (charCount(line) <= 13)
        return {};
    const std::string rest = trim(replaceChars(line, 1, 13, ""));
    const std::size_t arrow = rest.find(kArrow);
    if (arrow == std::string::npos)
        return {rest, ""};
    std::string target = trim(rest.substr(arrow + kArrow.size()));
    // Without this, "Kick (nearest)" would be shown as the drum's name.
    if (target.ends_with(kNearest))
        target = trim(target.substr(0, target.size() - kNearest.size()));
    return {trim(rest.substr(0, arrow)), target};
}

MapFile writeMapFile(const KitMap& map, const Layout& from, const Layout& to) {
    std::vector<std::string> lines;
    lines.push_back("1234567890123  " + from.name + kArrow + to.name);
    for (const MapEntry& e : map.entries)
        lines.push_back(coreLine(e.source, e.target,
                                 e.sourceName + kArrow + e.targetName +
                                     (e.kind == MatchKind::Nearest ? kNearest : "")));
    lines.push_back("END");
    lines.push_back("Made by tonalis-cli map from " + from.name + " (" + from.description +
                    ") to " + to.name + " (" + to.description + ").");
    lines.push_back("Columns 1-3 source note, 6-8 target note, 11-13 an intermediate pitch for "
                    "a macro; the names after them are comments.");
    if (map.unmatched.empty()) {
        lines.push_back("Every note of " + from.name + " has a target.");
    } else {
        lines.push_back("Left out, so removed from the MIDI files:");
        for (const Unmatched& u : map.unmatched)
            lines.push_back("  " + std::to_string(u.note) + " " + u.name + ": " + u.reason);
    }

    // A pitch that either layout lists may carry real notes, so it is kept from being chosen as an
    // intermediate.
    std::set<int> reserved;
    for (const Layout* layout : {&from, &to})
        for (const KitNote& n : layout->notes)
            reserved.insert(n.number);
    IntermediateResult withVias = addIntermediates(lines, reserved);
    MapFile file;
    // The lines are handed over even when an error is set, so the caller has to look at the error
    // first.
    file.error = withVias.error;
    file.lines = std::move(withVias.lines);
    file.intermediates = std::move(withVias.changes);
    return file;
}

} // namespace tonalis::kits
