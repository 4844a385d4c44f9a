/*
 * Finds the lines of a transposer file whose moves would collide and writes an intermediate pitch
 * into them. The lines between the header and "END" are first parsed into CoreLine records. Then
 * the pitches in use are gathered, the existing intermediate pitches are judged, and last the
 * lines that need one get a shared or a free pitch. The judging has to be complete before the
 * first free pitch is taken, because kept pitches count as used.
 */
#include "intermediates.h"

#include "text.h"
#include "trans_file.h"

#include <algorithm>
#include <map>
#include <optional>

namespace tonalis::kits {

namespace {

// One parsed line. The texts are kept beside the numbers for the messages and for moves(), which
// compares the texts; a number is empty when its field does not parse as an integer.
struct CoreLine {
    std::size_t index; // in the file's lines
    std::string sourceText, targetText;
    std::optional<std::int32_t> source, target, via;
    bool deleteRange = false;

    bool moves() const { return !deleteRange && sourceText != targetText; }
};

CoreLine readCore(std::size_t index, const std::string& line) {
    CoreLine c;
    c.index = index;
    c.sourceText = sourceField(line);
    c.targetText = targetField(line);
    c.source = parseInteger(c.sourceText);
    c.target = parseInteger(c.targetText);
    const std::string flag = flagField(line);
    c.deleteRange = flag == "DEL";
    // "DEL" marks a range to delete, so such a line has no intermediate pitch.
    if (!c.deleteRange)
        c.via = parseInteger(trim(flag));
    return c;
}

// The line with `via` in columns 11-13, left-aligned; what follows column 13 stays.
std::string withFlag(std::string line, int via) {
    std::string text = std::to_string(via);
    const std::size_t length = charCount(line);
    if (length < 10)
        line += std::string(10 - length, ' ');
    // The padding above guarantees at least 10 characters, so this unsigned subtraction cannot
    // wrap.
    const std::size_t present = charCount(line) - 10; // characters from column 11 on
    // With text after column 13, a short pitch is filled up to three characters, 60 becoming "60
    // ", so that the rest keeps its columns.
    if (present > 3)
        text.resize(3, ' ');
    return replaceChars(line, 11, std::min<std::size_t>(present, 3), text);
}

} // namespace

IntermediateResult addIntermediates(const std::vector<std::string>& fileLines,
                                    const std::set<int>& reserved) {
    IntermediateResult result;
    result.lines = fileLines;
    std::vector<CoreLine> core;
    for (std::size_t i = 1; i < fileLines.size(); ++i) {
        if (fileLines[i].starts_with("END"))
            break;
        core.push_back(readCore(i, fileLines[i]));
    }

    // Sources and targets of "DEL" lines are blocked here too, although those lines move nothing.
    std::set<int> used(reserved.begin(), reserved.end());
    for (const CoreLine& c : core)
        for (const auto& p : {c.source, c.target})
            if (p)
                used.insert(*p);

    // Keep the intermediate pitches that work; the others are chosen anew.
    std::vector<bool> keep(core.size(), false);
    std::set<std::int32_t> keptVias;
    std::map<std::int32_t, std::optional<std::int32_t>> targetOfVia;
    for (std::size_t i = 0; i < core.size(); ++i) {
        const CoreLine& c = core[i];
        if (!c.via)
            continue;
        // The line itself is left out of the comparison, so a pitch equal to its own source or
        // target passes.
        bool good = *c.via >= 1 && *c.via <= 127;
        for (std::size_t j = 0; j < core.size() && good; ++j)
            if (j != i && !core[j].deleteRange &&
                (core[j].source == c.via || core[j].target == c.via))
                good = false;
        // The first line to claim a pitch keeps it. With 40->50 via 100 followed by 41->51 via
        // 100, the second line is given another pitch.
        if (good && targetOfVia.count(*c.via) && targetOfVia[*c.via] != c.target)
            good = false;
        if (good) {
            keep[i] = true;
            targetOfVia[*c.via] = c.target;
            used.insert(*c.via);
        }
    }
    // Lines of one target share an intermediate pitch: the macro moves them on together.
    std::map<std::optional<std::int32_t>, int> viaOfTarget;
    std::set<std::int32_t> named; // the sources and targets of the lines that move notes
    for (const CoreLine& c : core)
        if (!c.deleteRange)
            for (const auto& p : {c.source, c.target})
                if (p)
                    named.insert(*p);
    for (std::size_t i = 0; i < core.size(); ++i) {
        // A line's own source or target may serve as its intermediate pitch, but no other's.
        if (keep[i] && !named.count(*core[i].via) && !viaOfTarget.count(core[i].target))
            viaOfTarget[core[i].target] = *core[i].via;
    }

    int next = 127;
    // next moves downwards across calls and does not return, which is enough because used only
    // grows. Pitch 0 is not handed out.
    const auto freePitch = [&]() -> std::optional<int> {
        while (next >= 1 && used.count(next))
            --next;
        if (next < 1)
            return std::nullopt;
        used.insert(next);
        return next;
    };

    for (std::size_t i = 0; i < core.size(); ++i) {
        const CoreLine& c = core[i];
        bool needed = false;
        std::string why;
        if (c.via && !keep[i]) {
            needed = true;
            why = "was " + trim(flagField(fileLines[c.index])) + ", which the macro cannot use";
        } else if (!c.via && c.moves() && c.target) {
            // Only later lines matter, as an earlier one has already run when this line moves its
            // notes. In the swap 36->38, 38->36 the first line gets an intermediate pitch, 127 if
            // that is free, and the second needs none.
            for (std::size_t j = i + 1; j < core.size() && !needed; ++j)
                if (core[j].moves() && core[j].source == c.target) {
                    needed = true;
                    why = "its target " + c.targetText + " is the source of the later line " +
                          core[j].sourceText + "->" + core[j].targetText;
                }
        }
        if (!needed)
            continue;
        // A pitch already serving this target is reused before a free one is spent.
        std::optional<int> via;
        if (const auto shared = viaOfTarget.find(c.target); shared != viaOfTarget.end())
            via = shared->second;
        else if ((via = freePitch()))
            viaOfTarget[c.target] = *via;
        // The result is all or nothing: lines filled in earlier are put back and their messages
        // dropped.
        if (!via) {
            result.lines = fileLines;
            result.changes.clear();
            result.error = "no free pitch left for an intermediate pitch of " + c.sourceText +
                           "->" + c.targetText;
            return result;
        }
        result.lines[c.index] = withFlag(result.lines[c.index], *via);
        result.changes.push_back(c.sourceText + "->" + c.targetText + " via " +
                                 std::to_string(*via) + " (" + why + ")");
    }
    return result;
}

} // namespace tonalis::kits
