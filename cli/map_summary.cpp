/*
 * Turns a transposer file's core lines into readable sentences. describeMap takes the outcome for
 * each note from noteRules and groups the lines by source value itself, so it can show the text
 * behind a rule and warn about repeated sources. Both let the last line of a source win, and a
 * change to that order must be made in both. The helpers above it word a single note, a single
 * line and a warning.
 */
#include "map_summary.h"

#include "note_rules.h"
#include "text.h"
#include "trans_file.h"

#include <array>
#include <map>

namespace tonalis::cli {

std::string drumName(int note) {
    // The table is indexed by note minus 35, so it needs exactly 81 - 35 + 1 = 47 entries in note
    // order: note 36 reads entry 1, "Bass Drum 1", and note 49 reads entry 14, "Crash Cymbal 1".
    static const std::array<const char*, 47> names = {"Acoustic Bass Drum",
                                                      "Bass Drum 1",
                                                      "Side Stick",
                                                      "Acoustic Snare",
                                                      "Hand Clap",
                                                      "Electric Snare",
                                                      "Low Floor Tom",
                                                      "Closed Hi Hat",
                                                      "High Floor Tom",
                                                      "Pedal Hi-Hat",
                                                      "Low Tom",
                                                      "Open Hi-Hat",
                                                      "Low-Mid Tom",
                                                      "Hi-Mid Tom",
                                                      "Crash Cymbal 1",
                                                      "High Tom",
                                                      "Ride Cymbal 1",
                                                      "Chinese Cymbal",
                                                      "Ride Bell",
                                                      "Tambourine",
                                                      "Splash Cymbal",
                                                      "Cowbell",
                                                      "Crash Cymbal 2",
                                                      "Vibraslap",
                                                      "Ride Cymbal 2",
                                                      "Hi Bongo",
                                                      "Low Bongo",
                                                      "Mute Hi Conga",
                                                      "Open Hi Conga",
                                                      "Low Conga",
                                                      "High Timbale",
                                                      "Low Timbale",
                                                      "High Agogo",
                                                      "Low Agogo",
                                                      "Cabasa",
                                                      "Maracas",
                                                      "Short Whistle",
                                                      "Long Whistle",
                                                      "Short Guiro",
                                                      "Long Guiro",
                                                      "Claves",
                                                      "Hi Wood Block",
                                                      "Low Wood Block",
                                                      "Mute Cuica",
                                                      "Open Cuica",
                                                      "Mute Triangle",
                                                      "Open Triangle"};
    // The range test comes before the subtraction is used as an index; notes outside 35 to 81 give
    // an empty string, which named() takes as the sign to print the bare number.
    return note >= 35 && note <= 81 ? names[static_cast<std::size_t>(note - 35)] : "";
}

namespace {

std::string named(int note) {
    const std::string name = drumName(note);
    return name.empty() ? std::to_string(note) : std::to_string(note) + " \"" + name + "\"";
}

} // namespace

namespace {

// The header stands on line 1 and the core lines follow it without a gap.
constexpr std::size_t kFirstCoreLine = 2;

std::string quotedLine(std::size_t index, const std::string& line) {
    std::string text = line;
    // Drops trailing spaces so the closing quote sits against the text. For a line of nothing but
    // spaces find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return "line " + std::to_string(index + kFirstCoreLine) + " (\"" + text + "\")";
}

// "Warning - source 36 is listed on line 2 ("36   40") and line 3 ("036  38"); the later line
// wins, the earlier is ignored."
std::string listedTwice(int source, const std::vector<std::size_t>& indexes,
                        const LineBuffer& coreLines) {
    std::string text = "Warning - source " + std::to_string(source) + " is listed on ";
    // Three lines are joined as "A, B and C", two as "A and B": the last-item test picks " and "
    // before the comma can apply.
    for (std::size_t i = 0; i < indexes.size(); ++i)
        text += (i == 0                    ? ""
                 : i + 1 == indexes.size() ? " and "
                                           : ", ") +
                quotedLine(indexes[i], coreLines.get(indexes[i]));
    // Expects at least two indexes, which describeMap ensures; with exactly two the wording is
    // singular.
    text += indexes.size() == 2 ? "; the later line wins, the earlier is ignored."
                                : "; the last line wins, the earlier ones are ignored.";
    return text;
}

} // namespace

std::vector<std::string> describeMap(const LineBuffer& coreLines) {
    // The lines must have passed validation: each source value is used below as an index into the
    // 128 rules, with no range check here.
    const NoteRules rules = noteRules(coreLines);
    // The lines of each source value, in file order; the last decides (060 after 60 wins).
    std::map<int, std::vector<std::size_t>> linesOf;
    // Keys are numbers, not text, so "36" and "036" meet in one group. Indexes are appended in
    // ascending order, which makes back() the last line of the file for that source, and the map
    // hands the sources out from low to high.
    for (std::size_t i = 0; i < coreLines.count(); ++i)
        linesOf[toInteger(sourceField(coreLines.get(i)))].push_back(i);

    std::vector<std::string> out;
    for (const auto& [source, indexes] : linesOf) {
        const std::string& line = coreLines.get(indexes.back());
        const NoteRule& rule = rules[static_cast<std::size_t>(source)];
        std::string text = named(source);
        // Compares values, not text: source 42 with target "042" reads "stays 42", even though
        // noteRules treats the different spelling as a change.
        if (rule.target == source)
            text += " stays " + std::to_string(source);
        else
            text += " -> " + named(rule.target);
        // The range is quoted from the fields as written, so it keeps the file's own spelling
        // where the text before it shows plain numbers.
        if (isDeleteRange(line))
            text +=
                " (a delete range " + sourceField(line) + "-" + targetField(line) + " in a macro)";
        out.push_back(text);
        // The warning goes directly after the note it concerns, so a source listed twice takes two
        // entries in the result.
        if (indexes.size() > 1)
            out.push_back(listedTwice(source, indexes, coreLines));
    }
    std::string removed;
    // Folds neighbouring removed notes into ranges. With 36 and 42 listed, n = 0 runs on to 35 and
    // gives "0-35", then come "37-41" and "43-127"; a lone removed note is written without a dash.
    for (int n = 0; n < 128;) {
        if (rules[static_cast<std::size_t>(n)].kept) {
            ++n;
            continue;
        }
        int last = n;
        // The bound is tested before the rule is read, so a run that reaches note 127 ends there
        // instead of reading past the array.
        while (last + 1 < 128 && !rules[static_cast<std::size_t>(last + 1)].kept)
            ++last;
        removed += (removed.empty() ? "" : ", ") + std::to_string(n) +
                   (last > n ? "-" + std::to_string(last) : "");
        // Resumes after the run; last is at least n, so the loop moves forward on each pass.
        n = last + 1;
    }
    // The list is never empty, as noteRules leaves note 0 removed whatever the file says.
    out.push_back("Removed (listed by no line): " + removed);
    return out;
}

} // namespace tonalis::cli
