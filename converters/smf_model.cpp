/*
 * Gathers a handler's calls into one Smf, and plays an Smf back as the same calls. Payload bytes
 * are appended to one vector shared by the tracks.
 */
#include "smf_model.h"

namespace tonalis::conv {

void SmfBuilder::header(std::uint16_t format, std::uint16_t division, std::size_t) {
    smf_.format = format;
    smf_.division = division;
}

void SmfBuilder::startTrack() {
    smf_.tracks.emplace_back();
}

void SmfBuilder::event(const Event& e, std::span<const std::uint8_t> payload) {
    Event copy = e;
    // The payload starts at the vector's old end: after 3 and 5 bytes, at 8.
    copy.dataOffset = smf_.payload.size();
    copy.dataLength = static_cast<std::uint32_t>(payload.size());
    smf_.payload.insert(smf_.payload.end(), payload.begin(), payload.end());
    // Needs startTrack() first.
    smf_.tracks.back().events.push_back(copy);
}

void SmfBuilder::finish(std::size_t) {}

void replay(const Smf& smf, SmfHandler& out) {
    out.header(smf.format, smf.division, smf.tracks.size());
    for (const Track& t : smf.tracks) {
        out.startTrack();
        for (const Event& e : t.events) {
            out.event(e, smf.bytesOf(e));
        }
    }
    out.finish(smf.tracks.size());
}

} // namespace tonalis::conv
