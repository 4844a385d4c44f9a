#include "kit_learn.h"

#include "note_remapper.h"
#include "smf_model.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace tonalis::cli {

namespace {

using conv::Event;
using conv::EventKind;
using conv::Smf;

bool isNoteEvent(const Event& e) {
    const int kind = e.status >> 4;
    return e.kind == EventKind::Channel && (kind == 0x8 || kind == 0x9 || kind == 0xA);
}

// A note event without its note number: track, time, status, velocity or pressure.
using Key = std::tuple<std::size_t, std::uint64_t, std::uint8_t, std::uint8_t>;
using Events = std::map<Key, std::uint32_t>; // how many of each

std::array<Events, 128> noteEvents(const Smf& smf) {
    std::array<Events, 128> out;
    for (std::size_t t = 0; t < smf.tracks.size(); ++t)
        for (const Event& e : smf.tracks[t].events)
            if (isNoteEvent(e))
                ++out[e.data1][{t, e.time, e.status, e.data2}];
    return out;
}

bool contains(const Events& whole, const Events& part) {
    for (const auto& [key, count] : part) {
        const auto it = whole.find(key);
        if (it == whole.end() || it->second < count)
            return false;
    }
    return true;
}

void subtract(Events& whole, const Events& part) {
    for (const auto& [key, count] : part) {
        auto it = whole.find(key);
        it->second -= count;
        if (it->second == 0)
            whole.erase(it);
    }
}

void add(Events& whole, const Events& part) {
    for (const auto& [key, count] : part)
        whole[key] += count;
}

std::size_t overlap(const Events& a, const Events& b) {
    std::size_t n = 0;
    for (const auto& [key, count] : a)
        if (const auto it = b.find(key); it != b.end())
            n += std::min(count, it->second);
    return n;
}

// Depth-first search for sources whose events exactly make up each target's events.
class Search {
public:
    Search(const std::array<Events, 128>& sources, std::array<Events, 128> targets)
        : sources_(sources), left_(std::move(targets)) {
        for (int s = 1; s < 128; ++s) {
            if (sources_[s].empty())
                continue;
            std::vector<int> candidates;
            if (contains(left_[s], sources_[s]))
                candidates.push_back(s); // the note itself first
            for (int t = 1; t < 128; ++t)
                if (t != s && contains(left_[t], sources_[s]))
                    candidates.push_back(t);
            order_.push_back({s, candidates});
        }
        std::stable_sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) {
            return a.second.size() < b.second.size();
        });
    }

    bool run() { return step(0); }
    const std::array<std::optional<int>, 128>& result() const { return chosen_; }

private:
    bool step(std::size_t i) {
        if (++steps_ > kMaxSteps)
            return false;
        if (i == order_.size())
            return std::all_of(left_.begin(), left_.end(),
                               [](const Events& e) { return e.empty(); });
        const auto& [source, candidates] = order_[i];
        for (const int t : candidates) {
            if (!contains(left_[t], sources_[source]))
                continue;
            subtract(left_[t], sources_[source]);
            chosen_[source] = t;
            if (step(i + 1))
                return true;
            add(left_[t], sources_[source]);
        }
        chosen_[source].reset();
        return step(i + 1);
    }

    static constexpr std::size_t kMaxSteps = 200000;
    const std::array<Events, 128>& sources_;
    std::array<Events, 128> left_;
    std::vector<std::pair<int, std::vector<int>>> order_;
    std::array<std::optional<int>, 128> chosen_;
    std::size_t steps_ = 0;
};

NoteRules rulesOf(const std::array<std::optional<int>, 128>& targets) {
    NoteRules rules{};
    for (std::size_t s = 1; s < 128; ++s)
        if (targets[s])
            rules[s] = {true, static_cast<std::uint8_t>(*targets[s]), *targets[s] != int(s)};
    return rules;
}

Smf played(const Smf& smf, const NoteRules& rules) {
    conv::SmfBuilder builder;
    NoteRemapper remapper(builder, rules, kAllChannels);
    conv::replay(smf, remapper);
    return std::move(builder.smf());
}

std::string describe(const Smf& smf, const Event& e) {
    const std::string at = "at tick " + std::to_string(e.time);
    if (e.kind == EventKind::EndTrack)
        return "the end of the track " + at;
    if (e.kind == EventKind::Meta)
        return "meta event " + std::to_string(e.status) + " " + at;
    if (e.kind != EventKind::Channel)
        return "a system exclusive event " + at;
    (void)smf;
    const int kind = e.status >> 4;
    const std::string channel = " on channel " + std::to_string((e.status & 0x0F) + 1);
    switch (kind) {
    case 0x8:
        return "note-off " + std::to_string(e.data1) + channel + " " + at;
    case 0x9:
        return "note-on " + std::to_string(e.data1) + " velocity " + std::to_string(e.data2) +
               channel + " " + at;
    case 0xA:
        return "key pressure of note " + std::to_string(e.data1) + channel + " " + at;
    case 0xB:
        return "controller " + std::to_string(e.data1) + " value " + std::to_string(e.data2) +
               channel + " " + at;
    case 0xC:
        return "program change " + std::to_string(e.data1) + channel + " " + at;
    default:
        return "channel event " + std::to_string(e.status) + channel + " " + at;
    }
}

bool sameEvent(const Smf& a, const Event& x, const Smf& b, const Event& y) {
    if (x.time != y.time || x.kind != y.kind || x.status != y.status || x.data1 != y.data1 ||
        x.data2 != y.data2)
        return false;
    const auto bx = a.bytesOf(x), by = b.bytesOf(y);
    return std::equal(bx.begin(), bx.end(), by.begin(), by.end());
}

// The first event where `expected` (the first file under the map) and `remapped` part, in
// words, with the reason; empty when the two are the same.
std::string firstDifference(const Smf& original, const Smf& expected, const Smf& remapped,
                            const std::array<std::optional<int>, 128>& map) {
    for (std::size_t t = 0; t < expected.tracks.size(); ++t) {
        const auto& xs = expected.tracks[t].events;
        const auto& ys = remapped.tracks[t].events;
        const std::string track = "track " + std::to_string(t + 1) + ", ";
        for (std::size_t i = 0; i < std::max(xs.size(), ys.size()); ++i) {
            if (i < xs.size() && i < ys.size() && sameEvent(expected, xs[i], remapped, ys[i]))
                continue;
            if (i >= xs.size() || i >= ys.size()) {
                const bool more = i < ys.size();
                const Event& e = more ? ys[i] : xs[i];
                return "different events: " + track + "the second file has " +
                       (more ? "an extra " : "no ") + describe(more ? remapped : expected, e);
            }
            const Event& x = xs[i];
            const Event& y = ys[i];
            if (isNoteEvent(x) && isNoteEvent(y) && x.time == y.time && x.status == y.status &&
                x.data2 == y.data2) {
                // Find the source of the event in the first file: the note the map sent here.
                int source = x.data1;
                for (int s = 1; s < 128; ++s)
                    if (map[static_cast<std::size_t>(s)] == x.data1)
                        source = s;
                for (const Event& o : original.tracks[t].events)
                    if (isNoteEvent(o) && o.time == x.time && o.status == x.status &&
                        o.data2 == x.data2 && map[o.data1] == x.data1) {
                        source = o.data1;
                        break;
                    }
                return "a note that went to two targets: " + track + "note " +
                       std::to_string(source) + " became " + std::to_string(x.data1) +
                       " elsewhere but " + std::to_string(y.data1) + " here (" +
                       describe(remapped, y) + ")";
            }
            if (isNoteEvent(x) && isNoteEvent(y))
                return "different timing: " + track + "the first file has " +
                       describe(expected, x) + " where the second has " + describe(remapped, y);
            return "different events: " + track + "the first file has " + describe(expected, x) +
                   " where the second has " + describe(remapped, y);
        }
    }
    return {};
}

} // namespace

LearntMap learnMap(const Smf& original, const Smf& remapped) {
    LearntMap out;
    if (original.format != remapped.format || original.division != remapped.division ||
        original.tracks.size() != remapped.tracks.size()) {
        const auto header = [](const Smf& s) {
            return "format " + std::to_string(s.format) + ", division " +
                   std::to_string(s.division) + ", " + std::to_string(s.tracks.size()) + " tracks";
        };
        out.refusal = "different headers: " + header(original) + " against " + header(remapped);
        return out;
    }
    const std::array<Events, 128> sources = noteEvents(original);
    const std::array<Events, 128> targets = noteEvents(remapped);
    for (std::size_t n = 0; n < 128; ++n)
        out.occurs[n] = !sources[n].empty();

    Search search(sources, targets);
    std::array<std::optional<int>, 128> map;
    const bool found = search.run();
    if (found) {
        map = search.result();
    } else {
        // For the message: each source where most of its events went.
        for (std::size_t s = 1; s < 128; ++s) {
            std::size_t best = 0;
            for (std::size_t t = 1; t < 128; ++t)
                if (const std::size_t n = overlap(sources[s], targets[t]); n > best) {
                    best = n;
                    map[s] = static_cast<int>(t);
                }
        }
    }
    const Smf expected = played(original, rulesOf(map));
    out.refusal = firstDifference(original, expected, remapped, map);
    if (out.refusal.empty() && !found)
        out.refusal = "no map makes the first file into the second";
    if (out.refusal.empty())
        out.target = map;
    return out;
}

} // namespace tonalis::cli
