/*
 * Builds the note map in three steps: each note's name is looked up in the drum vocabulary, the
 * notes of both layouts are grouped and ordered by kind, and then each source note is tried by
 * name and after that by kind. Every source note ends up either in the entries or in the unmatched
 * list, in the layout's order. The groups hold pointers into the two layouts, so these must stay
 * unchanged while the match runs; the result holds copies of the names.
 */
#include "kit_match.h"

#include "drum_vocabulary.h"

#include <algorithm>
#include <map>
#include <optional>

namespace tonalis::kits {

namespace {

struct Sound {
    const KitNote* note;
    std::optional<DrumSound> drum;
};

using Kind = std::pair<std::string, std::string>; // instrument, articulation

// The notes of each kind in a layout, in their order (see kit_match.h). Note 0 cannot stand
// in a transposer file and is left out.
std::map<Kind, std::vector<const KitNote*>> kindsOf(const std::vector<Sound>& sounds) {
    std::map<Kind, std::vector<const Sound*>> groups;
    for (const Sound& s : sounds)
        if (s.drum && s.note->number > 0)
            groups[{s.drum->instrument, s.drum->articulation}].push_back(&s);
    std::map<Kind, std::vector<const KitNote*>> out;
    for (auto& [kind, group] : groups) {
        // A group shares one instrument, so testing a alone tells whether both are toms.
        std::stable_sort(group.begin(), group.end(), [](const Sound* a, const Sound* b) {
            if (a->drum->instrument == "tom") {
                if (a->drum->height != b->drum->height)
                    return a->drum->height < b->drum->height;
                return a->note->number > b->note->number; // the higher note, the higher tom
            }
            // A missing number counts as 1: of two kicks, one without a number and one numbered 2,
            // the first gets place 0 and the second place 1.
            const int na = std::max(a->drum->number, 1);
            const int nb = std::max(b->drum->number, 1);
            if (na != nb)
                return na < nb;
            if ((a->drum->number > 0) != (b->drum->number > 0))
                return a->drum->number > 0; // "Bass Drum 1" before "Acoustic Bass Drum"
            return a->note->number < b->note->number;
        });
        for (const Sound* s : group)
            out[kind].push_back(s->note);
    }
    return out;
}

std::vector<Sound> soundsOf(const Layout& layout) {
    std::vector<Sound> sounds;
    for (const KitNote& note : layout.notes)
        sounds.push_back({&note, identifyDrum(note.name)});
    return sounds;
}

// Compares addresses, not names, so two notes with equal names keep separate places.
std::size_t placeOf(const std::vector<const KitNote*>& group, const KitNote* note) {
    return static_cast<std::size_t>(std::find(group.begin(), group.end(), note) - group.begin());
}

} // namespace

KitMap matchLayouts(const Layout& from, const Layout& to) {
    const std::vector<Sound> sources = soundsOf(from);
    const std::vector<Sound> targets = soundsOf(to);
    const auto sourceKinds = kindsOf(sources);
    const auto targetKinds = kindsOf(targets);
    // emplace keeps the first note of a name, so of two target notes with one name the one listed
    // first, the lower number, is used.
    std::map<std::string, const KitNote*> targetByName;
    for (const KitNote& note : to.notes)
        if (note.number > 0)
            targetByName.emplace(plainName(note.name), &note);

    KitMap map;
    for (const Sound& s : sources) {
        const KitNote& note = *s.note;
        if (note.number == 0) {
            map.unmatched.push_back({0, note.name, "note 0 cannot be listed in a transposer file"});
            continue;
        }
        if (const auto same = targetByName.find(plainName(note.name)); same != targetByName.end()) {
            map.entries.push_back(
                {note.number, same->second->number, note.name, same->second->name});
            continue;
        }
        if (!s.drum) {
            map.unmatched.push_back({note.number, note.name, "not a drum name known here"});
            continue;
        }
        const Kind kind{s.drum->instrument, s.drum->articulation};
        // The note is not 0 and has a drum, so kindsOf has filed it and at() finds its group.
        const std::size_t place = placeOf(sourceKinds.at(kind), &note);
        std::vector<std::string> tried = {s.drum->articulation};
        for (const std::string& a : nearestArticulations(kind.first, kind.second))
            tried.push_back(a);
        bool found = false;
        // The place carries over to a fallback articulation. With three source crashes and two in
        // the target, the third has place 2, which is beyond the count, and goes to index 1 as
        // Nearest.
        for (std::size_t i = 0; i < tried.size() && !found; ++i) {
            const auto group = targetKinds.find({kind.first, tried[i]});
            if (group == targetKinds.end())
                continue;
            const std::vector<const KitNote*>& notes = group->second;
            const bool beyond = place >= notes.size();
            const KitNote* target = notes[beyond ? notes.size() - 1 : place];
            map.entries.push_back({note.number, target->number, note.name, target->name,
                                   i == 0 && !beyond ? MatchKind::Same : MatchKind::Nearest});
            found = true;
        }
        if (!found)
            map.unmatched.push_back(
                {note.number, note.name, to.name + " has no " + describeSound(*s.drum)});
    }
    return map;
}

} // namespace tonalis::kits
