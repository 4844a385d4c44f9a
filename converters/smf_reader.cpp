/*
 * Parses a MIDI file held in memory and hands its content to a handler as it goes. A RIFF wrapper
 * is taken off first, then the chunks are listed, and only after that are the tracks walked, so
 * the handler is told the number of tracks before the first one. Faults that can be read around go
 * to one warning list shared by these steps; the others are thrown as Fatal and become the
 * returned error. The handler may by then have had part of the content, without finish().
 */
#include "smf_reader.h"

#include "byte_cursor.h"
#include "note_map_writer.h"
#include "smf_model.h"
#include "warning_list.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace tonalis::conv {
namespace {

// Leaves the parse from any depth and is caught in run(). It is unrelated to CursorError, so a
// fail() inside a block that catches CursorError keeps its own code and text.
struct Fatal {
    Diagnostic d;
};

[[noreturn]] void fail(Code code, std::uint64_t place, std::string text) {
    throw Fatal{{code, Severity::Fatal, place, std::move(text)}};
}

// The mask keeps the text to four characters, so it fits the buffer whatever is passed.
std::string hexByte(unsigned b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", b & 0xFFu);
    return buf;
}

// A chunk identifier as text, with bytes outside printable ASCII in hex.
std::string chunkName(const std::uint8_t* id) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        if (id[i] >= 0x20 && id[i] < 0x7F) {
            s += static_cast<char>(id[i]);
        } else {
            // Drops the "0x" that hexByte() puts in front: byte 0x01 comes out as \x01.
            s += "\\x" + hexByte(id[i]).substr(2);
        }
    }
    return s;
}

std::string bytes(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

// `Handler`: SmfHandler for any handler, or a final one whose calls the compiler can inline.
template <class Handler> class Reader {
public:
    // Keeps a view of the file and a reference to the handler; both must outlive run().
    Reader(std::span<const std::uint8_t> file, Handler& out) : file_(file), out_(out) {}

    SmfReadStatus run() {
        SmfReadStatus r;
        try {
            ByteCursor all(file_.data(), file_.data() + file_.size());
            ByteCursor smf = unwrapRiff(all);
            readChunks(smf);
        } catch (const Fatal& f) {
            r.error = f.d;
        }
        // Taken after the catch, so warnings found before a fatal error are returned along with
        // it.
        r.warnings = warnings_.take();
        return r;
    }

private:
    // The length is tested before the compare, so a file or data chunk shorter than four bytes is
    // not read past its end. `at` has to be the cursor's own position.
    static bool startsWith(const ByteCursor& c, const std::uint8_t* at, const char* id) {
        return c.left() >= 4 && std::memcmp(at, id, 4) == 0;
    }

    // Works for a cursor split off another as well, because offsets count from the start of the
    // whole file and not of the chunk. Places in diagnostics rely on the same rule.
    const std::uint8_t* here(const ByteCursor& c) const { return file_.data() + c.offset(); }

    // A RIFF RMID file carries the MIDI file in its "data" chunk; anything else is read as is.
    ByteCursor unwrapRiff(ByteCursor all) {
        if (!startsWith(all, here(all), "RIFF")) {
            return all;
        }
        try {
            all.skip(8); // "RIFF" and the little-endian size, which is not relied on
            const std::uint8_t* form = all.take(4);
            if (std::memcmp(form, "RMID", 4) != 0) {
                fail(Code::NotMidi, 8, "RIFF file of type '" + chunkName(form) + "', not RMID");
            }
            // A chunk needs 8 bytes for its identifier and length. With fewer left the search
            // ends, and the failure after the try block reports that there is no data chunk.
            while (all.left() >= 8) {
                const std::uint64_t at = all.offset();
                const std::uint8_t* id = all.take(4);
                std::size_t length = all.u32le();
                if (length > all.left()) {
                    warnings_.add(Code::ChunkPastEnd, at,
                                  "RIFF chunk '" + chunkName(id) + "' length " +
                                      std::to_string(length) +
                                      " runs past the end of the file; read to the end");
                    length = all.left();
                }
                if (std::memcmp(id, "data", 4) == 0) {
                    // The returned cursor ends with the data chunk, so RIFF chunks behind it are
                    // not taken for MIDI chunks.
                    return all.split(length);
                }
                all.skip(length);
                // After a chunk of 5 bytes the next identifier is 6 bytes on. The end test lets a
                // file leave out the last padding byte.
                if (length % 2 == 1 && !all.atEnd()) {
                    all.skip(1); // RIFF chunks are padded to even lengths
                }
            }
        } catch (const CursorError&) {
            fail(Code::NotMidi, 0, "RIFF file cut short before its data chunk");
        }
        fail(Code::NotMidi, 0, "RIFF RMID file without a data chunk");
    }

    void readChunks(ByteCursor c) {
        // Not zero when the MIDI file sits inside a RIFF wrapper, so the places below are counted
        // from it: the length is at start + 4, the format at start + 8, the track count at start +
        // 10.
        const std::uint64_t start = c.offset();
        if (!startsWith(c, here(c), "MThd")) {
            fail(Code::NotMidi, start, "not a Standard MIDI File: no MThd header");
        }
        std::uint16_t format = 0;
        std::uint16_t declaredTracks = 0;
        std::uint16_t division = 0;
        try {
            c.skip(4);
            const std::uint32_t length = c.u32be();
            if (length < 6) {
                fail(Code::BadHeader, start + 4,
                     "header chunk length " + std::to_string(length) + " is shorter than 6");
            }
            // Unlike a track chunk, a header that claims more bytes than there are is not cut to
            // fit.
            if (length > c.left()) {
                fail(Code::BadHeader, start + 4,
                     "header chunk length " + std::to_string(length) +
                         " runs past the end of the file");
            }
            format = c.u16be();
            declaredTracks = c.u16be();
            division = c.u16be();
            if (length > 6) {
                warnings_.add(Code::LongHeader, start + 14,
                              "header chunk has " + bytes(length - 6) + " more than 6; skipped");
                // Steps over the extra bytes so that the next chunk is found: with a length of 8,
                // the two bytes at start + 14 are passed over.
                c.skip(length - 6);
            }
        } catch (const CursorError&) {
            fail(Code::BadHeader, start, "header chunk cut short by the end of the file");
        }
        if (format > 2) {
            fail(Code::UnknownFormat, start + 8,
                 "unknown MIDI file format " + std::to_string(format));
        }

        // The chunks first, so that the number of tracks is known before the first one.
        std::vector<ByteCursor> tracks;
        while (!c.atEnd()) {
            if (c.left() < 8) {
                warnings_.add(Code::StrayBytes, c.offset(),
                              bytes(c.left()) + " after the last chunk ignored");
                break;
            }
            const std::uint64_t at = c.offset();
            const std::uint8_t* id = c.take(4);
            std::size_t length = c.u32be();
            const bool isTrack = std::memcmp(id, "MTrk", 4) == 0;
            if (length > c.left()) {
                if (!isTrack) {
                    warnings_.add(Code::ChunkPastEnd, at,
                                  "chunk '" + chunkName(id) + "' length " + std::to_string(length) +
                                      " runs past the end of the file; skipped to the end");
                    // The chunk claims everything that is left, so no further chunk can follow.
                    break;
                }
                warnings_.add(Code::ChunkPastEnd, at,
                              "track chunk length " + std::to_string(length) +
                                  " runs past the end of the file; read to the end");
                // Cut to what is there, so the split below stays within the file. The track then
                // ends wherever the bytes do, and readTrack() settles whether that falls between
                // events or inside one.
                length = c.left();
            }
            if (isTrack) {
                tracks.push_back(c.split(length));
            } else {
                warnings_.add(Code::SkippedChunk, at,
                              "chunk '" + chunkName(id) + "' of " + bytes(length) + " skipped");
                c.skip(length);
            }
        }
        // A wrong count in the header is only warned about; the number of chunks found is what the
        // handler gets.
        if (tracks.size() != declaredTracks) {
            warnings_.add(Code::TrackCountMismatch, start + 10,
                          "the header names " + std::to_string(declaredTracks) +
                              " tracks, the file holds " + std::to_string(tracks.size()));
        }
        // The first call the handler receives. A fault in the wrapper, the header or the format
        // leaves it untouched; a fault from here on comes after it has had part of the file.
        out_.header(format, division, tracks.size());
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            readTrack(tracks[i], i + 1);
        }
        out_.finish(tracks.size());
    }

    // The handler gets a view into the file's own bytes, so a handler that wants them later has to
    // copy them.
    void payloadEvent(EventKind kind, std::uint8_t type, std::uint64_t time,
                      const std::uint8_t* data, std::uint32_t length) {
        Event e;
        e.time = time;
        e.kind = kind;
        e.status = type;
        e.dataLength = length;
        out_.event(e, {data, length});
    }

    std::uint8_t dataByte(ByteCursor& t) {
        // Noted before the read, which moves the cursor on, so that the error points at the
        // offending byte.
        const std::uint64_t at = t.offset();
        const std::uint8_t b = t.u8();
        if (b >= 0x80) {
            fail(Code::DataByteExpected, at,
                 "status byte " + hexByte(b) + " where a data byte belongs");
        }
        return b;
    }

    // Reads one track by three routes, tried in order: the handler's own channelRun(), a row of
    // events under running status, then a single event of any kind. They share time, running and
    // runningInterrupted, so a faster route has to leave these as the single-event route would.
    // The loop ends at End_track or at the end of the chunk, where an End_track is supplied.
    void readTrack(ByteCursor t, std::size_t number) {
        out_.startTrack();
        std::uint64_t time = 0;
        std::uint8_t running = 0;
        // Kept beside `running` instead of clearing it, so that a data byte after a meta or sysex
        // event can still be read under the old status, with a warning.
        bool runningInterrupted = false; // a meta or sysex event came after the last status
        while (!t.atEnd()) {
            // Decided at compile time: for a handler type without channelRun() this block drops
            // out.
            if constexpr (requires(ChannelRun & r) { out_.channelRun(r); }) {
                // A handler that takes the plain channel events as bytes: as many as it can.
                const std::uint8_t* const first = t.peek();
                // Status 0 means there is none to run on. After a meta or sysex event the old one
                // is held back, because carrying it on calls for the warning given further down.
                ChannelRun run{first, first + t.left(), time,
                               runningInterrupted ? std::uint8_t{0} : running};
                out_.channelRun(run);
                // A pointer that has not moved means the handler took nothing, and the event falls
                // through to the routes below. Without this test the loop could continue without
                // getting any further.
                if (run.at != first) {
                    t.skip(static_cast<std::size_t>(run.at - first));
                    time = run.time;
                    running = run.status;
                    runningInterrupted = false;
                    continue;
                }
            }
            // The commonest events first: each a one-byte step and the data bytes of a
            // channel event under running status, with no meta or sysex event since the
            // status. A row of them goes to the handler at once.
            if (running != 0 && !runningInterrupted) {
                const std::uint8_t* const first = t.peek();
                const std::uint8_t* const end = first + t.left();
                const std::uint8_t* p = first;
                if (channelDataBytes(running) == 2) {
                    // One test covers the top bits of all three bytes. 10 3C 40 gives 7C and is
                    // taken; 81 3C 40 gives FD and stops the row, since 81 begins a longer delta
                    // time.
                    while (end - p >= 3 && (p[0] | p[1] | p[2]) < 0x80) {
                        p += 3;
                    }
                } else {
                    while (end - p >= 3 && (p[0] | p[1]) < 0x80) {
                        p += 2;
                    }
                }
                if (p != first) {
                    const auto length = static_cast<std::size_t>(p - first);
                    // `first` still points at the start of the row, as the cursor is moved only
                    // afterwards. Nine bytes under a two-data-byte status make three events, and
                    // the time returned is that of the third.
                    time = out_.runningEvents(running, time, first,
                                              length / (channelDataBytes(running) == 2 ? 3 : 2));
                    t.skip(length);
                    continue;
                }
            }
            // A truncated event is reported here, at its delta time, however far into it the bytes
            // run out.
            const std::uint64_t eventStart = t.offset();
            try {
                // Deltas add up to the absolute time, those of meta, sysex and End_track events
                // included.
                time += t.vlq();
                const std::uint64_t statusAt = t.offset();
                std::uint8_t b = t.u8();
                if (b < 0x80) {
                    if (running == 0) {
                        fail(Code::NoRunningStatus, statusAt,
                             "data byte " + hexByte(b) + " with no status byte to run on");
                    }
                    if (runningInterrupted) {
                        warnings_.add(Code::RunningStatusAfterMeta, statusAt,
                                      "running status carried across a meta or sysex event");
                        // Cleared so that one interruption gives one warning, and the events after
                        // this one can go by the faster routes again.
                        runningInterrupted = false;
                    }
                    Event e;
                    e.time = time;
                    e.status = running;
                    e.data1 = b;
                    if (channelDataBytes(running) == 2) {
                        e.data2 = dataByte(t);
                    }
                    out_.event(e, {});
                } else if (b < 0xF0) {
                    running = b;
                    runningInterrupted = false;
                    Event e;
                    e.time = time;
                    e.status = b;
                    e.data1 = dataByte(t);
                    if (channelDataBytes(b) == 2) {
                        e.data2 = dataByte(t);
                    }
                    out_.event(e, {});
                } else if (b == 0xFF) {
                    const std::uint8_t type = t.u8();
                    const std::uint32_t length = t.vlq();
                    // The cursor covers this track alone, so a length too large for it ends as a
                    // truncated event and does not reach into the next chunk.
                    const std::uint8_t* data = t.take(length);
                    // Tested after the data has been taken, so that an End_track with a wrong
                    // length is stepped over whole and what remains is counted correctly.
                    if (type == 0x2F) {
                        if (length != 0) {
                            warnings_.add(Code::EndTrackWithData, eventStart,
                                          "End_track with " + bytes(length) + " of data; dropped");
                        }
                        if (!t.atEnd()) {
                            warnings_.add(Code::StrayBytes, t.offset(),
                                          bytes(t.left()) + " after End_track of track " +
                                              std::to_string(number) + " ignored");
                        }
                        Event e;
                        e.time = time;
                        e.kind = EventKind::EndTrack;
                        out_.event(e, {});
                        // Leaves before the code after the loop, which would add a second
                        // End_track.
                        return;
                    }
                    payloadEvent(EventKind::Meta, type, time, data, length);
                    // Before the first status there is nothing to interrupt, and a data byte still
                    // fails for want of a status.
                    runningInterrupted = running != 0;
                } else if (b == 0xF0 || b == 0xF7) {
                    const std::uint32_t length = t.vlq();
                    const std::uint8_t* data = t.take(length);
                    payloadEvent(b == 0xF0 ? EventKind::Sysex : EventKind::SysexPacket, 0, time,
                                 data, length);
                    runningInterrupted = running != 0;
                } else {
                    fail(Code::BadStatus, statusAt,
                         "status byte " + hexByte(b) + " is not allowed in a track");
                }
            } catch (const CursorError& e) {
                // The cursor reports both faults with one type; what is not an overlong quantity
                // is taken as the track ending too soon.
                if (e.kind == CursorError::Kind::VlqTooLong) {
                    fail(Code::VlqTooLong, e.offset,
                         "variable-length quantity longer than four bytes");
                }
                fail(Code::TruncatedEvent, eventStart,
                     "truncated event: track " + std::to_string(number) + " ends inside it");
            }
        }
        // Reached when the bytes end between two events, and also for an empty track chunk, which
        // gets its End_track at time 0.
        warnings_.add(Code::MissingEndTrack, t.offset(),
                      "track " + std::to_string(number) + " has no End_track; added at time " +
                          std::to_string(time));
        Event e;
        e.time = time;
        e.kind = EventKind::EndTrack;
        out_.event(e, {});
    }

    std::span<const std::uint8_t> file_;
    Handler& out_;
    WarningList warnings_;
};

} // namespace

SmfReadStatus readSmf(std::span<const std::uint8_t> file, SmfHandler& out) {
    return Reader<SmfHandler>(file, out).run();
}

// A separate instantiation, picked by overload when the caller's type is NoteMapWriter. The
// template is local to this source, so another concrete handler type needs an overload here too.
SmfReadStatus readSmf(std::span<const std::uint8_t> file, NoteMapWriter& out) {
    return Reader<NoteMapWriter>(file, out).run();
}

SmfReadResult readSmf(std::span<const std::uint8_t> file) {
    SmfBuilder builder;
    SmfReadStatus status = readSmf(file, builder);
    // After an error the Smf holds the events passed on before it, and its last track may lack an
    // EndTrack.
    return {std::move(builder.smf()), std::move(status.warnings), std::move(status.error)};
}

} // namespace tonalis::conv
