/*
 * Expands the 128 note rules into a table per channel, which the writer consults while the reader
 * feeds it events, and sums up afterwards what lay outside the mask. The table and the remapper
 * must be given the same mask, or the sums will not match what was remapped.
 */
#include "note_remapper.h"

namespace tonalis::cli {

conv::NoteTable noteTable(const NoteRules& rules, ChannelMask channels) {
    conv::NoteTable table;
    for (std::size_t c = 0; c < table.size(); ++c) {
        // Channel 9 is remapped when bit 9, 0x0200, is set.
        const bool remapped = (channels >> c & 1u) != 0;
        for (std::size_t n = 0; n < table[c].size(); ++n) {
            conv::NoteFate& fate = table[c][n];
            if (!remapped) {
                fate = {static_cast<std::uint8_t>(n), true, false, false};
                continue;
            }
            const NoteRule& rule = rules[n];
            // A removed note is never marked as changed, since both flags require it to be kept.
            fate = {rule.target, rule.kept,
                    rule.kept && rule.changes && countsAsChange(NoteRecord::NoteOnOff),
                    rule.kept && rule.changes && countsAsChange(NoteRecord::KeyPressure)};
        }
    }
    return table;
}

std::array<std::uint32_t, 16> NoteRemapper::otherChannels() const {
    std::array<std::uint32_t, 16> out{};
    const NoteCounts& all = writer_.notes();
    for (std::size_t c = 0; c < all.size(); ++c)
        if ((channels_ >> c & 1u) == 0)
            for (std::uint32_t n : all[c])
                out[c] += n;
    return out;
}

} // namespace tonalis::cli
