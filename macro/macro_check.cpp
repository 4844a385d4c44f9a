#include "macro_check.h"

#include "text.h"

#include <map>
#include <set>
#include <string_view>

namespace tonalis {

namespace {

// The value of attribute `name` in an element line, or none.
std::optional<std::string> attribute(std::string_view line, std::string_view name) {
    const std::string key = " " + std::string(name) + "=\"";
    const auto start = line.find(key);
    if (start == std::string_view::npos)
        return std::nullopt;
    const auto from = start + key.size();
    const auto end = line.find('"', from);
    if (end == std::string_view::npos)
        return std::nullopt;
    return std::string(line.substr(from, end - from));
}

struct Notes {
    std::array<std::optional<std::int64_t>, 128> pitch; // none: deleted
    std::array<bool, 128> selected{};

    Notes() {
        for (std::size_t p = 0; p < pitch.size(); ++p)
            pitch[p] = static_cast<std::int64_t>(p);
    }

    void run(const std::string& command, const std::map<std::string, std::string>& args) {
        const auto number = [&](const char* name) -> std::optional<std::int64_t> {
            const auto it = args.find(name);
            if (it == args.end())
                return std::nullopt;
            return parseInteger(trim(it->second));
        };
        if (command == "Deselect All") {
            selected.fill(false);
        } else if (command == "Select Notes") {
            const auto from = number("PitchFrom"), to = number("PitchTo");
            if (!from || !to)
                return;
            for (std::size_t p = 0; p < pitch.size(); ++p)
                if (pitch[p] && *pitch[p] >= *from && *pitch[p] <= *to)
                    selected[p] = true;
        } else if (command == "Transpose") {
            const auto value = number("SetValue");
            if (!value)
                return;
            for (std::size_t p = 0; p < pitch.size(); ++p)
                if (selected[p] && pitch[p])
                    pitch[p] = *value;
        } else if (command == "Delete") {
            for (std::size_t p = 0; p < pitch.size(); ++p)
                if (selected[p]) {
                    pitch[p].reset();
                    selected[p] = false;
                }
        }
    }
};

// A core line as the passes read it.
struct MapLine {
    std::string sourceText, targetText, via; // trimmed; via: the flag when it is an integer
    bool deleteRange = false;
    std::optional<std::int64_t> source, target, viaPitch;

    explicit MapLine(const std::string& line) {
        sourceText = trim(columns(line, 1, 3));
        targetText = trim(columns(line, 6, 8));
        const std::string flag = columns(line, 11, 13);
        deleteRange = flag == "DEL";
        source = parseInteger(sourceText);
        target = parseInteger(targetText);
        if (!deleteRange && isInteger(trim(flag))) {
            via = trim(flag);
            viaPitch = parseInteger(via);
        }
    }
    // The up pass moves the notes of every line that is no delete range and whose source and
    // target differ as texts.
    bool movedUp() const { return !deleteRange && sourceText != targetText; }
    bool covers(std::int64_t p) const {
        return deleteRange && source && target && *source <= p && p <= *target;
    }
    std::string name() const {
        if (deleteRange)
            return sourceText + ".." + targetText + " DEL";
        return sourceText + "->" + targetText + (via.empty() ? "" : " (via " + via + ")");
    }
};

using Fate = std::optional<std::int64_t>; // none: deleted

std::string fateText(Fate fate) {
    return fate ? std::to_string(*fate) : "deleted";
}

class Checker {
public:
    Checker(const std::vector<std::string>& coreLines, const std::vector<std::string>& macroLines)
        : result_(playMacro(macroLines)) {
        for (const auto& line : coreLines)
            lines_.emplace_back(line);
    }

    std::vector<std::string> warnings() {
        intermediatesOutsideNotes();
        reversedDeleteRanges();
        swapsAndChains();
        intermediatesOnOtherLines();
        sharedIntermediates();
        sourcesWrittenTwice();
        movesInsideDeleteRanges();
        everythingElse();
        return warnings_;
    }

private:
    // What the lines ask for a note of pitch p: the target of the line whose source it is (a
    // "DEL" line's: deleted), else deleted when a delete range holds it. `named` is false when
    // no line names p or its lines disagree (see sourcesWrittenTwice).
    struct Ask {
        bool named = false;
        Fate fate;
    };
    Ask asked(std::int64_t p) const {
        Ask ask;
        for (const auto& line : lines_) {
            if (line.source != p)
                continue;
            Fate fate;
            if (!line.deleteRange)
                fate = line.target;
            if (ask.named && ask.fate != fate)
                return {};
            ask = {true, fate};
        }
        if (!ask.named)
            for (const auto& line : lines_)
                if (line.covers(p))
                    return {true, std::nullopt};
        return ask;
    }

    static bool inRange(std::optional<std::int64_t> p) { return p && *p >= 0 && *p <= 127; }
    Fate result(std::int64_t p) const { return result_[static_cast<std::size_t>(p)]; }

    // True when the macro does not do to notes of p what the lines ask.
    bool differs(std::optional<std::int64_t> p) const {
        if (!inRange(p))
            return false;
        const Ask ask = asked(*p);
        return ask.named && ask.fate != result(*p);
    }

    // "notes of 36 end on 40, not 38" for each pitch of `pitches` that differs, joined by "; ".
    std::string outcomes(const std::vector<std::optional<std::int64_t>>& pitches) {
        std::string text;
        std::set<std::int64_t> seen;
        for (const auto& p : pitches) {
            if (!differs(p) || !seen.insert(*p).second)
                continue;
            explained_.insert(*p);
            const Fate got = result(*p);
            if (!text.empty())
                text += "; ";
            text += "notes of " + std::to_string(*p);
            if (!got)
                text += " are deleted";
            else if (*got == *p)
                text += " stay on " + std::to_string(*p);
            else
                text += " end on " + std::to_string(*got);
            text += ", not " + fateText(asked(*p).fate);
        }
        return text;
    }

    void warn(const std::string& cause, const std::string& outcome) {
        if (!outcome.empty())
            warnings_.push_back("Warning - " + cause + ": " + outcome + ".");
    }

    // An intermediate pitch that is no note: the DAW cannot park notes there, so the notes the
    // up pass moves are lost whatever the macro's later commands say.
    void intermediatesOutsideNotes() {
        for (const MapLine& line : lines_) {
            if (!line.viaPitch || inRange(line.viaPitch) || !line.movedUp() || !line.source ||
                !line.target)
                continue;
            explained_.insert(*line.source);
            warnings_.push_back(
                "Warning - intermediate pitch " + std::to_string(*line.viaPitch) + " of " +
                line.name() + " lies outside 0-127: notes of " + std::to_string(*line.source) +
                " are lost in the DAW, not moved to " + std::to_string(*line.target) + ".");
        }
    }

    // A delete range written from the greater pitch: Select Notes finds no note from it up to
    // a lower one.
    void reversedDeleteRanges() {
        for (const MapLine& line : lines_) {
            if (!line.deleteRange || !line.source || !line.target || *line.source <= *line.target)
                continue;
            explained_.insert(*line.source);
            warnings_.push_back("Warning - the delete range " + line.name() +
                                " selects no note: write the lower pitch first.");
        }
    }

    // A line without an intermediate pitch moves its notes onto the source of a later line,
    // whose own move then takes them along.
    void swapsAndChains() {
        for (std::size_t a = 0; a < lines_.size(); ++a) {
            const MapLine& first = lines_[a];
            if (!first.movedUp() || first.viaPitch || !first.target)
                continue;
            for (std::size_t b = a + 1; b < lines_.size(); ++b) {
                const MapLine& next = lines_[b];
                if (!next.movedUp() || next.source != first.target)
                    continue;
                const bool swap = next.target == first.source;
                warn(swap ? first.name() + " and " + next.name() +
                                " swap two pitches without intermediate pitches"
                          : first.name() + " leads into " + next.name() +
                                " without an intermediate pitch",
                     outcomes({first.source, swap ? next.source : std::nullopt}));
            }
        }
    }

    // An intermediate pitch on which another line's notes start or end.
    void intermediatesOnOtherLines() {
        for (const MapLine& line : lines_) {
            if (!line.viaPitch)
                continue;
            for (const MapLine& other : lines_) {
                if (&other == &line || other.deleteRange)
                    continue;
                const bool isSource = other.source == line.viaPitch;
                const bool isTarget = other.target == line.viaPitch;
                if (!isSource && !isTarget)
                    continue;
                warn("intermediate pitch " + std::to_string(*line.viaPitch) + " of " + line.name() +
                         " is also the " +
                         (isSource && isTarget ? "source and target"
                          : isSource           ? "source"
                                               : "target") +
                         " of " + other.name(),
                     outcomes({line.source, other.source}));
            }
        }
    }

    // Lines that share an intermediate pitch but not a target: all their notes end on the
    // target of the first of them.
    void sharedIntermediates() {
        std::map<std::int64_t, std::vector<const MapLine*>> byVia;
        for (const MapLine& line : lines_)
            if (line.viaPitch)
                byVia[*line.viaPitch].push_back(&line);
        for (const auto& [via, group] : byVia) {
            std::set<std::optional<std::int64_t>> targets;
            for (const MapLine* line : group)
                targets.insert(line->target);
            if (targets.size() < 2)
                continue;
            std::string names;
            std::vector<std::optional<std::int64_t>> sources;
            for (std::size_t i = 0; i < group.size(); ++i) {
                names += (i == 0 ? "" : i + 1 == group.size() ? " and " : ", ") + group[i]->name();
                sources.push_back(group[i]->source);
            }
            warn("intermediate pitch " + std::to_string(via) + " is shared by " + names +
                     ", whose targets differ",
                 outcomes(sources));
        }
    }

    // One source pitch written in several forms (36, 036, $24): the lines ask different things
    // of one note, or the macro finds its notes moved before the second form's turn.
    void sourcesWrittenTwice() {
        std::map<std::int64_t, std::vector<const MapLine*>> bySource;
        for (const MapLine& line : lines_)
            if (inRange(line.source))
                bySource[*line.source].push_back(&line);
        for (const auto& [p, group] : bySource) {
            if (group.size() < 2)
                continue;
            bool realised = true;
            std::string names;
            for (std::size_t i = 0; i < group.size(); ++i) {
                Fate ask;
                if (!group[i]->deleteRange)
                    ask = group[i]->target;
                realised = realised && ask == result(p);
                names += (i == 0 ? "" : i + 1 == group.size() ? " and " : ", ") + group[i]->name();
            }
            if (realised)
                continue;
            explained_.insert(p);
            const Fate got = result(p);
            warn("source " + std::to_string(p) + " is written in different forms in " + names,
                 "notes of " + std::to_string(p) +
                     (!got        ? std::string(" are deleted")
                      : *got == p ? " stay on " + std::to_string(p)
                                  : " end on " + std::to_string(*got)));
        }
    }

    // The delete pass runs first: a line whose source lies in a delete range finds no notes.
    void movesInsideDeleteRanges() {
        for (const MapLine& range : lines_) {
            if (!range.deleteRange)
                continue;
            for (const MapLine& line : lines_) {
                if (line.deleteRange || !line.source || !range.covers(*line.source))
                    continue;
                warn(line.name() + " lies in the delete range " + range.name(),
                     outcomes({line.source}));
            }
        }
    }

    void everythingElse() {
        for (const MapLine& line : lines_) {
            if (!line.source || explained_.count(*line.source))
                continue;
            warn("the macro does not do what " + line.name() + " asks", outcomes({line.source}));
        }
    }

    std::array<std::optional<std::int64_t>, 128> result_;
    std::vector<MapLine> lines_;
    std::set<std::int64_t> explained_;
    std::vector<std::string> warnings_;
};

} // namespace

std::array<std::optional<std::int64_t>, 128> playMacro(const std::vector<std::string>& macroLines) {
    Notes notes;
    std::string command; // the open element's command name, while its arguments are read
    std::map<std::string, std::string> args;
    for (const auto& raw : macroLines) {
        const std::string line = trim(raw);
        if (line.starts_with("<CommandElement ")) {
            const auto name = attribute(line, "name");
            if (!name)
                continue;
            if (line.ends_with("/>")) {
                notes.run(*name, {});
            } else {
                command = *name;
                args.clear();
            }
        } else if (line.starts_with("<CommandArgument ")) {
            const auto name = attribute(line, "name"), value = attribute(line, "value");
            if (name && value)
                args[*name] = *value;
        } else if (line == "</CommandElement>") {
            notes.run(command, args);
            command.clear();
            args.clear();
        }
    }
    return notes.pitch;
}

std::vector<std::string> macroWarnings(const std::vector<std::string>& coreLines,
                                       const std::vector<std::string>& macroLines) {
    return Checker(coreLines, macroLines).warnings();
}

} // namespace tonalis
