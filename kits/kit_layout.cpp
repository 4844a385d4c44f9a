/*
 * Reads kit layouts, the lists of note numbers and names, from the built-in General MIDI tables,
 * text lists or MIDNAM files. loadLayout resolves a name to a built-in table or a file, and
 * readLayoutText picks the reader by the first character of the content. Both readers collect
 * their notes in a map through addNote and pass it to fill, so they share the same checks and give
 * the notes sorted by number, which Layout::nameOf depends on. Bad input ends in a LayoutError
 * that starts with the layout's name or path.
 */
#include "kit_layout.h"

#include "files.h"
#include "line_buffer.h"
#include "text.h"
#include "whole_files.h"

#ifdef TONALIS_KITS_READ_MIDNAM
#include <pugixml.hpp>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

namespace tonalis::kits {

namespace {

namespace fs = std::filesystem;

// The position gives the note number: entry i is note 27 + i, so "Acoustic Bass Drum" at index 8
// is note 35. An entry added or removed in the middle would shift the ones after it.
constexpr std::array<const char*, 61> kGm2Names = {
    "High Q",          "Slap",           "Scratch Push",
    "Scratch Pull",    "Sticks",         "Square Click",
    "Metronome Click", "Metronome Bell", "Acoustic Bass Drum",
    "Bass Drum 1",     "Side Stick",     "Acoustic Snare",
    "Hand Clap",       "Electric Snare", "Low Floor Tom",
    "Closed Hi Hat",   "High Floor Tom", "Pedal Hi-Hat",
    "Low Tom",         "Open Hi-Hat",    "Low-Mid Tom",
    "Hi-Mid Tom",      "Crash Cymbal 1", "High Tom",
    "Ride Cymbal 1",   "Chinese Cymbal", "Ride Bell",
    "Tambourine",      "Splash Cymbal",  "Cowbell",
    "Crash Cymbal 2",  "Vibraslap",      "Ride Cymbal 2",
    "Hi Bongo",        "Low Bongo",      "Mute Hi Conga",
    "Open Hi Conga",   "Low Conga",      "High Timbale",
    "Low Timbale",     "High Agogo",     "Low Agogo",
    "Cabasa",          "Maracas",        "Short Whistle",
    "Long Whistle",    "Short Guiro",    "Long Guiro",
    "Claves",          "Hi Wood Block",  "Low Wood Block",
    "Mute Cuica",      "Open Cuica",     "Mute Triangle",
    "Open Triangle",   "Shaker",         "Jingle Bell",
    "Bell Tree",       "Castanets",      "Mute Surdo",
    "Open Surdo"};
constexpr int kGm2First = 27;

// A name as one line of plain text: control characters become blanks, the ends are trimmed.
std::string cleanName(std::string_view name) {
    // The cast matters where char is signed: the bytes of UTF-8 characters would be negative
    // there, pass as control characters and be blanked.
    std::string out(name);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = ' ';
    return trim(out);
}

// Adds a note, refusing a number out of range or listed twice.
void addNote(Layout& layout, std::map<int, std::string>& notes, long number, std::string_view name,
             const std::string& where) {
    if (number < 0 || number > 127)
        throw LayoutError(layout.name + ": " + where + "note " + std::to_string(number) +
                          " is not a MIDI note (0-127)");
    // The test comes after cleaning, so a name made up of blanks or control characters counts as
    // missing.
    const std::string clean = cleanName(name);
    if (clean.empty())
        throw LayoutError(layout.name + ": " + where + "note " + std::to_string(number) +
                          " has no name");
    // emplace leaves an existing entry alone and reports false, which is how a repeated number is
    // noticed.
    if (!notes.emplace(static_cast<int>(number), clean).second)
        throw LayoutError(layout.name + ": " + where + "note " + std::to_string(number) +
                          " is listed twice");
}

// The map runs in ascending order of number, and this is what sorts the layout's notes.
void fill(Layout& layout, const std::map<int, std::string>& notes) {
    for (const auto& [number, name] : notes)
        layout.notes.push_back({number, name});
    if (layout.notes.empty())
        throw LayoutError(layout.name + ": no notes");
}

std::string readLayoutFile(const fs::path& path) {
    std::string text;
    // A result that converts to true means failure.
    if (readWholeFile(pathText(path), text))
        throw LayoutError(path.string() + ": cannot be read");
    return text;
}

// Changes A-Z alone, independent of the locale.
std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return out;
}

// Drops the UTF-8 byte order mark. Left in place, it would hide the leading "<" of an XML file or
// the first digit of a text list.
std::string_view withoutMark(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    return text;
}

} // namespace

// A binary search, so notes must be sorted by number. An empty result means the note is not
// listed, since the readers refuse empty names.
std::string Layout::nameOf(int number) const {
    const auto it = std::lower_bound(notes.begin(), notes.end(), number,
                                     [](const KitNote& n, int v) { return n.number < v; });
    return it != notes.end() && it->number == number ? it->name : std::string();
}

// Accepts lines such as 36 = "Kick", 36,Kick or 36 Kick, and skips blank lines and those starting
// with "#". The first bad line ends the reading with an error.
Layout readTextLayout(std::string_view text, const std::string& name) {
    Layout layout;
    layout.name = name;
    layout.description = "text list";
    std::map<int, std::string> notes;
    std::size_t lineNumber = 0;
    for (const std::string& line : splitLines(withoutMark(text))) {
        // Skipped lines are counted too, so the number in a message matches the file.
        ++lineNumber;
        const std::string trimmed = trim(line);
        if (trimmed.empty() || trimmed.front() == '#')
            continue;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        std::size_t digits = 0;
        while (digits < trimmed.size() && trimmed[digits] >= '0' && trimmed[digits] <= '9')
            ++digits;
        // Three digits at most keep std::stol below within range; 128 to 999 get through here and
        // are refused by addNote.
        if (digits == 0 || digits > 3)
            throw LayoutError(name + ": " + where + "\"" + trimmed +
                              "\" does not start with a note number");
        std::size_t rest = digits;
        while (rest < trimmed.size() &&
               (trimmed[rest] == ' ' || trimmed[rest] == '\t' || trimmed[rest] == '=' ||
                trimmed[rest] == ',' || trimmed[rest] == ':' || trimmed[rest] == ';'))
            ++rest;
        // "36Kick" is refused here. A bare "36" passes and fails in addNote, with the message that
        // the note has no name.
        if (rest == digits && rest < trimmed.size())
            throw LayoutError(name + ": " + where + "no separator after the note number");
        std::string noteName = trim(std::string_view(trimmed).substr(rest));
        // Quotes let a name begin with a separator character, as the skipping above stops at the
        // quote.
        if (noteName.size() >= 2 && noteName.front() == '"' && noteName.back() == '"')
            noteName = noteName.substr(1, noteName.size() - 2);
        addNote(layout, notes, std::stol(trimmed.substr(0, digits)), noteName, where);
    }
    fill(layout, notes);
    return layout;
}

#ifndef TONALIS_KITS_READ_MIDNAM
Layout readMidnamLayout(std::string_view, const std::string& name) {
    throw LayoutError(name + ": this build reads no MIDNAM files (it was made without pugixml)");
}
#else
// Uses the first NoteNameList that has Note elements and ignores those after it; lists without
// notes are passed over.
Layout readMidnamLayout(std::string_view xml, const std::string& name) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed)
        throw LayoutError(name + ": not valid XML (" + parsed.description() + " at byte " +
                          std::to_string(parsed.offset) + ")");
    Layout layout;
    layout.name = name;
    for (const pugi::xpath_node& list : doc.select_nodes("//NoteNameList")) {
        const pugi::xpath_node_set noteNodes = list.node().select_nodes(".//Note");
        if (noteNodes.empty())
            continue;
        const std::string listName = list.node().attribute("Name").as_string();
        layout.description = listName.empty() ? "MIDNAM note name list" : listName;
        std::map<int, std::string> notes;
        for (const pugi::xpath_node& note : noteNodes) {
            const pugi::xml_attribute number = note.node().attribute("Number");
            const std::string text = trim(number.as_string());
            // One to three digits and nothing else, so std::stol cannot throw; the upper limit of
            // 127 is checked by addNote.
            const bool plain =
                !text.empty() && text.size() <= 3 &&
                std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (!plain)
                throw LayoutError(name + ": a Note element without a Number of 0-127 (\"" + text +
                                  "\")");
            addNote(layout, notes, std::stol(text), note.node().attribute("Name").as_string(), "");
        }
        fill(layout, notes);
        return layout;
    }
    throw LayoutError(name + ": no NoteNameList with Note elements");
}
#endif

// Content decides, not the file extension: a first visible character "<" means MIDNAM. Empty text
// goes to the text reader, which reports that there are no notes.
Layout readLayoutText(std::string_view text, const std::string& name) {
    const std::string_view body = withoutMark(text);
    const std::size_t first = body.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && body[first] == '<')
        return readMidnamLayout(body, name);
    return readTextLayout(body, name);
}

std::vector<std::string> builtInLayoutNames() {
    return {"GM", "GM2"};
}

bool isBuiltInLayout(std::string_view name) {
    const std::string lower = lowerAscii(name);
    return lower == "gm" || lower == "gm2";
}

// Whatever is not "gm2" gives the GM layout, so callers with an unchecked name ask isBuiltInLayout
// first, as loadLayout does.
Layout builtInLayout(std::string_view name) {
    const bool gm2 = lowerAscii(name) == "gm2";
    Layout layout;
    layout.name = gm2 ? "GM2" : "GM";
    layout.description =
        gm2 ? "General MIDI 2 drum set, notes 27-87" : "General MIDI drum set, notes 35-81";
    for (std::size_t i = 0; i < kGm2Names.size(); ++i) {
        const int number = kGm2First + static_cast<int>(i);
        // GM is the part of the GM2 table from note 35 to 81, indexes 8 to 54.
        if (gm2 || (number >= 35 && number <= 81))
            layout.notes.push_back({number, kGm2Names[i]});
    }
    return layout;
}

// Built-in names win over files, so a file named "gm" has to be given with a path or extension.
// Otherwise the name is tried as a path, then in the layouts folder as it stands, with ".txt" and
// with ".midnam". The first that exists is read, and if its content is bad the error goes to the
// caller without trying the next.
Layout loadLayout(const std::string& name, const fs::path& layoutsFolder) {
    if (isBuiltInLayout(name))
        return builtInLayout(name);
    // The name is taken as UTF-8, whatever the platform's own narrow encoding.
    const fs::path given(std::u8string(name.begin(), name.end()));
    std::vector<fs::path> candidates = {given};
    if (!layoutsFolder.empty() && given.is_relative())
        for (const char* ext : {"", ".txt", ".midnam"})
            candidates.push_back(layoutsFolder /
                                 (given.u8string() + std::u8string(ext, ext + std::strlen(ext))));
    // With an error code, a candidate that cannot be examined counts as absent and does not throw.
    std::error_code ec;
    for (const fs::path& candidate : candidates)
        if (fs::is_regular_file(candidate, ec))
            return readLayoutText(readLayoutFile(candidate), candidate.stem().string());
    throw LayoutError(
        name + ": no such layout (not GM or GM2, no such file" +
        (layoutsFolder.empty() ? std::string() : ", not in " + layoutsFolder.string()) + ")");
}

// Lists the regular files directly in the folder, whatever their extension. A missing folder gives
// an empty list, and an error during the walk ends it with the files found so far.
std::vector<fs::path> layoutFiles(const fs::path& layoutsFolder) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (layoutsFolder.empty() || !fs::is_directory(layoutsFolder, ec))
        return files;
    for (fs::directory_iterator it(layoutsFolder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            files.push_back(it->path());
    // Directory order is unspecified, so sorting makes the list repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace tonalis::kits
