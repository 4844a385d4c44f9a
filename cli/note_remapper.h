#pragma once
// Remaps the notes of a MIDI file on its way from the reader to the writer, by the same rules
// as the window's run over the CSV text: note-on, note-off and key-pressure (polyphonic
// aftertouch) events of a listed note get the target note number, those of an unlisted note
// and of note 0 are dropped; every other event passes unchanged.
//
// Only the channels in the mask are remapped; events on other channels pass unchanged.

#include "note_map_writer.h"
#include "note_rules.h"
#include "output.h"
#include "smf_reader.h"

#include <array>
#include <cstdint>
#include <span>

namespace tonalis::cli {

// Channels counted from 0; bit c set: channel c is remapped.
using ChannelMask = std::uint16_t;
inline constexpr ChannelMask kAllChannels = 0xFFFF;

// Notes (note-on events with a velocity above 0) per channel and source note, as they were
// found; the rules tell what became of them.
using NoteCounts = conv::NoteTally;

// The rules as the writer's table: on a remapped channel each note as its rule says, on the
// others every note kept as it is.
conv::NoteTable noteTable(const NoteRules& rules, ChannelMask channels);

class NoteRemapper {
public:
    NoteRemapper(conv::Output& out, const conv::NoteTable& table, ChannelMask channels)
        : writer_(out, table), channels_(channels) {}

    // Reads the file and writes its new content to the output; throws conv::SmfWriteError for
    // content a MIDI file cannot hold.
    conv::SmfReadStatus run(std::span<const std::uint8_t> file) {
        return conv::readSmf(file, writer_);
    }

    // Note-on and note-off events whose note text changed (no new file when there are none).
    std::uint64_t changes() const { return writer_.changes(); }
    // Notes on every channel; those of the remapped channels are counted as theirs, the
    // others in otherChannels().
    const NoteCounts& allNotes() const { return writer_.notes(); }
    // Key-pressure events on every channel (those of the remapped channels are theirs).
    const NoteCounts& allKeyPressure() const { return writer_.keyPressure(); }
    // Notes on the channels left as they are, by channel.
    std::array<std::uint32_t, 16> otherChannels() const;

private:
    conv::NoteMapWriter writer_;
    ChannelMask channels_;
};

} // namespace tonalis::cli
