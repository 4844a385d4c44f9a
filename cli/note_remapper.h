#pragma once
// Remaps the notes of a MIDI file on its way from the reader to the writer, by the same rules
// as the window's run over the CSV text: note-on, note-off and key-pressure (polyphonic
// aftertouch) events of a listed note get the target note number, those of an unlisted note
// and of note 0 are dropped; every other event passes unchanged.
//
// Only the channels in the mask are remapped; events on other channels pass unchanged.

#include "note_rules.h"
#include "smf.h"

#include <array>
#include <cstdint>

namespace tonalis::cli {

// Channels counted from 0; bit c set: channel c is remapped.
using ChannelMask = std::uint16_t;
inline constexpr ChannelMask kAllChannels = 0xFFFF;

// Notes (note-on events with a velocity above 0) per channel and source note, as they were
// found; the rules tell what became of them.
using NoteCounts = std::array<std::array<std::uint32_t, 128>, 16>;

class NoteRemapper : public conv::SmfHandler {
public:
    NoteRemapper(conv::SmfHandler& out, const NoteRules& rules, ChannelMask channels)
        : out_(out), rules_(rules), channels_(channels) {}

    void header(std::uint16_t format, std::uint16_t division, std::size_t tracks) override {
        out_.header(format, division, tracks);
    }
    void startTrack() override { out_.startTrack(); }
    void event(const conv::Event& e, std::span<const std::uint8_t> payload) override;
    void finish(std::size_t tracks) override { out_.finish(tracks); }

    // Note-on and note-off events whose note text changed (no new file when there are none).
    std::uint64_t changes() const { return changes_; }
    const NoteCounts& notes() const { return notes_; }
    // Key-pressure events on the remapped channels, by channel and source note.
    const NoteCounts& keyPressure() const { return keyPressure_; }
    // Notes on the channels left as they are, by channel.
    const std::array<std::uint32_t, 16>& otherChannels() const { return otherChannels_; }

private:
    conv::SmfHandler& out_;
    const NoteRules& rules_;
    ChannelMask channels_;
    std::uint64_t changes_ = 0;
    NoteCounts notes_{};
    NoteCounts keyPressure_{};
    std::array<std::uint32_t, 16> otherChannels_{};
};

} // namespace tonalis::cli
