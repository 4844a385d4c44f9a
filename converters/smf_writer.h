#pragma once
// Writes a Standard MIDI File: MThd with format, track count and division, then one MTrk
// per track with its exact length. Deltas come from the absolute times. Channel events use
// running status for consecutive events of the same status; every meta and sysex event
// resets it. With everyStatus, every status byte is written.

#include "output.h"
#include "smf.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace tonalis::conv {

struct SmfWriteOptions {
    bool everyStatus = false;
};

// Thrown for content that a MIDI file cannot hold (more than 65535 tracks, a time step or
// payload over 2^28 - 1, times going back, a bad channel event, End_track out of place, a
// track over 4 GiB).
class SmfWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Each track is written to `out` as it comes and its length set at its end, so memory stays
// the same however long a track is; finish() sets the header's track count to the number of
// tracks written. Where `out` cannot go back to set them (a pipe), the file is built in
// memory and written to `out` by finish().
class SmfWriter : public SmfHandler {
public:
    SmfWriter(Output& out, const SmfWriteOptions& options = {});

    void header(std::uint16_t format, std::uint16_t division, std::size_t tracks) override;
    void startTrack() override;
    void event(const Event& e, std::span<const std::uint8_t> payload) override;
    void finish(std::size_t tracks) override;

    // The same as event(e, {}) for a channel event: the common case, a short step, without
    // a call.
    void channelEvent(const Event& e) {
        if (e.kind == EventKind::Channel && open_ && e.time >= last_ && e.time - last_ < 0x80 &&
            e.status >= 0x80 && e.status < 0xF0 && e.data1 < 0x80 && e.data2 < 0x80) {
            char* p = out_.room(4);
            *p++ = static_cast<char>(e.time - last_);
            if (e.status != running_ || options_.everyStatus) {
                *p++ = static_cast<char>(e.status);
                running_ = e.status;
            }
            *p++ = static_cast<char>(e.data1);
            if (channelDataBytes(e.status) == 2) {
                *p++ = static_cast<char>(e.data2);
            }
            out_.advance(p);
            last_ = e.time;
            ++events_;
            return;
        }
        SmfWriter::event(e, {});
    }

private:
    friend class NoteMapWriter; // writes its rows of channel events in place

    [[noreturn]] void refuse(const char* what) const;
    void endTrack();

    Output held_; // the whole file, where `final_` cannot be patched
    Output& out_; // where the file is built: `final_` or `held_`
    Output& final_;
    SmfWriteOptions options_;
    std::uint64_t trackAt_ = 0; // where the open track's MTrk is in `out_`
    std::uint64_t headerAt_ = 0;
    std::size_t tracks_ = 0;
    std::size_t events_ = 0;
    std::uint64_t last_ = 0;
    std::uint8_t running_ = 0;
    bool open_ = false;
};

std::vector<std::uint8_t> writeSmf(const Smf& smf, const SmfWriteOptions& options = {});

} // namespace tonalis::conv
