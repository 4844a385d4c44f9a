#pragma once
// Writes an Smf as a Standard MIDI File: MThd with format, track count and division, then
// one MTrk per track with its exact length. Deltas come from the absolute times. Channel
// events use running status for consecutive events of the same status; every meta and
// sysex event resets it. With everyStatus, every status byte is written.

#include "smf.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace tonalis::conv {

struct SmfWriteOptions {
    bool everyStatus = false;
};

// Thrown for an Smf that a MIDI file cannot hold (more than 65535 tracks, a time step or
// payload over 2^28 - 1, times going back, a bad channel event, End_track out of place).
class SmfWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> writeSmf(const Smf& smf, const SmfWriteOptions& options = {});

} // namespace tonalis::conv
