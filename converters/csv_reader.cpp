#include "csv_reader.h"

#include "csv_fields.h"
#include "csv_form.h"
#include "smf_model.h"
#include "smf_writer.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

namespace tonalis::conv {
namespace {

using namespace csv;

static_assert(std::endian::native == std::endian::little, "text is read a word at a time");

class Reader {
public:
    Reader(const CsvReadOptions& options, SmfHandler& out)
        : options_(options), out_(out),
          writer_(typeid(out) == typeid(SmfWriter) ? static_cast<SmfWriter*>(&out) : nullptr) {}

    // Reads the complete lines of [p, end) and returns where the rest begins. With `last`,
    // the rest is read as a line of its own: `end` is the end of the input.
    const char* feed(const char* p, const char* end, bool last) {
        if (atStart_ && (end - p >= 3 || last)) {
            atStart_ = false;
            if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) {
                p += 3; // a UTF-8 byte-order mark from an editor
            }
        }
        // The next LF and CR at or after p, each searched again only once passed, so that a
        // block is scanned once even when one of them never occurs.
        const char* lf = nullptr;
        const char* cr = nullptr;
        bool lfKnown = false;
        bool crKnown = false;
        while (p < end && !stop_) {
            if (state_ == State::InTrack) {
                const char* next = channelLine(p, end, last);
                if (next) {
                    p = next;
                    continue;
                }
            }
            if (!lfKnown || (lf && lf < p)) {
                lf = find(p, end, '\n');
                lfKnown = true;
            }
            if (!crKnown || (cr && cr < p)) {
                cr = find(p, end, '\r');
                crKnown = true;
            }
            const char* stop = lf ? lf : end;
            const char* next;
            if (cr && cr < stop) { // a CR ends the line, alone or before an LF
                if (cr + 1 == end && !last) {
                    return p; // its LF may begin the next block
                }
                stop = cr;
                next = (cr + 1 < end && cr[1] == '\n') ? cr + 2 : cr + 1;
            } else if (lf) {
                next = lf + 1;
            } else if (last) {
                next = end;
            } else {
                return p; // the line goes on in the next block
            }
            ++line_;
            readLine(p, stop);
            p = next;
        }
        return stop_ ? end : p;
    }

    bool stopped() const { return stop_; }

    CsvReadStatus finish() {
        if (!stop_) {
            finishInput();
        }
        if (suppressed_ > 0) {
            r_.diagnostics.push_back({Code::Count, Severity::Warning, line_,
                                      std::to_string(suppressed_) + " more problems not listed"});
        }
        if (!r_.fatal) {
            out_.finish(tracks_);
        }
        return std::move(r_);
    }

private:
    enum class State : std::uint8_t { BeforeHeader, BetweenTracks, InTrack, AfterEndOfFile };

    // The digits at the start of 8 bytes (the first in the lowest byte): their count (8
    // when all are digits) and value, without a branch per digit.
    static std::uint64_t eightDigits(const char* q, int& count) {
        std::uint64_t w;
        std::memcpy(&w, q, 8);
        const std::uint64_t t = w - 0x3030303030303030ull;
        // A byte below '0' borrows (its top bit is set); above '9' it carries past 0x7F.
        const std::uint64_t other = (t | (t + 0x7676767676767676ull)) & 0x8080808080808080ull;
        count = other == 0 ? 8 : std::countr_zero(other) / 8;
        if (count == 0) {
            return 0;
        }
        std::uint64_t v = t << (8 * (8 - count)); // leading zeros in the low bytes
        v = ((v & 0x0F0F0F0F0F0F0F0Full) * 2561) >> 8;
        v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
        return ((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
    }

    // 1 to maxDigits decimal digits, eight at a time, which is quicker for the long time
    // field: the position after them and the value, or nullptr.
    static const char* plainNumber(const char* q, const char* end, int maxDigits,
                                   std::uint64_t& v) {
        const char* digits = q;
        v = 0;
        int count = 8;
        while (count == 8 && end - q >= 8) {
            const std::uint64_t part = eightDigits(q, count);
            v = v * kPowersOfTen[count] + part;
            q += count;
        }
        if (count == 8) {
            while (q < end && static_cast<unsigned>(*q - '0') < 10) {
                v = v * 10 + static_cast<unsigned>(*q - '0');
                ++q;
            }
        }
        if (q == digits || q - digits > maxDigits) {
            return nullptr;
        }
        return q;
    }

    // 1 to maxDigits (at most 18) decimal digits read one at a time, which is quicker for
    // the short fields: the position after them and the value, or nullptr.
    static const char* shortNumber(const char* q, const char* end, int maxDigits,
                                   std::uint64_t& v) {
        const char* digits = q;
        std::uint64_t x = 0;
        while (q < end && static_cast<unsigned>(*q - '0') < 10) {
            x = x * 10 + static_cast<unsigned>(*q - '0');
            ++q;
            if (q - digits > maxDigits) {
                return nullptr;
            }
        }
        if (q == digits) {
            return nullptr;
        }
        v = x;
        return q;
    }

    // 1 to maxDigits (at most 18) decimal digits, as shortNumber(), with numbers of up to
    // three digits (channels, data bytes and most track numbers) read without a loop.
    static const char* smallNumber(const char* q, const char* end, int maxDigits,
                                   std::uint64_t& v) {
        if (!q) {
            return nullptr; // what came before did not fit
        }
        if (end - q >= 4) {
            const auto digit = [q](int i) {
                return static_cast<unsigned>(static_cast<unsigned char>(q[i])) - '0';
            };
            const unsigned a = digit(0);
            const unsigned b = digit(1);
            if (a > 9) {
                return nullptr;
            }
            if (b > 9) {
                v = a;
                return q + 1;
            }
            const unsigned c = digit(2);
            if (c > 9) {
                v = a * 10 + b;
                return q + 2;
            }
            if (digit(3) > 9 && maxDigits >= 3) {
                v = a * 100 + b * 10 + c;
                return q + 3;
            }
        }
        return shortNumber(q, end, maxDigits, v);
    }

    // q after a field: the start of the next field when ", " follows, else nullptr.
    static const char* separator(const char* q, const char* end) {
        if (!q || end - q < 2) {
            return nullptr;
        }
        std::uint16_t two;
        std::memcpy(&two, q, 2); // one comparison for both
        return two == (',' | (' ' << 8)) ? q + 2 : nullptr;
    }

    static constexpr std::uint64_t kPowersOfTen[9] = {1,      10,      100,      1000,     10000,
                                                      100000, 1000000, 10000000, 100000000};

    // True, with q moved past it, when the text `s` (an array of N - 1 characters) is at q:
    // compared with a copy of a constant size, which needs no call.
    template <std::size_t N> static bool skip(const char*& q, const char* end, const char (&s)[N]) {
        if (static_cast<std::size_t>(end - q) < N - 1 || std::memcmp(q, s, N - 1) != 0) {
            return false;
        }
        q += N - 1;
        return true;
    }

    // The channel event type name at q, exactly as the writer writes it and followed by
    // ", ": the record, with q moved past the separator.
    static std::optional<Record> channelRecord(const char*& q, const char* end) {
        if (skip(q, end, "Note_on_c, ")) {
            return Record::NoteOn;
        }
        if (skip(q, end, "Note_off_c, ")) {
            return Record::NoteOff;
        }
        if (skip(q, end, "Control_c, ")) {
            return Record::Control;
        }
        if (skip(q, end, "Pitch_bend_c, ")) {
            return Record::PitchBend;
        }
        if (skip(q, end, "Program_c, ")) {
            return Record::Program;
        }
        if (skip(q, end, "Poly_aftertouch_c, ")) {
            return Record::PolyAftertouch;
        }
        if (skip(q, end, "Channel_aftertouch_c, ")) {
            return Record::ChannelAftertouch;
        }
        return std::nullopt;
    }

    // A whole line at p that is a valid channel event of the open track exactly in the form
    // the writer writes (plain decimal numbers, ", " between fields, the type name in its own
    // letter case): passes it on and returns where the next line begins. Anything else
    // returns nullptr and is left to readLine(), which reads every form and reports every
    // fault.
    const char* channelLine(const char* p, const char* end, bool last) {
        std::uint64_t track = 0;
        std::uint64_t time = 0;
        const char* q = separator(smallNumber(p, end, 10, track), end);
        if (!q || track != static_cast<std::uint64_t>(openTrack_)) {
            return nullptr;
        }
        q = separator(plainNumber(q, end, 18, time), end);
        if (!q || time < lastTime_ || time - lastTime_ > kMaxVlq) {
            return nullptr;
        }
        const auto record = channelRecord(q, end);
        if (!record) {
            return nullptr;
        }
        const int values = (*record == Record::Program || *record == Record::ChannelAftertouch ||
                            *record == Record::PitchBend)
                               ? 2
                               : 3;
        std::uint64_t v[3] = {};
        q = smallNumber(separator(smallNumber(q, end, 5, v[0]), end), end, 5, v[1]);
        if (values == 3) {
            q = smallNumber(separator(q, end), end, 5, v[2]);
        }
        if (!q) {
            return nullptr;
        }
        const std::uint64_t top = *record == Record::PitchBend ? 16383 : 127;
        if (v[0] > 15 || v[1] > top || v[2] > 127) {
            return nullptr;
        }
        // The end of the line: LF, CR LF, CR, or the end of the input.
        const char* next;
        if (q == end) {
            if (!last) {
                return nullptr;
            }
            next = end;
        } else if (*q == '\n') {
            next = q + 1;
        } else if (*q == '\r') {
            if (q + 1 == end && !last) {
                return nullptr;
            }
            next = (q + 1 < end && q[1] == '\n') ? q + 2 : q + 1;
        } else {
            return nullptr;
        }
        ++line_;
        Event e;
        e.time = time;
        e.status = static_cast<std::uint8_t>(
            ((static_cast<int>(*record) - static_cast<int>(Record::NoteOff) + 8) << 4) | v[0]);
        if (*record == Record::PitchBend) {
            e.data1 = static_cast<std::uint8_t>(v[1] & 0x7F);
            e.data2 = static_cast<std::uint8_t>(v[1] >> 7);
        } else {
            e.data1 = static_cast<std::uint8_t>(v[1]);
            e.data2 = static_cast<std::uint8_t>(v[2]);
        }
        if (writer_) {
            writer_->channelEvent(e); // no virtual call for the commonest line
        } else {
            out_.event(e, {});
        }
        lastTime_ = time;
        return next;
    }

    void report(Severity s, Code code, std::string text) {
        if (r_.diagnostics.size() < kMaxDiagnostics || s == Severity::Fatal) {
            r_.diagnostics.push_back({code, s, line_, std::move(text)});
        } else {
            ++suppressed_;
        }
        if (s == Severity::Fatal) {
            r_.fatal = true;
            stop_ = true;
        }
    }

    void readLine(const char* b, const char* e) {
        while (b < e && isBlank(*b)) {
            ++b;
        }
        if (b == e || *b == '#' || *b == ';') {
            return;
        }
        if (state_ == State::AfterEndOfFile) {
            if (!warnedAfterEnd_) {
                warnedAfterEnd_ = true;
                report(Severity::Warning, Code::AfterEndOfFile,
                       "records after End_of_file ignored");
            }
            return;
        }
        payload_.clear();
        Fields f(b, e);
        try {
            const std::int64_t track = number(f, "track", 0, kMaxTrackNumber);
            const std::int64_t time = number(f, "time", 0, kMaxTime);
            const std::string_view name = f.next("record type");
            const auto record = findRecord(name);
            if (!record) {
                throw Fault{Code::UnknownRecord, "unknown record type '" + shown(name) + "'"};
            }
            if (state_ == State::BeforeHeader && *record != Record::Header) {
                throw Fault{Code::NoHeader,
                            std::string(recordName(*record)) + " before the Header"};
            }
            try {
                dispatch(f, track, static_cast<std::uint64_t>(time), *record);
            } catch (Fault& fault) {
                fault.text = std::string(recordName(*record)) + ": " + fault.text;
                throw;
            }
        } catch (const Fault& fault) {
            if (state_ == State::BeforeHeader) {
                report(Severity::Fatal, Code::NoHeader,
                       fault.text + "; a valid Header must come first");
                return;
            }
            ++r_.errors;
            if (options_.stopAtFirstError) {
                report(Severity::Fatal, fault.code, fault.text);
            } else {
                report(Severity::Error, fault.code, fault.text + "; record skipped");
            }
        }
    }

    void dispatch(Fields& f, std::int64_t track, std::uint64_t time, Record record) {
        switch (record) {
        case Record::Header:
            header(f, track);
            return;
        case Record::EndOfFile:
            f.finish();
            if (track != 0) {
                throw Fault{Code::OutsideTrack, "belongs to track 0"};
            }
            closeOpenTrack();
            state_ = State::AfterEndOfFile;
            return;
        case Record::StartTrack:
            f.finish();
            if (track == 0) {
                throw Fault{Code::OutsideTrack, "data tracks are numbered from 1"};
            }
            closeOpenTrack();
            if (tracks_ == 0xFFFF) {
                report(Severity::Fatal, Code::TooManyTracks,
                       "more than 65535 tracks; a MIDI file cannot hold them");
                return;
            }
            ++tracks_;
            out_.startTrack();
            state_ = State::InTrack;
            openTrack_ = track;
            lastTime_ = 0;
            return;
        default:
            break;
        }
        if (state_ != State::InTrack) {
            throw Fault{Code::OutsideTrack, "record outside Start_track ... End_track"};
        }
        if (track != openTrack_) {
            throw Fault{Code::OutsideTrack, "record of track " + std::to_string(track) +
                                                " inside track " + std::to_string(openTrack_)};
        }
        if (time < lastTime_) {
            throw Fault{Code::TimeBackwards, "time " + std::to_string(time) +
                                                 " is earlier than the record before it (" +
                                                 std::to_string(lastTime_) + ")"};
        }
        if (time - lastTime_ > kMaxVlq) {
            throw Fault{Code::DeltaTooLarge,
                        "time " + std::to_string(time) + " is more than 2^28 - 1 ticks after " +
                            "the record before it (" + std::to_string(lastTime_) + ")"};
        }
        Event e;
        e.time = time;
        event(f, record, e);
        f.finish();
        out_.event(e, payload_);
        lastTime_ = time;
        if (record == Record::EndTrack) {
            state_ = State::BetweenTracks;
        }
    }

    void header(Fields& f, std::int64_t track) {
        if (state_ != State::BeforeHeader) {
            throw Fault{Code::DuplicateHeader, "a second Header"};
        }
        const auto format = number(f, "format", 0, 2);
        const auto tracks = number(f, "track count", 0, 65535);
        const auto division = number(f, "division", 0, 65535);
        f.finish();
        if (track != 0) {
            throw Fault{Code::OutsideTrack, "belongs to track 0"};
        }
        format_ = format;
        declaredTracks_ = tracks;
        out_.header(static_cast<std::uint16_t>(format), static_cast<std::uint16_t>(division),
                    static_cast<std::size_t>(tracks));
        headerLine_ = line_;
        state_ = State::BetweenTracks;
    }

    // Fills `e` from the parameters of an event record.
    void event(Fields& f, Record record, Event& e) {
        const int r = static_cast<int>(record);
        if (record >= Record::NoteOff && record <= Record::PitchBend) {
            const auto channel = number(f, "channel", 0, 15);
            e.status = static_cast<std::uint8_t>(
                ((r - static_cast<int>(Record::NoteOff) + 8) << 4) | channel);
            switch (record) {
            case Record::Program:
                e.data1 = static_cast<std::uint8_t>(number(f, "program", 0, 127));
                break;
            case Record::ChannelAftertouch:
                e.data1 = static_cast<std::uint8_t>(number(f, "value", 0, 127));
                break;
            case Record::PitchBend: {
                const auto v = number(f, "value", 0, 16383);
                e.data1 = static_cast<std::uint8_t>(v & 0x7F);
                e.data2 = static_cast<std::uint8_t>(v >> 7);
                break;
            }
            case Record::Control:
                e.data1 = static_cast<std::uint8_t>(number(f, "controller", 0, 127));
                e.data2 = static_cast<std::uint8_t>(number(f, "value", 0, 127));
                break;
            default:
                e.data1 = static_cast<std::uint8_t>(number(f, "note", 0, 127));
                e.data2 = static_cast<std::uint8_t>(
                    number(f, record == Record::PolyAftertouch ? "value" : "velocity", 0, 127));
                break;
            }
            return;
        }
        if (record == Record::EndTrack) {
            e.kind = EventKind::EndTrack;
            return;
        }
        e.kind = EventKind::Meta;
        auto& out = payload_;
        switch (record) {
        case Record::SequenceNumber: {
            const auto n = number(f, "number", 0, 65535);
            e.status = 0x00;
            out.insert(out.end(),
                       {static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
            break;
        }
        case Record::ChannelPrefix:
        case Record::MidiPort:
            e.status = record == Record::ChannelPrefix ? 0x20 : 0x21;
            out.push_back(static_cast<std::uint8_t>(number(f, "number", 0, 255)));
            break;
        case Record::Tempo: {
            const auto t = number(f, "tempo", 1, 16777215);
            e.status = 0x51;
            out.insert(out.end(),
                       {static_cast<std::uint8_t>(t >> 16), static_cast<std::uint8_t>(t >> 8),
                        static_cast<std::uint8_t>(t)});
            break;
        }
        case Record::SmpteOffset:
            e.status = 0x54;
            for (const char* what : {"hour", "minute", "second", "frame", "fractional frame"}) {
                out.push_back(static_cast<std::uint8_t>(number(f, what, 0, 255)));
            }
            break;
        case Record::TimeSignature:
            e.status = 0x58;
            for (const char* what :
                 {"numerator", "denominator", "clocks per click", "32nds per quarter"}) {
                out.push_back(static_cast<std::uint8_t>(number(f, what, 0, 255)));
            }
            break;
        case Record::KeySignature: {
            const auto key = number(f, "key", -7, 7);
            e.status = 0x59;
            out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(key)));
            std::string_view mode;
            std::vector<std::uint8_t> quoted;
            if (f.nextIsQuoted()) {
                f.string(quoted, "mode");
                mode = {reinterpret_cast<const char*>(quoted.data()), quoted.size()};
            } else {
                mode = f.next("mode");
            }
            if (equalIgnoringCase(mode, "major")) {
                out.push_back(0);
            } else if (equalIgnoringCase(mode, "minor")) {
                out.push_back(1);
            } else {
                throw Fault{Code::OutOfRange,
                            "mode '" + shown(mode) + "' is neither \"major\" nor \"minor\""};
            }
            break;
        }
        case Record::SequencerSpecific:
            e.status = 0x7F;
            byteList(f);
            break;
        case Record::UnknownMeta: {
            const auto type = number(f, "meta type", 0, 255);
            if (type == 0x2F) {
                throw Fault{Code::OutOfRange, "meta type 47 is End_track"};
            }
            e.status = static_cast<std::uint8_t>(type);
            byteList(f);
            break;
        }
        case Record::SystemExclusive:
        case Record::SystemExclusivePacket:
            e.kind = record == Record::SystemExclusive ? EventKind::Sysex : EventKind::SysexPacket;
            byteList(f);
            break;
        default: // the text records
            e.status = static_cast<std::uint8_t>(r - static_cast<int>(Record::Text) + 1);
            f.string(out, "text");
            if (out.size() > kMaxVlq) {
                throw Fault{Code::OutOfRange, "text longer than 2^28 - 1 bytes"};
            }
            break;
        }
        e.dataLength = static_cast<std::uint32_t>(out.size());
    }

    // "length, byte, byte, ..." appended to the payload.
    void byteList(Fields& f) {
        const auto length = number(f, "length", 0, kMaxVlq);
        if (!f.quickBytes(payload_)) {
            while (f.more()) {
                payload_.push_back(static_cast<std::uint8_t>(number(f, "byte", 0, 255)));
            }
        }
        const std::size_t count = payload_.size();
        if (count != static_cast<std::size_t>(length)) {
            throw Fault{Code::LengthMismatch, "length " + std::to_string(length) +
                                                  " does not match the " + std::to_string(count) +
                                                  " bytes that follow"};
        }
    }

    void closeOpenTrack() {
        if (state_ != State::InTrack) {
            return;
        }
        report(Severity::Warning, Code::MissingEndTrack,
               "track " + std::to_string(openTrack_) + " has no End_track; closed at time " +
                   std::to_string(lastTime_));
        Event e;
        e.time = lastTime_;
        e.kind = EventKind::EndTrack;
        out_.event(e, {});
        state_ = State::BetweenTracks;
    }

    void finishInput() {
        if (state_ == State::BeforeHeader) {
            line_ = std::max<std::uint64_t>(line_, 1);
            report(Severity::Fatal, Code::NoHeader, "no Header record");
            return;
        }
        closeOpenTrack();
        const std::uint64_t line = line_;
        line_ = headerLine_;
        if (declaredTracks_ != static_cast<std::int64_t>(tracks_)) {
            report(Severity::Warning, Code::TrackCountMismatch,
                   "the Header names " + std::to_string(declaredTracks_) +
                       " tracks, the file holds " + std::to_string(tracks_));
        }
        if (format_ == 0 && tracks_ != 1) {
            report(Severity::Warning, Code::FormatMismatch,
                   "format 0 with " + std::to_string(tracks_) + " tracks; written as given");
        }
        line_ = line;
    }

    CsvReadOptions options_;
    SmfHandler& out_;
    SmfWriter* writer_; // out_, when it is exactly an SmfWriter (none that overrides it)
    CsvReadStatus r_;
    std::vector<std::uint8_t> payload_; // of the record being read
    std::size_t tracks_ = 0;
    std::int64_t format_ = 0;
    bool atStart_ = true;
    State state_ = State::BeforeHeader;
    std::uint64_t line_ = 0;
    std::uint64_t headerLine_ = 0;
    std::int64_t declaredTracks_ = 0;
    std::int64_t openTrack_ = 0;
    std::uint64_t lastTime_ = 0;
    std::size_t suppressed_ = 0;
    bool warnedAfterEnd_ = false;
    bool stop_ = false;
};

} // namespace

CsvReadStatus readCsv(std::string_view text, const CsvReadOptions& options, SmfHandler& out) {
    Reader reader(options, out);
    reader.feed(text.data(), text.data() + text.size(), true);
    return reader.finish();
}

CsvReadStatus readCsv(std::FILE* in, const CsvReadOptions& options, SmfHandler& out,
                      std::size_t blockSize) {
    Reader reader(options, out);
    // One buffer, reused: a block is read behind the unfinished line of the one before.
    // Not zero-filled: only the part that is read into is ever touched (plain new[]:
    // make_unique_for_overwrite is missing from older macOS SDKs). It starts small, so that a
    // small file touches little fresh memory, and doubles up to blockSize once sixteen times
    // its size has been read (a fresh page costs more than a few more reads).
    const std::size_t limit = std::max<std::size_t>(blockSize, 1);
    std::size_t size = std::min<std::size_t>(limit, std::size_t{1} << 14);
    std::unique_ptr<char[]> buffer(new char[size]);
    std::size_t have = 0;
    std::uint64_t total = 0;
    std::string readError;
    for (;;) {
        // A line longer than the buffer, or a file long enough for a bigger one.
        if (have == size || (size < limit && total >= 16 * size)) {
            std::unique_ptr<char[]> bigger(new char[size * 2]);
            std::memcpy(bigger.get(), buffer.get(), have);
            buffer = std::move(bigger);
            size *= 2;
        }
        const std::size_t got = std::fread(buffer.get() + have, 1, size - have, in);
        have += got;
        total += got;
        const bool last = got == 0;
        if (last && std::ferror(in)) {
            readError = std::strerror(errno);
        }
        const char* begin = buffer.get();
        const char* rest = reader.feed(begin, begin + have, last);
        if (last || reader.stopped()) {
            break;
        }
        have -= static_cast<std::size_t>(rest - begin);
        std::memmove(buffer.get(), rest, have);
    }
    CsvReadStatus status = reader.finish();
    status.readError = readError;
    return status;
}

CsvReadResult readCsv(std::string_view text, const CsvReadOptions& options) {
    SmfBuilder builder;
    CsvReadStatus status = readCsv(text, options, builder);
    return {std::move(builder.smf()), std::move(status.diagnostics), status.errors, status.fatal};
}

} // namespace tonalis::conv
