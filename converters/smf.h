#pragma once
// The content of a Standard MIDI File: events at absolute times, passed from a reader to a
// writer through SmfHandler one at a time, or held whole in an Smf. The payload bytes of
// an Smf's meta and sysex events live in one shared buffer, so an event stays small.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tonalis::conv {

enum class EventKind : std::uint8_t {
    Channel,     // status 0x80–0xEF, one or two data bytes
    Meta,        // FF type length bytes (never type 0x2F: that is EndTrack)
    Sysex,       // F0 length bytes
    SysexPacket, // F7 length bytes
    EndTrack,    // FF 2F 00; always the last event of a track, and only there
};

struct Event {
    std::uint64_t time = 0;       // ticks from the start of the track
    std::uint64_t dataOffset = 0; // payload position in Smf::payload (Meta, Sysex*)
    std::uint32_t dataLength = 0; // payload length, at most kMaxVlq
    EventKind kind = EventKind::Channel;
    std::uint8_t status = 0; // Channel: the status byte; Meta: the meta type
    std::uint8_t data1 = 0;  // Channel: first data byte
    std::uint8_t data2 = 0;  // Channel: second data byte (0 when there is none)
};

// Receives a file's content in file order: header(), then for each track startTrack() and
// its events, the last of them EndTrack, then finish().
class SmfHandler {
public:
    virtual ~SmfHandler() = default;
    // `tracks`: the number of tracks as far as known when the header is read (a MIDI reader
    // knows it, a CSV reader passes the Header's count); finish() gives the real number.
    virtual void header(std::uint16_t format, std::uint16_t division, std::size_t tracks) = 0;
    virtual void startTrack() = 0;
    // `payload`: the bytes of a meta or sysex event (e.dataOffset is not used).
    virtual void event(const Event& e, std::span<const std::uint8_t> payload) = 0;
    // `count` channel events in a row under the running status `status`, each written as a
    // one-byte delta time and its data bytes (every byte below 0x80), from `bytes`; the first
    // is at `time` plus its delta. Returns the time of the last. The same as passing each to
    // event(), which is what this does unless a handler takes them faster.
    virtual std::uint64_t runningEvents(std::uint8_t status, std::uint64_t time,
                                        const std::uint8_t* bytes, std::size_t count);
    virtual void finish(std::size_t tracks) = 0;
};

struct Track {
    std::vector<Event> events;
};

struct Smf {
    std::uint16_t format = 1;
    std::uint16_t division = 480; // the raw header value; SMPTE divisions included
    std::vector<Track> tracks;
    std::vector<std::uint8_t> payload;

    std::span<const std::uint8_t> bytesOf(const Event& e) const {
        return {payload.data() + e.dataOffset, e.dataLength};
    }
};

// The largest value a four-byte variable-length quantity holds.
inline constexpr std::uint32_t kMaxVlq = (1u << 28) - 1;

// Data bytes that follow a channel status: two, except one for program change (Cn) and
// channel aftertouch (Dn).
constexpr int channelDataBytes(std::uint8_t status) {
    const int high = status >> 4;
    return (high == 0xC || high == 0xD) ? 1 : 2;
}

inline std::uint64_t SmfHandler::runningEvents(std::uint8_t status, std::uint64_t time,
                                               const std::uint8_t* bytes, std::size_t count) {
    const bool two = channelDataBytes(status) == 2;
    for (std::size_t i = 0; i < count; ++i) {
        time += bytes[0];
        Event e;
        e.time = time;
        e.status = status;
        e.data1 = bytes[1];
        e.data2 = two ? bytes[2] : 0;
        event(e, {});
        bytes += two ? 3 : 2;
    }
    return time;
}

} // namespace tonalis::conv
