/*
 * Turns the lines of a note map into macro commands, each block clearing the selection, selecting
 * notes by pitch and then acting on them. Notes that would collide go through an intermediate
 * pitch: for 36->38 via 100 and 38->36 via 101, the up pass writes 36->100 and 38->101, the down
 * pass 100->38 and 101->36. The passes share state only through the flag columns of the map, which
 * the duplicate pass rewrites before the down pass reads them.
 */
#include "macro_passes.h"

#include "text.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tonalis {

namespace {

const std::string kDeselectAll = "\t<CommandElement category=\"Edit\" name=\"Deselect All\"/>";
const std::string kDelete = "\t<CommandElement category=\"Edit\" name=\"Delete\"/>";
const std::string kEndElement = "\t</CommandElement>";

std::string argument(std::string_view name, std::string_view value) {
    std::string line = "\t\t<CommandArgument name=\"";
    line += name;
    line += "\" value=\"";
    line += value;
    line += "\"/>";
    return line;
}

std::string source(const std::string& line) {
    return trim(columns(line, 1, 3));
}
std::string target(const std::string& line) {
    return trim(columns(line, 6, 8));
}
std::string rawFlag(const std::string& line) {
    return columns(line, 11, 13);
}
std::string flag(const std::string& line) {
    return trim(rawFlag(line));
}
bool marksDeleteRange(const std::string& line) {
    return rawFlag(line) == "DEL";
}

bool plainDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Acts on whatever is selected, so the caller must write its Select Notes block first.
void transpose(LineBuffer& view, const std::string& value) {
    view.add("\t<CommandElement category=\"Musical Functions\" name=\"Transpose\">");
    view.add(argument("Mode", "1"));
    view.add(argument("AddValue", "0"));
    view.add(argument("SetValue", value));
    view.add(kEndElement);
}

} // namespace

std::string pitchText(const std::string& field) {
    // Plain digits return before any parsing, which keeps leading zeros; "$26" goes on to be
    // parsed and comes out as "38".
    if (plainDigits(field))
        return field;
    const auto value = parseInteger(field);
    return value ? std::to_string(*value) : field;
}

void SelectNotes(LineBuffer& view, const std::string& S1, const std::string& S2) {
    struct Arg {
        std::string_view name, value;
    };
    // The size must match the number of entries: a missing one would still compile and write an
    // argument with an empty name and value. The entries only borrow S1 and S2, which outlive this
    // call.
    const std::array<Arg, 16> args{{
        {"Mode", "2"},
        {"RangeMode", "0"},
        {"IntervalMode", "0"},
        {"Invert", "0"},
        {"PitchFrom", S1},
        {"PitchTo", S2},
        {"VelocityFrom", "0.0078740157186985015869140625"}, // 1/127 in single precision
        {"VelocityTo", "1"},
        {"NoteLengthFrom", "21"},
        {"NoteLengthTo", "0"},
        {"BeatGrid", "7"},
        {"StartBeat", "0"},
        {"BeatInterval", "1"},
        {"BeatTolerance", "0"},
        {"PositionCount", "2"},
        {"PositionStart", "1"},
    }};
    view.add("\t<CommandElement category=\"Musical Functions\" name=\"Select Notes\">");
    for (const auto& a : args)
        view.add(argument(a.name, a.value));
    view.add(kEndElement);
}

void PrepDeleteMA(const LineBuffer& data, LineBuffer& view, RunLog& log) {
    log.detail("Prep-Delete of transfile...");
    for (const auto& line : data.lines()) {
        if (!marksDeleteRange(line))
            continue;
        view.add(kDeselectAll);
        SelectNotes(view, pitchText(source(line)), pitchText(target(line)));
        view.add(kDelete);
    }
    log.add("Preparation delete done...");
}

void DoPitchUP(const LineBuffer& data, LineBuffer& view) {
    for (const auto& line : data.lines()) {
        if (marksDeleteRange(line))
            continue;
        const std::string from = source(line), to = target(line), via = flag(line);
        // The texts are compared, not the numbers, so 036->36 still gets a block, which leaves the
        // pitch unchanged.
        if (from == to)
            continue;
        view.add(kDeselectAll);
        SelectNotes(view, pitchText(from), pitchText(from));
        transpose(view, pitchText(isInteger(via) ? via : to));
    }
}

// Lets an intermediate pitch shared by several sources be emptied once: with 36->40 via 100 and
// 37->40 via 100, the second line is marked and the down pass writes a single 100->40 for both
// notes.
void DOWNdelete(LineBuffer& data, RunLog& log) {
    log.detail("Deleting Duplicates...");
    for (std::size_t i = 0; i < data.count(); ++i) {
        // Lines already marked "DBL" fail this test, so they mark no others in turn.
        if (!isInteger(flag(data.get(i))))
            continue;
        const std::string ownSource = columns(data.get(i), 1, 3);
        const std::string ownFlag = rawFlag(data.get(i));
        for (std::size_t j = 0; j < data.count(); ++j) {
            const std::string& other = data.get(j);
            // The source test keeps a line from marking itself and spares lines that repeat its
            // source. Starting at 0 is harmless: an earlier line with this flag and another source
            // would already have marked line i.
            if (columns(other, 1, 3) != ownSource && rawFlag(other) == ownFlag)
                data.put(j, replaceChars(other, 11, 3, "DBL"));
        }
    }
}

void DoPitchDOWN(const LineBuffer& data, LineBuffer& view) {
    for (const auto& line : data.lines()) {
        const std::string via = flag(line);
        // Delete ranges, plain mappings and marked duplicates all drop out here.
        if (!isInteger(via))
            continue;
        view.add(kDeselectAll);
        SelectNotes(view, pitchText(via), pitchText(via));
        transpose(view, pitchText(target(line)));
    }
    // Written even when no line has an intermediate pitch; no command may be appended after it.
    view.add("</Macro>");
}

} // namespace tonalis
