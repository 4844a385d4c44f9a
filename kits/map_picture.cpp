/*
 * Draws a transposer file as an SVG with two columns of boxes and curved arrows between them, and
 * can wrap it in an HTML page. readPicture first reduces the input: names come from the whole
 * file, arrows from the validated core lines. mapPictureSvg then gives each note of a column a
 * row, keeps the row numbers in two maps, writes the boxes, and looks the rows up again to place
 * the arrows. The footer's position follows from the longer column.
 */
#include "map_picture.h"

#include "macro_file.h"
#include "map_writer.h"
#include "text.h"
#include "trans_file.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace tonalis::kits {

namespace {

// Across, the left boxes take 20 to 320, the arrows 320 to 600 and the right boxes 600 to 900; a
// margin of 20 makes the width 920.
constexpr int kRow = 24;
constexpr int kTop = 70;
constexpr int kBoxWidth = 300;
constexpr int kLeft = 20;
constexpr int kLead = 84; // the straight start of an arrow, where its intermediate pitch is
constexpr int kRight = 600;
constexpr int kWidth = kRight + kBoxWidth + 20;

// A GM drum name for the notes that neither the file nor the layouts name.
std::string gmName(int note) {
    // Built on the first call and kept, as one picture may ask for many names.
    static const Layout gm2 = builtInLayout("GM2");
    return gm2.nameOf(note);
}

// For a delete range, source and target are its first and last note, not a move.
struct Arrow {
    int source = 0, target = 0;
    std::optional<int> via;
    bool deleteRange = false;
};

struct Picture {
    std::map<int, std::string> sourceNames, targetNames; // names given by the file
    std::vector<Arrow> arrows;                           // one per source, by source
    std::vector<bool> kept = std::vector<bool>(128, false);
};

Picture readPicture(const PictureInput& input) {
    Picture p;
    for (std::size_t i = 1; i < input.fileLines.size(); ++i) {
        const std::string& line = input.fileLines[i];
        if (line.starts_with("END"))
            break;
        const auto source = parseInteger(sourceField(line));
        const auto target = parseInteger(targetField(line));
        const auto [sourceName, targetName] = namesOfLine(line);
        if (source && !sourceName.empty())
            p.sourceNames[*source] = sourceName;
        if (target && !targetName.empty())
            p.targetNames[*target] = targetName;
    }
    std::map<int, Arrow> bySource; // a later line with the same source value wins
    for (const std::string& line : input.coreLines) {
        Arrow a;
        a.source = toInteger(sourceField(line));
        a.target = toInteger(targetField(line));
        a.deleteRange = isDeleteRange(line);
        if (!a.deleteRange)
            if (const auto via = parseInteger(trim(flagField(line))))
                a.via = *via;
        bySource[a.source] = a;
        // The source indexes a vector of 128 flags, so the core lines must carry sources of 0-127.
        p.kept[static_cast<std::size_t>(a.source)] = true;
    }
    for (const auto& [source, arrow] : bySource)
        p.arrows.push_back(arrow);
    return p;
}

// The file's own name comes first, then the layout's. A given layout has the last word: a note it
// does not list gets an empty name, not the General MIDI one, which is used only when there is no
// layout at all.
std::string nameFor(int note, const std::map<int, std::string>& given,
                    const std::optional<Layout>& layout) {
    if (const auto it = given.find(note); it != given.end())
        return it->second;
    if (layout)
        return layout->nameOf(note);
    return gmName(note);
}

// "60-81" style ranges of the notes 1-127 that no line lists.
std::string removedRanges(const std::vector<bool>& kept) {
    std::string out;
    // Each round skips a kept note or takes a whole run of unlisted ones. If just 35-81 are kept,
    // n = 1 extends to last = 34 and gives "1-34", then n = 82 gives "82-127". A run of one note
    // is written without a dash.
    for (int n = 1; n < 128;) {
        if (kept[static_cast<std::size_t>(n)]) {
            ++n;
            continue;
        }
        int last = n;
        while (last + 1 < 128 && !kept[static_cast<std::size_t>(last + 1)])
            ++last;
        out += (out.empty() ? "" : ", ") + std::to_string(n) +
               (last > n ? "-" + std::to_string(last) : "");
        n = last + 1;
    }
    return out.empty() ? "none" : out;
}

struct Box {
    int note;
    std::string label;
    std::string style; // "source", "target", "removed", "range"
};

// The rectangle spans y - 16 to y + 4, so its middle is y - 6, where the arrows attach. With rows
// 24 apart, 4 units stay free between boxes.
void box(std::string& svg, int x, int y, const Box& b) {
    svg += "  <g class=\"" + b.style + "\" data-note=\"" + std::to_string(b.note) + "\">\n";
    svg += "    <rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y - 16) +
           "\" width=\"" + std::to_string(kBoxWidth) + "\" height=\"20\" rx=\"4\"/>\n";
    svg += "    <text x=\"" + std::to_string(x + 8) + "\" y=\"" + std::to_string(y - 1) + "\">" +
           escapeAttribute(b.label) + "</text>\n  </g>\n";
}

std::string label(int note, const std::string& name) {
    std::string text = std::to_string(note);
    // Fills the number up to four characters: "7" gets three blanks, "36" two and "127" one, so
    // the note name starts at the fifth.
    text += std::string(text.size() < 3 ? 4 - text.size() : 1, ' ') + noteName(note);
    if (!name.empty())
        text += "  " + name;
    return text;
}

} // namespace

std::string noteName(int note) {
    static constexpr std::array<const char*, 12> names = {"C",  "C#", "D",  "D#", "E",  "F",
                                                          "F#", "G",  "G#", "A",  "A#", "B"};
    // For 37 the remainder 1 picks "C#" and 37 / 12 - 2 gives octave 1. The note must not be
    // negative, since the remainder is the array index.
    return names[static_cast<std::size_t>(note % 12)] + std::to_string(note / 12 - 2);
}

std::string mapPictureSvg(const PictureInput& input) {
    const Picture p = readPicture(input);

    // Left: every source, and the notes of the source layout that no line lists (removed).
    std::vector<Box> left;
    std::map<int, int> sourceRow;
    std::set<int> leftNotes;
    for (const Arrow& a : p.arrows)
        leftNotes.insert(a.source);
    if (input.from)
        for (const KitNote& n : input.from->notes)
            leftNotes.insert(n.number);
    // The set yields ascending notes without repeats, so a note that is both a source and in the
    // layout gets one row.
    for (const int note : leftNotes) {
        const auto arrow = std::find_if(p.arrows.begin(), p.arrows.end(),
                                        [&](const Arrow& a) { return a.source == note; });
        std::string name = nameFor(note, p.sourceNames, input.from);
        if (arrow == p.arrows.end()) {
            left.push_back({note, label(note, name) + "  (removed)", "removed"});
        } else if (arrow->deleteRange) {
            // The whole range takes a single row, at its first note, and its label shows both ends
            // instead of a drum name.
            left.push_back({note,
                            std::to_string(arrow->source) + "-" + std::to_string(arrow->target) +
                                " delete range (macro)",
                            "range"});
        } else {
            left.push_back({note, label(note, name), "source"});
        }
        sourceRow[note] = static_cast<int>(left.size()) - 1;
    }
    std::vector<Box> right;
    std::map<int, int> targetRow;
    std::set<int> targets;
    // Sources that share a target share its box. The last note of a delete range gets a box as
    // well, because the arrow loop looks up a target row for every arrow.
    for (const Arrow& a : p.arrows)
        targets.insert(a.target);
    for (const int note : targets) {
        right.push_back({note, label(note, nameFor(note, p.targetNames, input.to)), "target"});
        targetRow[note] = static_cast<int>(right.size()) - 1;
    }

    const int rows = static_cast<int>(std::max(left.size(), right.size()));
    // With 10 rows the footer is at 70 + 240 + 20 = 330 and the picture is 400 high, which leaves
    // room for the footer and the two legend lines below it.
    const int footer = kTop + rows * kRow + 20;
    const int height = footer + 70;
    std::string svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kWidth) +
           "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(kWidth) +
           " " + std::to_string(height) +
           "\" font-family=\"DejaVu Sans Mono, monospace\" font-size=\"12\">\n";
    // Titles and names can hold characters such as "&" or "<", which would break the XML if
    // written as they are.
    svg += "  <title>" + escapeAttribute(input.title) + "</title>\n";
    // The style rules select by the class names that box() and the arrow loop write, and the rules
    // for arrows refer to the markers by id, so a name changed on one side must be changed on the
    // other. The two-class rules such as .arrow.stays override the plain .arrow rule.
    svg += R"(  <defs>
    <marker id="head" viewBox="0 0 10 10" refX="10" refY="5" markerWidth="8" markerHeight="8" orient="auto-start-reverse">
      <path d="M 0 0 L 10 5 L 0 10 z" fill="#1f5fa8"/>
    </marker>
    <marker id="headGrey" viewBox="0 0 10 10" refX="10" refY="5" markerWidth="8" markerHeight="8" orient="auto-start-reverse">
      <path d="M 0 0 L 10 5 L 0 10 z" fill="#9a9a9a"/>
    </marker>
    <marker id="headRed" viewBox="0 0 10 10" refX="10" refY="5" markerWidth="8" markerHeight="8" orient="auto-start-reverse">
      <path d="M 0 0 L 10 5 L 0 10 z" fill="#b3261e"/>
    </marker>
    <style>
      .source rect, .target rect { fill: #eef4fb; stroke: #1f5fa8; }
      .removed rect { fill: #fbeaea; stroke: #b3261e; stroke-dasharray: 4 2; }
      .removed text { fill: #b3261e; }
      .range rect { fill: #b3261e; stroke: #7a1a14; }
      .range text { fill: #ffffff; }
      .arrow { fill: none; stroke: #1f5fa8; stroke-width: 1.4; marker-end: url(#head); }
      .arrow.stays { stroke: #9a9a9a; marker-end: url(#headGrey); }
      .arrow.delete { stroke: #b3261e; stroke-dasharray: 5 3; marker-end: url(#headRed); }
      .via circle { fill: #f2a900; stroke: #8a5a00; }
      .via text { fill: #8a5a00; font-size: 11px; }
      .heading { font-size: 15px; font-weight: bold; }
    </style>
  </defs>
)";
    svg += "  <text class=\"heading\" x=\"" + std::to_string(kLeft) + "\" y=\"24\">" +
           escapeAttribute(input.title) + "</text>\n";
    svg += "  <text x=\"" + std::to_string(kLeft) + "\" y=\"52\">Source notes</text>\n";
    svg += "  <text x=\"" + std::to_string(kRight) + "\" y=\"52\">Target notes</text>\n";
    const auto rowY = [](int row) { return kTop + row * kRow + 12; };
    for (std::size_t i = 0; i < left.size(); ++i)
        box(svg, kLeft, rowY(static_cast<int>(i)), left[i]);
    for (std::size_t i = 0; i < right.size(); ++i)
        box(svg, kRight, rowY(static_cast<int>(i)), right[i]);

    for (const Arrow& a : p.arrows) {
        const int x1 = kLeft + kBoxWidth, x2 = kRight;
        const int y1 = rowY(sourceRow.at(a.source)) - 6, y2 = rowY(targetRow.at(a.target)) - 6;
        // The delete range is tested first: one that covers a single note has equal source and
        // target and would otherwise be drawn as a note that stays.
        const std::string cls = a.deleteRange          ? "arrow delete"
                                : a.source == a.target ? "arrow stays"
                                                       : "arrow";
        // The line runs straight from 320 to 404, which leaves room for the "via" text, and then
        // curves to 600. Each control point lies 70 from its end at the same height, so the curve
        // leaves and arrives level.
        const int bend = x1 + kLead;
        svg += "  <path class=\"" + cls + "\" data-source=\"" + std::to_string(a.source) +
               "\" data-target=\"" + std::to_string(a.target) + "\" d=\"M " + std::to_string(x1) +
               " " + std::to_string(y1) + " H " + std::to_string(bend) + " C " +
               std::to_string(bend + 70) + " " + std::to_string(y1) + ", " +
               std::to_string(x2 - 70) + " " + std::to_string(y2) + ", " + std::to_string(x2) +
               " " + std::to_string(y2) + "\"/>\n";
        if (a.via) {
            svg += "  <g class=\"via\" data-source=\"" + std::to_string(a.source) +
                   "\" data-via=\"" + std::to_string(*a.via) + "\">\n    <circle cx=\"" +
                   std::to_string(x1 + 8) + "\" cy=\"" + std::to_string(y1) +
                   "\" r=\"4\"/>\n    <text x=\"" + std::to_string(x1 + 15) + "\" y=\"" +
                   std::to_string(y1 - 3) + "\">via " + std::to_string(*a.via) + " " +
                   noteName(*a.via) + "</text>\n  </g>\n";
        }
    }
    svg += "  <text x=\"" + std::to_string(kLeft) + "\" y=\"" + std::to_string(footer) +
           "\">Removed (listed by no line): " + escapeAttribute(removedRanges(p.kept)) +
           "</text>\n";
    const char* const legend[] = {
        "Note names: middle C (60) is C3. Orange dots: intermediate pitches of the macro.",
        "Red: a delete range of the macro (a MIDI run moves its first note to its last)."};
    // The bound 2 is the size of the legend array. The lines stand 20 and 40 below the footer.
    for (int i = 0; i < 2; ++i)
        svg += "  <text x=\"" + std::to_string(kLeft) + "\" y=\"" +
               std::to_string(footer + 20 * (i + 1)) + "\" fill=\"#555555\">" + legend[i] +
               "</text>\n";
    svg += "</svg>\n";
    return svg;
}

std::string mapPictureHtml(const PictureInput& input) {
    std::string svg = mapPictureSvg(input);
    // Cuts off the XML declaration, which has no place inside an HTML body; the root element is
    // the first "<svg" in the text.
    svg.erase(0, svg.find("<svg"));
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           escapeAttribute(input.title) +
           "</title>\n</head>\n<body style=\"font-family: sans-serif\">\n<p>Each source note "
           "(left) goes to the target note (right) its arrow points at. Crossed-out notes are "
           "removed; a red box is a delete range of the macro.</p>\n" +
           svg + "</body>\n</html>\n";
}

} // namespace tonalis::kits
