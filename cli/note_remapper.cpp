#include "note_remapper.h"

namespace tonalis::cli {

void NoteRemapper::event(const conv::Event& e, std::span<const std::uint8_t> payload) {
    const int kind = e.status >> 4;
    const int channel = e.status & 0x0F;
    const bool noteEvent = e.kind == conv::EventKind::Channel &&
                           (kind == 0x8 || kind == 0x9 || kind == 0xA) &&
                           (channels_ >> channel & 1u) != 0;
    const bool noteOn = e.kind == conv::EventKind::Channel && kind == 0x9 && e.data2 > 0;
    if (!noteEvent) {
        if (noteOn)
            ++otherChannels_[static_cast<std::size_t>(channel)];
        out_.event(e, payload);
        return;
    }
    if (noteOn)
        ++notes_[static_cast<std::size_t>(channel)][e.data1];
    else if (kind == 0xA)
        ++keyPressure_[static_cast<std::size_t>(channel)][e.data1];
    const NoteRule& rule = rules_[e.data1];
    if (!rule.kept)
        return;
    if (rule.changes &&
        countsAsChange(kind == 0xA ? NoteRecord::KeyPressure : NoteRecord::NoteOnOff))
        ++changes_;
    conv::Event moved = e;
    moved.data1 = rule.target;
    out_.event(moved, payload);
}

} // namespace tonalis::cli
