#include "csv_writer.h"

#include "csv_form.h"
#include "smf_model.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace tonalis::conv {
namespace {

static_assert(std::endian::native == std::endian::little, "digits are packed into words");

// The longest line of a channel event, and what a payload byte can take at most (", 255").
constexpr std::size_t kLineRoom = 128;
constexpr std::size_t kRoomPerByte = 5;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233"
    "34353637383940414243444546474849505152535455565758596061626364656667"
    "68697071727374757677787980818283848586878889909192939495969798"
    "99";

constexpr std::uint64_t kPowersOfTen[20] = {1ull,
                                            10ull,
                                            100ull,
                                            1000ull,
                                            10000ull,
                                            100000ull,
                                            1000000ull,
                                            10000000ull,
                                            100000000ull,
                                            1000000000ull,
                                            10000000000ull,
                                            100000000000ull,
                                            1000000000000ull,
                                            10000000000000ull,
                                            100000000000000ull,
                                            1000000000000000ull,
                                            10000000000000000ull,
                                            100000000000000000ull,
                                            1000000000000000000ull,
                                            10000000000000000000ull};

// The number of decimal digits of v, without a loop.
int digitCount(std::uint64_t v) {
    const int guess = (std::bit_width(v | 1) * 1233) >> 12; // about log10
    return guess + (v >= kPowersOfTen[guess] ? 1 : 0);
}

// The eight decimal digits of v < 10^8, with leading zeros, as the bytes of a word: the
// first digit in the lowest byte, each digit's value 0-9 (not yet a character). Every lane
// of a word is split at once with multiplications in place of divisions.
[[gnu::always_inline]] inline std::uint64_t eightDigits(std::uint32_t v) {
    // Two 4-digit halves in 32-bit lanes, the first half low.
    const std::uint64_t halves = (v / 10000) | (static_cast<std::uint64_t>(v % 10000) << 32);
    // Each half split into hundreds in 16-bit lanes: x / 100 is (x * 10486) >> 20 for
    // x < 10000.
    const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007Full;
    const std::uint64_t pairs = hundreds | ((halves - hundreds * 100) << 16);
    // Each pair split into digits in 8-bit lanes: x / 10 is (x * 103) >> 10 for x < 100.
    const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Full;
    return tens | ((pairs - tens * 10) << 8);
}

// Writes 10 <= v < 10^8 in decimal; stores 8 bytes at p whatever the number of digits.
[[gnu::always_inline]] inline char* putUpToEight(char* p, std::uint32_t v) {
    const std::uint64_t digits = eightDigits(v);
    // The leading zeros are the lowest bytes that are zero; v >= 10 leaves at most six.
    const int zeros = std::countr_zero(digits) / 8;
    const std::uint64_t text = (digits + 0x3030303030303030ull) >> (8 * zeros);
    std::memcpy(p, &text, 8);
    return p + (8 - zeros);
}

// Writes v in decimal, straight into place. Below 10^16 it stores 16 bytes at p whatever the
// number of digits (the line has room).
[[gnu::always_inline]] inline char* putUnsigned(char* p, std::uint64_t v) {
    if (v < 10) {
        *p = static_cast<char>('0' + v);
        return p + 1;
    }
    if (v < 100000000) {
        return putUpToEight(p, static_cast<std::uint32_t>(v));
    }
    if (v < 10000000000000000) {
        // The high digits as above, then the low eight with their zeros.
        const auto high = static_cast<std::uint32_t>(v / 100000000);
        const auto low = static_cast<std::uint32_t>(v % 100000000);
        if (high < 10) {
            *p++ = static_cast<char>('0' + high);
        } else {
            p = putUpToEight(p, high);
        }
        const std::uint64_t text = eightDigits(low) + 0x3030303030303030ull;
        std::memcpy(p, &text, 8);
        return p + 8;
    }
    char* end = p + digitCount(v);
    char* q = end;
    while (v >= 100) {
        q -= 2;
        std::memcpy(q, kDigitPairs + 2 * (v % 100), 2);
        v /= 100;
    }
    if (v >= 10) {
        std::memcpy(q - 2, kDigitPairs + 2 * v, 2);
    } else {
        q[-1] = static_cast<char>('0' + v);
    }
    return end;
}

char* putText(char* p, std::string_view s) {
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
}

char* putField(char* p, std::uint64_t v) {
    *p++ = ',';
    *p++ = ' ';
    return putUnsigned(p, v);
}

char* putName(char* p, Record r) {
    *p++ = ',';
    *p++ = ' ';
    return putText(p, recordName(r));
}

char* putBytes(char* p, std::span<const std::uint8_t> d) {
    p = putField(p, d.size());
    for (std::uint8_t b : d) {
        p = putField(p, b);
    }
    return p;
}

// The form's escapes: "" for a quote, \\ for a backslash, \ooo for controls and high bytes.
char* putQuoted(char* p, std::span<const std::uint8_t> bytes) {
    *p++ = '"';
    for (std::uint8_t b : bytes) {
        if (b == '"') {
            *p++ = '"';
            *p++ = '"';
        } else if (b == '\\') {
            *p++ = '\\';
            *p++ = '\\';
        } else if (b < 0x20 || b >= 0x7F) {
            *p++ = '\\';
            *p++ = static_cast<char>('0' + (b >> 6));
            *p++ = static_cast<char>('0' + ((b >> 3) & 7));
            *p++ = static_cast<char>('0' + (b & 7));
        } else {
            *p++ = static_cast<char>(b);
        }
    }
    *p++ = '"';
    return p;
}

std::uint32_t bigEndian(std::span<const std::uint8_t> d) {
    std::uint32_t v = 0;
    for (std::uint8_t b : d) {
        v = (v << 8) | b;
    }
    return v;
}

// Texts of a fixed slot size, copied whole (the line has room) and then advanced by their
// length: a copy of a constant size takes no call and no loop.
template <std::size_t Slot> struct Piece {
    std::array<char, Slot> text{};
    std::uint8_t length = 0;

    constexpr void add(std::string_view s) {
        for (const char c : s) {
            text[length++] = c;
        }
    }
    constexpr void addNumber(int v) {
        if (v >= 100) {
            text[length++] = static_cast<char>('0' + v / 100);
        }
        if (v >= 10) {
            text[length++] = static_cast<char>('0' + v / 10 % 10);
        }
        text[length++] = static_cast<char>('0' + v % 10);
    }
    char* put(char* p) const {
        std::memcpy(p, text.data(), Slot);
        return p + length;
    }
};

// ", Note_on_c, 9" and the like for every channel status (the index less 0x80), and ", 0"
// to ", 127"; made by the compiler.
struct ChannelPieces {
    std::array<Piece<32>, 0x80> status; // 0x70 and above: none
    std::array<Piece<8>, 128> value;
};

constexpr ChannelPieces makeChannelPieces() {
    constexpr std::string_view kChannelNames[7] = {
        "Note_off_c",           "Note_on_c",   "Poly_aftertouch_c", "Control_c", "Program_c",
        "Channel_aftertouch_c", "Pitch_bend_c"};
    ChannelPieces t;
    for (int s = 0; s < 0x70; ++s) {
        Piece<32>& piece = t.status[static_cast<std::size_t>(s)];
        piece.add(", ");
        piece.add(kChannelNames[s >> 4]);
        piece.add(", ");
        piece.addNumber(s & 0xF);
    }
    for (int v = 0; v < 128; ++v) {
        t.value[static_cast<std::size_t>(v)].add(", ");
        t.value[static_cast<std::size_t>(v)].addNumber(v);
    }
    return t;
}

constexpr ChannelPieces kChannelPieces = makeChannelPieces();

} // namespace

void appendQuoted(std::string& out, std::span<const std::uint8_t> bytes) {
    const std::size_t at = out.size();
    out.resize(at + 2 + 4 * bytes.size());
    char* end = putQuoted(out.data() + at, bytes);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

[[gnu::always_inline]] inline char* CsvWriter::linePrefix(char* p, std::uint64_t time) const {
    static_assert(sizeof prefix_ >= 16);
    std::memcpy(p, prefix_, 16); // the line has room; only prefixLength_ bytes count
    return putUnsigned(p + prefixLength_, time);
}

void CsvWriter::header(std::uint16_t format, std::uint16_t division, std::size_t tracks) {
    char* p = out_.room(kLineRoom);
    p = putText(p, "0, 0");
    p = putName(p, Record::Header);
    p = putField(p, format);
    p = putField(p, tracks);
    p = putField(p, division);
    *p++ = '\n';
    out_.advance(p);
}

void CsvWriter::startTrack() {
    ++track_;
    char* end = putText(putUnsigned(prefix_, track_), ", ");
    prefixLength_ = static_cast<std::size_t>(end - prefix_);
    char* p = out_.room(kLineRoom);
    p = linePrefix(p, 0);
    p = putName(p, Record::StartTrack);
    *p++ = '\n';
    out_.advance(p);
}

void CsvWriter::event(const Event& e, std::span<const std::uint8_t> payload) {
    if (e.kind == EventKind::Channel) { // the commonest, first and whole
        const ChannelPieces& pieces = kChannelPieces;
        char* p = out_.room(kLineRoom);
        p = linePrefix(p, e.time);
        p = pieces.status[static_cast<std::size_t>(e.status - 0x80) & 0x7F].put(p);
        if ((e.status >> 4) == 0xE) {
            p = putField(p, e.data1 | (e.data2 << 7));
        } else {
            p = pieces.value[e.data1 & 0x7F].put(p);
            if (channelDataBytes(e.status) == 2) {
                p = pieces.value[e.data2 & 0x7F].put(p);
            }
        }
        *p++ = '\n';
        out_.advance(p);
        return;
    }
    if (e.kind == EventKind::Meta) {
        meta(e.status, e.time, payload);
        return;
    }
    char* p = out_.room(kLineRoom + kRoomPerByte * payload.size());
    p = linePrefix(p, e.time);
    switch (e.kind) {
    case EventKind::Sysex:
    case EventKind::SysexPacket:
        p = putName(p, e.kind == EventKind::Sysex ? Record::SystemExclusive
                                                  : Record::SystemExclusivePacket);
        p = putBytes(p, payload);
        break;
    case EventKind::EndTrack:
        p = putName(p, Record::EndTrack);
        break;
    case EventKind::Channel:
    case EventKind::Meta:
        break;
    }
    *p++ = '\n';
    out_.advance(p);
}

namespace {

// How the data bytes of a channel event are written.
enum class DataForm : std::uint8_t { Two, One, Bend };

// A time that grows by steps below 128, written as text: the digits before the last two
// stay written and are written anew only when they change, which a step of a few ticks
// seldom does. Only for times that cannot pass 2^64 - 1 on the way.
class RunningTime {
public:
    explicit RunningTime(std::uint64_t time)
        : high_(time / 100), low_(static_cast<unsigned>(time % 100)) {
        writeHigh();
    }
    // Moves on by `step` and writes the time at p; stores up to 26 bytes.
    [[gnu::always_inline]] char* put(char* p, unsigned step) {
        low_ += step;
        if (low_ >= 100) {
            const unsigned carry = low_ / 100;
            high_ += carry;
            low_ -= 100 * carry;
            writeHigh();
        }
        if (high_ == 0 && low_ < 10) {
            *p = static_cast<char>('0' + low_);
            return p + 1;
        }
        std::memcpy(p, text_, 24);
        p += length_;
        std::memcpy(p, kDigitPairs + 2 * low_, 2);
        return p + 2;
    }
    std::uint64_t time() const { return high_ * 100 + low_; }

private:
    void writeHigh() {
        length_ = high_ == 0 ? 0 : static_cast<std::size_t>(putUnsigned(text_, high_) - text_);
    }

    std::uint64_t high_;
    unsigned low_;
    std::size_t length_ = 0;
    char text_[40] = {};
};

// Writes `count` lines of running-status events, with room for each; returns the end.
template <DataForm Form, class Time>
[[gnu::always_inline]] inline char*
putRunningEvents(char* p, const char (&prefix)[16], std::size_t prefixLength,
                 const Piece<32>& status, Time& time, const std::uint8_t*& bytes,
                 std::size_t count) {
    const ChannelPieces& pieces = kChannelPieces;
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(p, prefix, 16);
        if constexpr (std::is_same_v<Time, RunningTime>) {
            p = time.put(p + prefixLength, bytes[0]);
        } else {
            time += bytes[0];
            p = putUnsigned(p + prefixLength, time);
        }
        p = status.put(p);
        if constexpr (Form == DataForm::Bend) {
            p = putField(p, bytes[1] | (bytes[2] << 7));
        } else {
            p = pieces.value[bytes[1]].put(p);
            if constexpr (Form == DataForm::Two) {
                p = pieces.value[bytes[2]].put(p);
            }
        }
        *p++ = '\n';
        bytes += Form == DataForm::One ? 2 : 3;
    }
    return p;
}

// Lines asked room for at once.
constexpr std::size_t kLinesAtOnce = 32;

} // namespace

std::uint64_t CsvWriter::runningEvents(std::uint8_t status, std::uint64_t time,
                                       const std::uint8_t* bytes, std::size_t count) {
    // Held here, where writes through the line pointer cannot change them.
    char prefix[16];
    std::memcpy(prefix, prefix_, sizeof prefix);
    const std::size_t prefixLength = prefixLength_;
    const Piece<32> piece = kChannelPieces.status[static_cast<std::size_t>(status - 0x80) & 0x7F];
    const int high = status >> 4;
    const auto putAll = [&](auto& runningTime) {
        while (count > 0) {
            const std::size_t n = std::min(count, kLinesAtOnce);
            char* p = out_.room(n * kLineRoom);
            if (high == 0xE) {
                p = putRunningEvents<DataForm::Bend>(p, prefix, prefixLength, piece, runningTime,
                                                     bytes, n);
            } else if (high == 0xC || high == 0xD) {
                p = putRunningEvents<DataForm::One>(p, prefix, prefixLength, piece, runningTime,
                                                    bytes, n);
            } else {
                p = putRunningEvents<DataForm::Two>(p, prefix, prefixLength, piece, runningTime,
                                                    bytes, n);
            }
            out_.advance(p);
            count -= n;
        }
    };
    if (time > UINT64_MAX - 127 * static_cast<std::uint64_t>(count)) {
        putAll(time);
        return time;
    }
    RunningTime runningTime(time);
    putAll(runningTime);
    return runningTime.time();
}

void CsvWriter::meta(std::uint8_t type, std::uint64_t time, std::span<const std::uint8_t> d) {
    char* p = out_.room(kLineRoom + kRoomPerByte * d.size());
    p = linePrefix(p, time);
    const std::size_t n = d.size();
    if (type >= 0x01 && type <= 0x07) {
        p = putName(p, static_cast<Record>(static_cast<int>(Record::Text) + type - 1));
        *p++ = ',';
        *p++ = ' ';
        p = putQuoted(p, d);
    } else if (type == 0x00 && n == 2) {
        p = putName(p, Record::SequenceNumber);
        p = putField(p, bigEndian(d));
    } else if ((type == 0x20 || type == 0x21) && n == 1) {
        p = putName(p, type == 0x20 ? Record::ChannelPrefix : Record::MidiPort);
        p = putField(p, d[0]);
    } else if (type == 0x51 && n == 3 && bigEndian(d) != 0) {
        p = putName(p, Record::Tempo);
        p = putField(p, bigEndian(d));
    } else if ((type == 0x54 && n == 5) || (type == 0x58 && n == 4)) {
        p = putName(p, type == 0x54 ? Record::SmpteOffset : Record::TimeSignature);
        for (std::uint8_t b : d) {
            p = putField(p, b);
        }
    } else if (type == 0x59 && n == 2 && static_cast<std::int8_t>(d[0]) >= -7 &&
               static_cast<std::int8_t>(d[0]) <= 7 && d[1] <= 1) {
        const int key = static_cast<std::int8_t>(d[0]);
        p = putName(p, Record::KeySignature);
        *p++ = ',';
        *p++ = ' ';
        if (key < 0) {
            *p++ = '-';
        }
        p = putUnsigned(p, static_cast<std::uint64_t>(key < 0 ? -key : key));
        p = putText(p, d[1] == 0 ? ", \"major\"" : ", \"minor\"");
    } else if (type == 0x7F) {
        p = putName(p, Record::SequencerSpecific);
        p = putBytes(p, d);
    } else {
        p = putName(p, Record::UnknownMeta);
        p = putField(p, type);
        p = putBytes(p, d);
    }
    *p++ = '\n';
    out_.advance(p);
}

void CsvWriter::finish(std::size_t) {
    char* p = out_.room(kLineRoom);
    p = putText(p, "0, 0");
    p = putName(p, Record::EndOfFile);
    *p++ = '\n';
    out_.advance(p);
}

std::string writeCsv(const Smf& smf) {
    Output out;
    CsvWriter writer(out);
    replay(smf, writer);
    return std::string(out.memory());
}

} // namespace tonalis::conv
