#include "map_summary.h"

#include "note_rules.h"
#include "text.h"
#include "trans_file.h"

#include <array>
#include <map>

namespace tonalis::cli {

std::string drumName(int note) {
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
    return note >= 35 && note <= 81 ? names[static_cast<std::size_t>(note - 35)] : "";
}

namespace {

std::string named(int note) {
    const std::string name = drumName(note);
    return name.empty() ? std::to_string(note) : std::to_string(note) + " \"" + name + "\"";
}

} // namespace

std::vector<std::string> describeMap(const LineBuffer& coreLines) {
    const NoteRules rules = noteRules(coreLines);
    // The line that decides each source (a later one with the same value wins).
    std::map<int, std::string> deciding;
    for (const std::string& line : coreLines.lines())
        deciding[toInteger(sourceField(line))] = line;

    std::vector<std::string> out;
    for (const auto& [source, line] : deciding) {
        const NoteRule& rule = rules[static_cast<std::size_t>(source)];
        std::string text = named(source);
        if (rule.target == source)
            text += " stays " + std::to_string(source);
        else
            text += " -> " + named(rule.target);
        if (isDeleteRange(line))
            text +=
                " (a delete range " + sourceField(line) + "-" + targetField(line) + " in a macro)";
        out.push_back(text);
    }
    std::string removed;
    for (int n = 0; n < 128;) {
        if (rules[static_cast<std::size_t>(n)].kept) {
            ++n;
            continue;
        }
        int last = n;
        while (last + 1 < 128 && !rules[static_cast<std::size_t>(last + 1)].kept)
            ++last;
        removed += (removed.empty() ? "" : ", ") + std::to_string(n) +
                   (last > n ? "-" + std::to_string(last) : "");
        n = last + 1;
    }
    out.push_back("Removed (listed by no line): " + removed);
    return out;
}

std::string describeMapInOneLine(const LineBuffer& coreLines, const LineBuffer& wholeFile) {
    const NoteRules rules = noteRules(coreLines);
    int moved = 0;
    int kept = 0;
    for (int n = 0; n < 128; ++n) {
        const NoteRule& rule = rules[static_cast<std::size_t>(n)];
        if (rule.kept)
            ++(rule.target == n ? kept : moved);
    }
    std::string text = std::to_string(moved) + " moved, " + std::to_string(kept) + " kept, " +
                       std::to_string(128 - moved - kept) + " removed";
    bool inComment = false;
    for (const std::string& line : wholeFile.lines()) {
        if (!inComment) {
            inComment = line.rfind("END", 0) == 0;
            continue;
        }
        std::string comment = trim(line);
        while (!comment.empty() && comment.back() == ':')
            comment.pop_back();
        if (!comment.empty())
            return text + ": " + comment;
    }
    return text;
}

} // namespace tonalis::cli
