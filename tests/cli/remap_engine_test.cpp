// The remap of a file's bytes in one pass (remapBytes) against the plain way of doing it: the
// reader passing every event to a handler that applies the note rules one event at a time and
// hands it to the MIDI writer. Both must give the same bytes, counts, warnings and failures,
// over real files and over a deterministic corpus of generated and damaged ones.

#include "cli_support.h"
#include "note_remapper.h"
#include "note_rules.h"
#include "remap_run.h"

#include "smf_reader.h"
#include "smf_writer.h"

#include <random>

using namespace tonalis;
using namespace tonalis::cli;
using namespace clitest;

namespace {

// The rules applied one event at a time, as events come from the reader.
class EventByEvent : public conv::SmfHandler {
public:
    EventByEvent(conv::SmfHandler& out, const NoteRules& rules, ChannelMask channels)
        : out_(out), rules_(rules), channels_(channels) {}

    void header(std::uint16_t format, std::uint16_t division, std::size_t tracks) override {
        out_.header(format, division, tracks);
    }
    void startTrack() override { out_.startTrack(); }
    void finish(std::size_t tracks) override { out_.finish(tracks); }
    void event(const conv::Event& e, std::span<const std::uint8_t> payload) override {
        const int kind = e.status >> 4;
        const int channel = e.status & 0x0F;
        const bool channelEvent = e.kind == conv::EventKind::Channel;
        const bool noteEvent =
            channelEvent && kind >= 0x8 && kind <= 0xA && (channels_ >> channel & 1u) != 0;
        const bool noteOn = channelEvent && kind == 0x9 && e.data2 > 0;
        if (!noteEvent) {
            if (noteOn)
                ++otherChannels[static_cast<std::size_t>(channel)];
            out_.event(e, payload);
            return;
        }
        if (noteOn)
            ++notes[static_cast<std::size_t>(channel)][e.data1];
        else if (kind == 0xA)
            ++keyPressure[static_cast<std::size_t>(channel)][e.data1];
        const NoteRule& rule = rules_[e.data1];
        if (!rule.kept)
            return;
        if (rule.changes &&
            countsAsChange(kind == 0xA ? NoteRecord::KeyPressure : NoteRecord::NoteOnOff))
            ++changes;
        conv::Event moved = e;
        moved.data1 = rule.target;
        out_.event(moved, payload);
    }

    std::uint64_t changes = 0;
    NoteCounts notes{};
    NoteCounts keyPressure{};
    std::array<std::uint32_t, 16> otherChannels{};

private:
    conv::SmfHandler& out_;
    const NoteRules& rules_;
    ChannelMask channels_;
};

std::vector<NoteCount> listed(const NoteCounts& counts) {
    std::vector<NoteCount> out;
    for (std::size_t c = 0; c < counts.size(); ++c)
        for (std::size_t n = 0; n < counts[c].size(); ++n)
            if (counts[c][n] != 0)
                out.push_back(
                    {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(n), counts[c][n]});
    return out;
}

std::vector<std::array<std::uint32_t, 3>> flat(const std::vector<NoteCount>& counts) {
    std::vector<std::array<std::uint32_t, 3>> out;
    for (const NoteCount& n : counts)
        out.push_back({n.channel, n.note, n.count});
    return out;
}

// The result and the new file's bytes (written files only) the plain way.
struct Expected {
    FileStatus status = FileStatus::Failed;
    std::string message; // fileMessage
    std::vector<std::string> warnings;
    std::uint64_t changes = 0;
    std::vector<NoteCount> notes, keyPressure;
    std::array<std::uint32_t, 16> otherChannels{};
    std::string bytes;
};

Expected eventByEvent(std::span<const std::uint8_t> file, const NoteRules& rules,
                      ChannelMask channels) {
    conv::Output out;
    conv::SmfWriter writer(out);
    EventByEvent remapper(writer, rules, channels);
    Expected x;
    conv::SmfReadStatus read;
    try {
        read = conv::readSmf(file, static_cast<conv::SmfHandler&>(remapper));
    } catch (const conv::SmfWriteError& e) {
        x.message = std::string("cannot be written as a MIDI file: ") + e.what();
        return x;
    }
    for (const conv::Diagnostic& w : read.warnings)
        x.warnings.push_back("byte " + std::to_string(w.place) + ": " + w.text);
    if (read.error) {
        x.message = "byte " + std::to_string(read.error->place) + ": " + read.error->text;
        return x;
    }
    x.changes = remapper.changes;
    x.notes = listed(remapper.notes);
    x.keyPressure = listed(remapper.keyPressure);
    x.otherChannels = remapper.otherChannels;
    x.status = x.changes == 0 ? FileStatus::Unchanged : FileStatus::Written;
    if (!x.warnings.empty()) {
        std::string text;
        for (const std::string& w : x.warnings)
            text += (text.empty() ? "" : " | ") + w;
        x.message = "damaged, read around: " + text;
    }
    if (x.status == FileStatus::Written)
        x.bytes = std::string(out.memory());
    return x;
}

// Compares both ways on one file; `what` names the case in a failure.
void expectSame(std::span<const std::uint8_t> file, const NoteRules& rules, ChannelMask channels,
                const std::string& what) {
    const Expected x = eventByEvent(file, rules, channels);
    conv::Output out;
    const FileResult r = remapBytes(file, rules, channels, out);
    SCOPED_TRACE(what);
    EXPECT_EQ(r.status, x.status);
    EXPECT_EQ(fileMessage(r), x.message);
    EXPECT_EQ(r.warnings, x.warnings);
    if (r.status == FileStatus::Failed)
        return;
    EXPECT_EQ(r.changes, x.changes);
    EXPECT_EQ(flat(r.notes), flat(x.notes));
    EXPECT_EQ(flat(r.keyPressure), flat(x.keyPressure));
    EXPECT_EQ(r.otherChannels, x.otherChannels);
    if (r.status == FileStatus::Written) {
        EXPECT_TRUE(std::string(out.memory()) == x.bytes) << "the new file's bytes differ";
    }
}

LineBuffer core(const std::vector<std::string>& lines) {
    LineBuffer b;
    for (const auto& l : lines)
        b.add(l);
    return b;
}

// Maps and channels that take every path: notes moved (one written in another text), kept,
// removed, everything removed, and channels left alone.
struct Setting {
    const char* name;
    NoteRules rules;
    ChannelMask channels;
};

std::vector<Setting> settings() {
    std::vector<std::string> shift;
    for (int n = 20; n <= 107; ++n)
        shift.push_back(n == 42 ? " 42   042" : mapLine(n, n + 2));
    std::vector<std::string> identity;
    for (int n = 1; n <= 127; ++n)
        identity.push_back(mapLine(n, n));
    return {{"shift, all channels", noteRules(core(shift)), kAllChannels},
            {"shift, channel 10", noteRules(core(shift)), ChannelMask{1u << 9}},
            {"swap two, channels 1 and 10", noteRules(core({"36   38", "38   36"})),
             ChannelMask{1u | 1u << 9}},
            {"identity", noteRules(core(identity)), kAllChannels},
            {"nothing kept", noteRules(core({})), kAllChannels}};
}

void putVlq(std::vector<std::uint8_t>& out, std::uint32_t v) {
    std::uint8_t buf[4];
    int n = 0;
    buf[n++] = v & 0x7F;
    while ((v >>= 7) != 0)
        buf[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
    while (n > 0)
        out.push_back(buf[--n]);
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> s));
}

// A MIDI file of random events: notes, key pressure and the other channel events on a few
// channels, with and without running status, short and long steps (some long enough that two
// of them overflow a step once the note between them is dropped), meta and sysex events; now
// and then damaged (bytes changed, cut short, a track without End_track or with bytes after it).
std::vector<std::uint8_t> generatedFile(std::mt19937& random) {
    auto pick = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    std::vector<std::uint8_t> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 0, 0, 96};
    const unsigned tracks = 1 + pick(3);
    f[11] = static_cast<std::uint8_t>(tracks);
    for (unsigned t = 0; t < tracks; ++t) {
        std::vector<std::uint8_t> body;
        std::uint8_t running = 0;
        const unsigned events = pick(120);
        for (unsigned e = 0; e < events; ++e) {
            const unsigned step = pick(10);
            putVlq(body, step < 6   ? pick(0x80)
                         : step < 8 ? pick(0x4000)
                         : step < 9 ? pick(1u << 27)
                                    : (1u << 27) + pick(1u << 27));
            const unsigned what = pick(20);
            if (what == 0) {
                body.insert(body.end(), {0xFF, 0x01, 3, 'a', 'b', 'c'});
                continue;
            }
            if (what == 1) {
                body.insert(body.end(), {0xF0, 2, 0x7E, 0xF7});
                continue;
            }
            static const std::uint8_t kinds[] = {0x90, 0x90, 0x90, 0x80, 0x80,
                                                 0xA0, 0xB0, 0xC0, 0xD0, 0xE0};
            static const std::uint8_t channels[] = {0, 0, 9, 9, 9, 3};
            const std::uint8_t status =
                static_cast<std::uint8_t>(kinds[pick(10)] | channels[pick(6)]);
            if (status != running || pick(4) == 0)
                body.push_back(status);
            running = status;
            body.push_back(static_cast<std::uint8_t>(pick(3) == 0 ? pick(128) : 30 + pick(20)));
            if (conv::channelDataBytes(status) == 2)
                body.push_back(static_cast<std::uint8_t>(pick(4) == 0 ? 0 : pick(128)));
        }
        if (pick(10) != 0)
            body.insert(body.end(), {0, 0xFF, 0x2F, 0});
        if (pick(20) == 0)
            body.insert(body.end(), {0x90, 0x40});
        f.insert(f.end(), {'M', 'T', 'r', 'k'});
        put32(f, static_cast<std::uint32_t>(body.size()));
        f.insert(f.end(), body.begin(), body.end());
    }
    switch (pick(6)) {
    case 0: // bytes changed
        for (unsigned n = 1 + pick(3); n > 0; --n)
            f[14 + pick(static_cast<unsigned>(f.size() - 14))] =
                static_cast<std::uint8_t>(pick(256));
        break;
    case 1: // cut short
        f.resize(14 + pick(static_cast<unsigned>(f.size() - 13)));
        break;
    default:
        break;
    }
    return f;
}

} // namespace

TEST(RemapEngine, SameAsEventByEventOnRealFiles) {
    TempFolder t;
    std::vector<fs::path> files = sampleMidiFiles(t.path());
    for (const fs::path& f : debianMidiFiles())
        files.push_back(f);
    for (const fs::path& f : files) {
        const std::string text = readText(f);
        const std::span<const std::uint8_t> bytes(
            reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        for (const Setting& s : settings())
            expectSame(bytes, s.rules, s.channels, f.filename().string() + ", " + s.name);
    }
}

TEST(RemapEngine, SameAsEventByEventOnGeneratedAndDamagedFiles) {
    std::mt19937 random(2024);
    const std::vector<Setting> all = settings();
    for (int i = 0; i < 3000; ++i) {
        const std::vector<std::uint8_t> file = generatedFile(random);
        for (const Setting& s : all) {
            expectSame(file, s.rules, s.channels,
                       "generated file " + std::to_string(i) + ", " + s.name);
            if (::testing::Test::HasFailure())
                return; // one case is enough to look at
        }
    }
}
