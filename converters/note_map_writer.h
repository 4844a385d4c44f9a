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

// A row of channel events a reader hands over as bytes (NoteMapWriter::channelRun).
struct ChannelRun {
    const std::uint8_t* at;  // the first byte of an event; then the first byte not taken
    const std::uint8_t* end; // the end of the track
    std::uint64_t time;      // the time of the event before; then of the last taken
    std::uint8_t status;     // the running status, 0 for none; then that of the last taken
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

    // Takes the channel events from r.at on, each a step, a status byte (or none, under the
    // running status r.status when that is not 0) and its data bytes, and stops before
    // anything else (a meta or sysex event, a bad byte, a step longer than four bytes, fewer
    // than 7 bytes left): the reader goes on from there. The same as passing each to event().
    void channelRun(ChannelRun& r);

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

inline void NoteMapWriter::channelRun(ChannelRun& r) {
    // The longest event taken: a four-byte step, a status byte and two data bytes.
    constexpr std::ptrdiff_t kLongest = 7;
    // Events written between two asks for room in the output.
    constexpr int kBlock = 256;
    SmfWriter& w = writer_;
    if (r.end - r.at < kLongest || !w.open_ || w.options_.everyStatus) {
        return;
    }
    // Kept in locals: the bytes written through `out` could otherwise be any member.
    const NoteTable& table = table_;
    NoteTally& notes = notes_;
    NoteTally& pressure = keyPressure_;
    std::uint64_t changes = changes_;
    const std::uint8_t* p = r.at;
    const std::uint8_t* const last = r.end - kLongest;
    std::uint64_t time = r.time;
    std::uint64_t lastOut = w.last_;
    unsigned running = r.status;
    unsigned runningOut = w.running_;
    std::size_t events = w.events_;
    bool stopped = false;
    while (!stopped && p <= last) {
        char* out = w.out_.room(kBlock * kLongest);
        for (int n = 0; n < kBlock; ++n) {
            if (p > last) {
                stopped = true;
                break;
            }
            std::uint32_t step = p[0];
            const std::uint8_t* q = p + 1;
            if (step >= 0x80) {
                step &= 0x7Fu;
                for (int length = 1;; ++length) {
                    if (length == 4) {
                        stopped = true; // longer than four bytes: the reader's to tell
                        break;
                    }
                    const unsigned b = *q++;
                    step = (step << 7) | (b & 0x7Fu);
                    if (b < 0x80) {
                        break;
                    }
                }
                if (stopped) {
                    break;
                }
            }
            unsigned status = *q;
            if (status < 0x80) {
                if (running == 0) {
                    stopped = true;
                    break;
                }
                status = running;
            } else if (status >= 0xF0) {
                stopped = true;
                break;
            } else {
                ++q;
            }
            const bool two = (status & 0xE0u) != 0xC0u; // Cn and Dn have one data byte
            unsigned note = q[0];
            const unsigned velocity = two ? q[1] : 0;
            if ((note | velocity) >= 0x80) {
                stopped = true;
                break;
            }
            p = q + (two ? 2 : 1);
            running = status;
            time += step;
            const unsigned kind = status >> 4;
            if (kind - 0x8u <= 0x2u) {
                const unsigned channel = status & 0x0Fu;
                notes[channel][note] += (kind == 0x9 && velocity > 0) ? 1 : 0;
                pressure[channel][note] += kind == 0xA ? 1 : 0;
                const NoteFate& fate = table[channel][note];
                if (!fate.kept) {
                    continue;
                }
                changes += (kind == 0xA ? fate.pressureChanges : fate.noteChanges) ? 1 : 0;
                note = fate.target;
            }
            std::uint64_t gap = time - lastOut;
            if (gap < 0x80) {
                *out++ = static_cast<char>(gap);
            } else if (gap <= kMaxVlq) {
                int shift = gap >= (1u << 21) ? 21 : gap >= (1u << 14) ? 14 : 7;
                for (; shift > 0; shift -= 7) {
                    *out++ = static_cast<char>(0x80 | ((gap >> shift) & 0x7F));
                }
                *out++ = static_cast<char>(gap & 0x7F);
            } else {
                // A step too long for a MIDI file: the writer refuses it, with its place.
                w.out_.advance(out);
                w.last_ = lastOut;
                w.running_ = static_cast<std::uint8_t>(runningOut);
                w.events_ = events;
                Event e;
                e.time = time;
                e.status = static_cast<std::uint8_t>(status);
                e.data1 = static_cast<std::uint8_t>(note);
                e.data2 = static_cast<std::uint8_t>(velocity);
                w.event(e, {});
            }
            if (status != runningOut) {
                *out++ = static_cast<char>(status);
                runningOut = status;
            }
            *out++ = static_cast<char>(note);
            if (two) {
                *out++ = static_cast<char>(velocity);
            }
            lastOut = time;
            ++events;
        }
        w.out_.advance(out);
    }
    w.last_ = lastOut;
    w.running_ = static_cast<std::uint8_t>(runningOut);
    w.events_ = events;
    changes_ = changes;
    r.at = p;
    r.time = time;
    r.status = static_cast<std::uint8_t>(running);
}

} // namespace tonalis::conv
