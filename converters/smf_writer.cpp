#include "smf_writer.h"

#include <string>

namespace tonalis::conv {
namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void put32(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v >> 24);
    at[1] = static_cast<std::uint8_t>(v >> 16);
    at[2] = static_cast<std::uint8_t>(v >> 8);
    at[3] = static_cast<std::uint8_t>(v);
}

void putVlq(std::vector<std::uint8_t>& out, std::uint32_t v) {
    if (v < 0x80) {
        out.push_back(static_cast<std::uint8_t>(v));
        return;
    }
    std::uint8_t buf[4];
    int n = 0;
    buf[n++] = static_cast<std::uint8_t>(v & 0x7F);
    while ((v >>= 7) != 0) {
        buf[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
    }
    while (n > 0) {
        out.push_back(buf[--n]);
    }
}

[[noreturn]] void refuse(std::size_t track, std::size_t event, const std::string& what) {
    throw SmfWriteError("track " + std::to_string(track) + ", event " + std::to_string(event) +
                        ": " + what);
}

void writeTrack(const Smf& smf, std::size_t number, const Track& track,
                const SmfWriteOptions& options, std::vector<std::uint8_t>& out) {
    out.insert(out.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});
    const std::size_t bodyStart = out.size();
    std::uint64_t last = 0;
    std::uint8_t running = 0;
    const std::size_t count = track.events.size();
    if (count == 0 || track.events.back().kind != EventKind::EndTrack) {
        refuse(number, count, "the track does not end with End_track");
    }
    for (std::size_t i = 0; i < count; ++i) {
        const Event& e = track.events[i];
        if (e.time < last) {
            refuse(number, i + 1, "time goes back");
        }
        if (e.time - last > kMaxVlq) {
            refuse(number, i + 1, "time step over 2^28 - 1 ticks");
        }
        putVlq(out, static_cast<std::uint32_t>(e.time - last));
        last = e.time;
        switch (e.kind) {
        case EventKind::Channel: {
            if (e.status < 0x80 || e.status >= 0xF0 || e.data1 >= 0x80 || e.data2 >= 0x80) {
                refuse(number, i + 1, "bad channel event");
            }
            if (e.status != running || options.everyStatus) {
                out.push_back(e.status);
                running = e.status;
            }
            out.push_back(e.data1);
            if (channelDataBytes(e.status) == 2) {
                out.push_back(e.data2);
            }
            continue;
        }
        case EventKind::Meta:
            if (e.status == 0x2F) {
                refuse(number, i + 1, "meta event 0x2F inside the track");
            }
            out.push_back(0xFF);
            out.push_back(e.status);
            break;
        case EventKind::Sysex:
            out.push_back(0xF0);
            break;
        case EventKind::SysexPacket:
            out.push_back(0xF7);
            break;
        case EventKind::EndTrack:
            if (i + 1 != count) {
                refuse(number, i + 1, "End_track before the last event");
            }
            out.insert(out.end(), {0xFF, 0x2F, 0x00});
            continue;
        }
        if (e.dataLength > kMaxVlq || e.dataOffset > smf.payload.size() ||
            e.dataLength > smf.payload.size() - e.dataOffset) {
            refuse(number, i + 1, "bad payload");
        }
        putVlq(out, e.dataLength);
        const auto bytes = smf.bytesOf(e);
        out.insert(out.end(), bytes.begin(), bytes.end());
        running = 0;
    }
    const std::size_t length = out.size() - bodyStart;
    if (length > 0xFFFFFFFFu) {
        refuse(number, count, "track longer than 4 GiB");
    }
    put32(out.data() + bodyStart - 4, static_cast<std::uint32_t>(length));
}

} // namespace

std::vector<std::uint8_t> writeSmf(const Smf& smf, const SmfWriteOptions& options) {
    if (smf.tracks.size() > 0xFFFF) {
        throw SmfWriteError("more than 65535 tracks");
    }
    std::size_t estimate = 14 + smf.payload.size();
    for (const Track& t : smf.tracks) {
        estimate += 8 + t.events.size() * 4;
    }
    std::vector<std::uint8_t> out;
    out.reserve(estimate);
    out.insert(out.end(), {'M', 'T', 'h', 'd', 0, 0, 0, 6});
    put16(out, smf.format);
    put16(out, static_cast<std::uint32_t>(smf.tracks.size()));
    put16(out, smf.division);
    for (std::size_t i = 0; i < smf.tracks.size(); ++i) {
        writeTrack(smf, i + 1, smf.tracks[i], options, out);
    }
    return out;
}

} // namespace tonalis::conv
