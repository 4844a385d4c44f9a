#pragma once
// A MIDI writer that moves or drops notes on the way: note-on, note-off and key-pressure
// (polyphonic aftertouch) events go through a table of 128 entries per channel; every other
// event is written as it comes. The reader hands it each event straight from the file's bytes
// (readSmf's overload for it), so a file is read, remapped and written in one pass.
//
// Note-ons with a velocity above 0 and key-pressure events are counted per channel and source
// note, whatever their table entry says.

#include "smf_writer.h"

#include <array>
#include <cstdint>

namespace tonalis::conv {

// What becomes of the note events of one channel and source note.
struct NoteFate {
    std::uint8_t target = 0; // the new note number, below 0x80
    bool kept = true;        // false: the event is dropped
    // Whether a kept event counts as a change of the file: a note-on or note-off, a key
    // pressure.
    bool noteChanges = false;
    bool pressureChanges = false;
};

// Per channel (from 0) and source note.
using NoteTable = std::array<std::array<NoteFate, 128>, 16>;
using NoteTally = std::array<std::array<std::uint32_t, 128>, 16>;

class NoteMapWriter final : public SmfHandler {
public:
    NoteMapWriter(Output& out, const NoteTable& table) : writer_(out), table_(table) {}

    void header(std::uint16_t format, std::uint16_t division, std::size_t tracks) override {
        writer_.header(format, division, tracks);
    }
    void startTrack() override { writer_.startTrack(); }
    void finish(std::size_t tracks) override { writer_.finish(tracks); }

    void event(const Event& e, std::span<const std::uint8_t> payload) override {
        if (e.kind != EventKind::Channel) {
            writer_.event(e, payload);
            return;
        }
        const unsigned kind = e.status >> 4;
        if (kind < 0x8 || kind > 0xA) {
            writer_.channelEvent(e);
            return;
        }
        if (const auto moved = note(e.status, e.data1, e.data2)) {
            Event out = e;
            out.data1 = static_cast<std::uint8_t>(moved - 1);
            writer_.channelEvent(out);
        }
    }

    std::uint64_t runningEvents(std::uint8_t status, std::uint64_t time, const std::uint8_t* bytes,
                                std::size_t count) override {
        const unsigned kind = status >> 4;
        if (kind < 0x8 || kind > 0xA)
            return writer_.runningEvents(status, time, bytes, count);
        for (std::size_t i = 0; i < count; ++i, bytes += 3) {
            time += bytes[0];
            if (const auto moved = note(status, bytes[1], bytes[2])) {
                Event out;
                out.time = time;
                out.status = status;
                out.data1 = static_cast<std::uint8_t>(moved - 1);
                out.data2 = bytes[2];
                writer_.channelEvent(out);
            }
        }
        return time;
    }

    // Kept events that count as a change (NoteFate).
    std::uint64_t changes() const { return changes_; }
    // Note-ons with a velocity above 0, by channel and source note.
    const NoteTally& notes() const { return notes_; }
    // Key-pressure events, by channel and source note.
    const NoteTally& keyPressure() const { return keyPressure_; }

private:
    // Counts a note event (status 8n, 9n or An) and returns its new note plus 1, or 0 when it
    // is dropped.
    unsigned note(std::uint8_t status, std::uint8_t note, std::uint8_t velocity) {
        const unsigned channel = status & 0x0Fu;
        const bool pressure = status >> 4 == 0xA;
        notes_[channel][note] += (status >> 4 == 0x9 && velocity > 0) ? 1 : 0;
        keyPressure_[channel][note] += pressure ? 1 : 0;
        const NoteFate& fate = table_[channel][note];
        if (!fate.kept)
            return 0;
        changes_ += (pressure ? fate.pressureChanges : fate.noteChanges) ? 1 : 0;
        return fate.target + 1u;
    }

    SmfWriter writer_;
    const NoteTable& table_;
    std::uint64_t changes_ = 0;
    NoteTally notes_{};
    NoteTally keyPressure_{};
};

} // namespace tonalis::conv
