#include "kit_learn.h"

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

constexpr int kUndecided = -2;
constexpr int kRemoved = -1;
using Choice = std::array<int, 128>; // per source: a target, kRemoved or kUndecided

// A meta event's text, shortened, for the texts a person reads (track names, lyrics, ...).
std::string metaText(const Smf& smf, const Event& e) {
    if (e.status < 1 || e.status > 15)
        return std::to_string(e.dataLength) + " bytes";
    std::string text;
    for (const std::uint8_t b : smf.bytesOf(e))
        text += b >= 32 && b < 127 ? static_cast<char>(b) : '?';
    if (text.size() > 40)
        text = text.substr(0, 37) + "...";
    return "\"" + text + "\"";
}

std::string describe(const Smf& smf, const Event& e, int note) {
    const std::string at = "at tick " + std::to_string(e.time);
    if (e.kind == EventKind::EndTrack)
        return "the end of the track " + at;
    if (e.kind == EventKind::Meta)
        return "meta event " + std::to_string(e.status) + " " + metaText(smf, e) + " " + at;
    if (e.kind != EventKind::Channel)
        return "a system exclusive event " + at;
    const std::string channel = " on channel " + std::to_string((e.status & 0x0F) + 1);
    switch (e.status >> 4) {
    case 0x8:
        return "note-off " + std::to_string(note) + channel + " " + at;
    case 0x9:
        return "note-on " + std::to_string(note) + " velocity " + std::to_string(e.data2) +
               channel + " " + at;
    case 0xA:
        return "key pressure of note " + std::to_string(note) + channel + " " + at;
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

bool sameKey(const Event& x, const Event& y) {
    return isNoteEvent(x) && isNoteEvent(y) && x.time == y.time && x.status == y.status &&
           x.data2 == y.data2;
}

// One pass over both files under a partial map, in file order: every other event must be the
// same, a note event of a removed source is skipped, one of a mapped source must come next as
// its target. It stops at the first source not yet decided, or at the first difference.
struct Walk {
    enum Kind { Done, Need, Fail } kind = Done;
    int source = 0;    // Need: the source to decide
    int candidate = 0; // Need: the target the second file offers, or kRemoved
    std::size_t track = 0;
    const Event* first = nullptr;  // Fail: the first file's event (none: it had ended)
    const Event* second = nullptr; // Fail: the second file's event (none: it had ended)
};

Walk walk(const Smf& a, const Smf& b, const Choice& choice) {
    for (std::size_t t = 0; t < a.tracks.size(); ++t) {
        const auto& xs = a.tracks[t].events;
        const auto& ys = b.tracks[t].events;
        std::size_t j = 0;
        const auto fail = [&](const Event* x) {
            Walk w;
            w.kind = Walk::Fail;
            w.track = t;
            w.first = x;
            w.second = j < ys.size() ? &ys[j] : nullptr;
            return w;
        };
        for (const Event& x : xs) {
            if (!isNoteEvent(x)) {
                if (j < ys.size() && sameEvent(a, x, b, ys[j])) {
                    ++j;
                    continue;
                }
                return fail(&x);
            }
            const int source = x.data1;
            const int target = source == 0 ? kRemoved : choice[source];
            if (target == kRemoved)
                continue;
            const bool keyed = j < ys.size() && sameKey(x, ys[j]);
            if (target == kUndecided) {
                Walk w;
                w.kind = Walk::Need;
                w.source = source;
                w.candidate = keyed && ys[j].data1 != 0 ? ys[j].data1 : kRemoved;
                return w;
            }
            if (!keyed || ys[j].data1 != target)
                return fail(&x);
            ++j;
        }
        if (j < ys.size())
            return fail(nullptr);
    }
    return {};
}

// Decides the sources one by one as the walk meets them: a source goes to the target the
// second file offers where all its events fit into that target's (else it is removed), and
// the other way is tried when that leads to a difference further on.
class Search {
public:
    Search(const Smf& a, const Smf& b) : a_(a), b_(b), sources_(noteEvents(a)) {
        left_ = noteEvents(b);
        choice_.fill(kUndecided);
    }

    bool run() { return solve(); }
    const Choice& choice() const { return choice_; }

private:
    bool solve() {
        std::vector<int> decided; // undone when this branch fails
        const auto undo = [&] {
            for (const int s : decided)
                choice_[s] = kUndecided;
            return false;
        };
        for (;;) {
            if (++walks_ > kMaxWalks)
                return undo();
            const Walk w = walk(a_, b_, choice_);
            if (w.kind == Walk::Done)
                return true;
            if (w.kind == Walk::Fail)
                return undo();
            if (w.candidate != kRemoved && contains(left_[w.candidate], sources_[w.source])) {
                subtract(left_[w.candidate], sources_[w.source]);
                choice_[w.source] = w.candidate;
                if (solve())
                    return true;
                add(left_[w.candidate], sources_[w.source]);
                if (walks_ > kMaxWalks)
                    return undo();
            }
            choice_[w.source] = kRemoved;
            decided.push_back(w.source);
        }
    }

    static constexpr std::size_t kMaxWalks = 5000;
    const Smf& a_;
    const Smf& b_;
    const std::array<Events, 128> sources_;
    std::array<Events, 128> left_;
    Choice choice_;
    std::size_t walks_ = 0;
};

// The first difference under `choice`, in words, with its reason.
std::string difference(const Smf& a, const Smf& b, const Walk& w, const Choice& choice) {
    const std::string track = "track " + std::to_string(w.track + 1) + ", ";
    const auto mapped = [&](const Event& e) {
        const int target = isNoteEvent(e) && e.data1 > 0 ? choice[e.data1] : e.data1;
        return target >= 0 ? target : e.data1;
    };
    if (!w.first)
        return "different events: " + track + "the second file has an extra " +
               describe(b, *w.second, w.second->data1);
    if (!w.second)
        return "different events: " + track + "the second file has no " +
               describe(a, *w.first, mapped(*w.first));
    const Event& x = *w.first;
    const Event& y = *w.second;
    if (sameKey(x, y))
        return "a note that went to two targets: " + track + "note " + std::to_string(x.data1) +
               " became " + std::to_string(mapped(x)) + " elsewhere but " +
               std::to_string(y.data1) + " here (" + describe(b, y, y.data1) + ")";
    const std::string both = "the first file has " + describe(a, x, mapped(x)) +
                             " where the second has " + describe(b, y, y.data1);
    if (isNoteEvent(x) && isNoteEvent(y))
        return "different timing: " + track + both;
    return "different events: " + track + both;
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
    for (std::size_t n = 0; n < 128; ++n)
        out.occurs[n] = !sources[n].empty();

    Search search(original, remapped);
    if (search.run()) {
        for (std::size_t s = 1; s < 128; ++s)
            if (search.choice()[s] >= 0)
                out.target[s] = search.choice()[s];
        return out;
    }
    // No map fits: name the first difference under the most likely map, where each source
    // goes where most of its events went.
    const std::array<Events, 128> targets = noteEvents(remapped);
    Choice guess;
    guess.fill(kRemoved);
    for (std::size_t s = 1; s < 128; ++s) {
        std::size_t best = 0;
        for (std::size_t t = 1; t < 128; ++t)
            if (const std::size_t n = overlap(sources[s], targets[t]); n > best) {
                best = n;
                guess[s] = static_cast<int>(t);
            }
    }
    const Walk w = walk(original, remapped, guess);
    out.refusal = w.kind == Walk::Fail ? difference(original, remapped, w, guess)
                                       : "no map makes the first file into the second";
    return out;
}

} // namespace tonalis::cli
