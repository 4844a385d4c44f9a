/*
 * Turns handler calls into the bytes of a MIDI file. Track lengths and the track count are written
 * provisionally and patched once known, which is why the output must be able to go back or be held
 * in memory. Calls must come in file order; tracks left open and events outside a track are
 * refused with SmfWriteError.
 */
#include "smf_writer.h"

#include "smf_model.h"

#include <cstring>
#include <string>

namespace tonalis::conv {
namespace {

// Seven bits a byte, highest first, with the top bit set on all but the last: 200 becomes 81 48.
// The groups are found lowest first, hence the copy backwards. v may not exceed kMaxVlq, as buf
// holds four.
[[gnu::always_inline]] inline char* putVlq(char* p, std::uint32_t v) {
    if (v < 0x80) {
        *p++ = static_cast<char>(v);
        return p;
    }
    char buf[4];
    int n = 0;
    buf[n++] = static_cast<char>(v & 0x7F);
    while ((v >>= 7) != 0) {
        buf[n++] = static_cast<char>(0x80 | (v & 0x7F));
    }
    while (n > 0) {
        *p++ = buf[--n];
    }
    return p;
}

void putBigEndian(char* p, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        p[i] = static_cast<char>(v & 0xFF);
        v >>= 8;
    }
}

} // namespace

SmfWriter::SmfWriter(Output& out, const SmfWriteOptions& options)
    : out_(out.canPatch() ? out : held_), final_(out), options_(options) {}

void SmfWriter::refuse(const char* what) const {
    throw SmfWriteError("track " + std::to_string(tracks_) + ", event " + std::to_string(events_) +
                        ": " + what);
}

void SmfWriter::header(std::uint16_t format, std::uint16_t division, std::size_t tracks) {
    // Not zero if `out` already held bytes; finish() patches relative to it.
    headerAt_ = out_.size();
    char h[14] = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    putBigEndian(h + 8, format, 2);
    putBigEndian(h + 10, static_cast<std::uint32_t>(tracks > 0xFFFF ? 0xFFFF : tracks), 2);
    putBigEndian(h + 12, division, 2);
    out_.write(h, sizeof h);
}

void SmfWriter::startTrack() {
    if (open_) {
        refuse("the track does not end with End_track");
    }
    // Keeps the count within the header's two bytes.
    if (tracks_ == 0xFFFF) {
        throw SmfWriteError("more than 65535 tracks");
    }
    ++tracks_;
    trackAt_ = out_.size();
    const char h[8] = {'M', 'T', 'r', 'k'}; // the length is set at End_track
    out_.write(h, sizeof h);
    events_ = 0;
    last_ = 0;
    // Makes the track's first channel event write its status.
    running_ = 0;
    open_ = true;
}

void SmfWriter::event(const Event& e, std::span<const std::uint8_t> payload) {
    // Counted before the checks, so refuse() names this event, from 1.
    ++events_;
    if (!open_) {
        refuse("event outside a track");
    }
    // Must come before the subtraction, which would wrap.
    if (e.time < last_) {
        refuse("time goes back");
    }
    if (e.time - last_ > kMaxVlq) {
        refuse("time step over 2^28 - 1 ticks");
    }
    if (payload.size() > kMaxVlq) {
        refuse("payload over 2^28 - 1 bytes");
    }
    // Beyond the payload at most 10 bytes are needed: 4 of delta, 2 of type, 4 of length. Until
    // advance() nothing counts as written, so a refused channel or meta event leaves no bytes.
    char* p = out_.room(16 + payload.size());
    p = putVlq(p, static_cast<std::uint32_t>(e.time - last_));
    last_ = e.time;
    switch (e.kind) {
    case EventKind::Channel:
        if (e.status < 0x80 || e.status >= 0xF0 || e.data1 >= 0x80 || e.data2 >= 0x80) {
            refuse("bad channel event");
        }
        if (e.status != running_ || options_.everyStatus) {
            *p++ = static_cast<char>(e.status);
            running_ = e.status;
        }
        *p++ = static_cast<char>(e.data1);
        if (channelDataBytes(e.status) == 2) {
            *p++ = static_cast<char>(e.data2);
        }
        out_.advance(p);
        return;
    case EventKind::EndTrack: {
        *p++ = static_cast<char>(0xFF);
        *p++ = 0x2F;
        *p++ = 0x00;
        out_.advance(p);
        endTrack();
        return;
    }
    case EventKind::Meta:
        if (e.status == 0x2F) {
            refuse("meta event 0x2F inside the track");
        }
        *p++ = static_cast<char>(0xFF);
        *p++ = static_cast<char>(e.status);
        break;
    case EventKind::Sysex:
        *p++ = static_cast<char>(0xF0);
        break;
    case EventKind::SysexPacket:
        *p++ = static_cast<char>(0xF7);
        break;
    }
    p = putVlq(p, static_cast<std::uint32_t>(payload.size()));
    // An empty span may hold a null pointer, which memcpy must not get.
    if (!payload.empty()) {
        std::memcpy(p, payload.data(), payload.size());
    }
    out_.advance(p + payload.size());
    running_ = 0;
}

void SmfWriter::endTrack() {
    // The 8 bytes of identifier and length don't count: a track at 14 with the output at 34 has
    // length 12.
    const std::uint64_t length = out_.size() - trackAt_ - 8;
    if (length > 0xFFFFFFFFu) {
        refuse("track longer than 4 GiB");
    }
    char h[4];
    putBigEndian(h, static_cast<std::uint32_t>(length), 4);
    out_.patch(trackAt_ + 4, h, 4);
    open_ = false;
}

void SmfWriter::finish(std::size_t) {
    if (open_) {
        refuse("the track does not end with End_track");
    }
    char count[2];
    putBigEndian(count, static_cast<std::uint32_t>(tracks_), 2);
    out_.patch(headerAt_ + 10, count, 2);
    // A held file reaches `final_` only here, so an earlier refusal leaves it without a byte.
    // Flushing stays with the caller.
    if (&out_ != &final_) {
        final_.write(out_.memory());
    }
}

std::vector<std::uint8_t> writeSmf(const Smf& smf, const SmfWriteOptions& options) {
    Output out;
    SmfWriter writer(out, options);
    replay(smf, writer);
    const std::string_view bytes = out.memory();
    return {bytes.begin(), bytes.end()};
}

} // namespace tonalis::conv
