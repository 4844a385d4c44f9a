#include "csv_writer.h"

#include "csv_form.h"

#include <charconv>

namespace tonalis::conv {
namespace {

class Line {
public:
    explicit Line(std::string& out) : out_(out) {}

    void number(std::int64_t v) {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        out_.append(buf, r.ptr);
    }
    void field(std::int64_t v) {
        out_ += ", ";
        number(v);
    }
    void name(Record r) { out_ += recordName(r); }
    void bytes(std::span<const std::uint8_t> data) {
        field(static_cast<std::int64_t>(data.size()));
        for (std::uint8_t b : data) {
            field(b);
        }
    }
    void end() { out_ += '\n'; }

private:
    std::string& out_;
};

std::uint32_t bigEndian(std::span<const std::uint8_t> d) {
    std::uint32_t v = 0;
    for (std::uint8_t b : d) {
        v = (v << 8) | b;
    }
    return v;
}

// Writes the record of a meta event after "N, T, ".
void writeMeta(Line& line, std::string& out, std::uint8_t type, std::span<const std::uint8_t> d) {
    const std::size_t n = d.size();
    if (type >= 0x01 && type <= 0x07) {
        line.name(static_cast<Record>(static_cast<int>(Record::Text) + type - 1));
        out += ", ";
        appendQuoted(out, d);
        return;
    }
    if (type == 0x00 && n == 2) {
        line.name(Record::SequenceNumber);
        line.field(bigEndian(d));
        return;
    }
    if ((type == 0x20 || type == 0x21) && n == 1) {
        line.name(type == 0x20 ? Record::ChannelPrefix : Record::MidiPort);
        line.field(d[0]);
        return;
    }
    if (type == 0x51 && n == 3 && bigEndian(d) != 0) {
        line.name(Record::Tempo);
        line.field(bigEndian(d));
        return;
    }
    if ((type == 0x54 && n == 5) || (type == 0x58 && n == 4)) {
        line.name(type == 0x54 ? Record::SmpteOffset : Record::TimeSignature);
        for (std::uint8_t b : d) {
            line.field(b);
        }
        return;
    }
    if (type == 0x59 && n == 2) {
        const int key = static_cast<std::int8_t>(d[0]);
        if (key >= -7 && key <= 7 && d[1] <= 1) {
            line.name(Record::KeySignature);
            line.field(key);
            out += d[1] == 0 ? ", \"major\"" : ", \"minor\"";
            return;
        }
    }
    if (type == 0x7F) {
        line.name(Record::SequencerSpecific);
        line.bytes(d);
        return;
    }
    line.name(Record::UnknownMeta);
    line.field(type);
    line.bytes(d);
}

} // namespace

void appendQuoted(std::string& out, std::span<const std::uint8_t> bytes) {
    out += '"';
    for (std::uint8_t b : bytes) {
        if (b == '"') {
            out += "\"\"";
        } else if (b == '\\') {
            out += "\\\\";
        } else if (b < 0x20 || b >= 0x7F) {
            const char esc[4] = {'\\', static_cast<char>('0' + (b >> 6)),
                                 static_cast<char>('0' + ((b >> 3) & 7)),
                                 static_cast<char>('0' + (b & 7))};
            out.append(esc, 4);
        } else {
            out += static_cast<char>(b);
        }
    }
    out += '"';
}

std::string writeCsv(const Smf& smf) {
    std::size_t events = 0;
    for (const Track& t : smf.tracks) {
        events += t.events.size() + 1;
    }
    std::string out;
    out.reserve(64 + events * 32 + smf.payload.size() * 3);
    Line line(out);

    out += "0, 0, ";
    line.name(Record::Header);
    line.field(smf.format);
    line.field(static_cast<std::int64_t>(smf.tracks.size()));
    line.field(smf.division);
    line.end();

    for (std::size_t i = 0; i < smf.tracks.size(); ++i) {
        const std::string prefix = std::to_string(i + 1) + ", ";
        out += prefix;
        out += "0, ";
        line.name(Record::StartTrack);
        line.end();
        for (const Event& e : smf.tracks[i].events) {
            out += prefix;
            line.number(static_cast<std::int64_t>(e.time));
            out += ", ";
            switch (e.kind) {
            case EventKind::Channel: {
                const int high = e.status >> 4;
                line.name(static_cast<Record>(static_cast<int>(Record::NoteOff) + high - 8));
                line.field(e.status & 0x0F);
                if (high == 0xE) {
                    line.field(e.data1 | (e.data2 << 7));
                } else {
                    line.field(e.data1);
                    if (channelDataBytes(e.status) == 2) {
                        line.field(e.data2);
                    }
                }
                break;
            }
            case EventKind::Meta:
                writeMeta(line, out, e.status, smf.bytesOf(e));
                break;
            case EventKind::Sysex:
            case EventKind::SysexPacket:
                line.name(e.kind == EventKind::Sysex ? Record::SystemExclusive
                                                     : Record::SystemExclusivePacket);
                line.bytes(smf.bytesOf(e));
                break;
            case EventKind::EndTrack:
                line.name(Record::EndTrack);
                break;
            }
            line.end();
        }
    }
    out += "0, 0, ";
    line.name(Record::EndOfFile);
    line.end();
    return out;
}

} // namespace tonalis::conv
