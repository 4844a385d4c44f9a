#pragma once
// An ordered list of text lines, indexed from 0, that loads and saves text files.
//
// Loading takes the encoding from a byte-order mark and reads the 8-bit code page when there
// is none; CR LF, LF and a lone CR each end a line, and a break at the very end adds no empty
// line. Saving writes CR LF between lines and after the last one, except that a buffer loaded
// from a file whose last line had no break keeps it that way; it writes the encoding of the
// last file loaded (its mark included), or the 8-bit code page for a buffer never loaded.
//
// The lines live in one block of text with an offset and a length per line, so a large file
// costs little more than its text: a line edited in place keeps its bytes in the block, and a
// line that no longer fits there moves to a second block of added text.

#include "encoding.h"
#include "files.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tonalis {

class LineBuffer {
public:
    void clear();
    void add(std::string_view line);
    void insert(std::size_t index, std::string_view line);
    void remove(std::size_t index);
    // A copy of a line; throws std::out_of_range.
    std::string get(std::size_t index) const { return std::string(view(index)); }
    // A line's text, valid until the buffer next changes; throws std::out_of_range.
    std::string_view view(std::size_t index) const;
    void put(std::size_t index, std::string_view line);
    std::size_t count() const { return spans_.size(); }
    // Copies of all lines, made on the first call after a change and kept until the next one.
    const std::vector<std::string>& lines() const;

    // Replaces `length` bytes at byte `pos` of a line by `with`.
    void replaceBytes(std::size_t index, std::size_t pos, std::size_t length,
                      std::string_view with);
    // Removes every line whose mark is set, keeping the order of the others.
    void removeMarked(const std::vector<bool>& marks);

    // All lines joined by CR LF, with a break after the last one.
    std::string text() const;
    // Replaces the content with the lines of a text (same line-break rules as loading).
    void setText(std::string_view utf8);

    // Replaces the content; throws FileError when the file cannot be read.
    void load(const std::string& path);
    // Replaces the file; throws FileError when it cannot be written.
    void save(const std::string& path, FileReplacement how = FileReplacement::InOneStep) const;
    // The bytes that save() would write.
    std::string encoded() const;

    Encoding encoding() const { return encoding_; }
    bool hasMark() const { return mark_; }

private:
    // Where a line's bytes are, in eight bytes: in added_ (top bit) or in block_; whether one
    // byte after them may be written too (the break that followed a loaded line); the offset
    // (38 bits) and the length (24 bits). A longer line lives in added_ behind eight bytes that
    // hold its length.
    class Span {
    public:
        static constexpr std::uint64_t kLong = (std::uint64_t{1} << 24) - 1;
        static constexpr std::uint64_t kMaxStart = (std::uint64_t{1} << 38) - 1;
        Span() = default;
        Span(bool added, std::uint64_t start, std::uint64_t length, bool spare)
            : bits_((std::uint64_t{added} << 63) | (std::uint64_t{spare} << 62) | (start << 24) |
                    std::min(length, kLong)) {}
        bool added() const { return bits_ >> 63; }
        bool spare() const { return (bits_ >> 62) & 1; }
        std::uint64_t start() const { return (bits_ >> 24) & kMaxStart; }
        bool isLong() const { return (bits_ & kLong) == kLong; }
        std::uint64_t shortLength() const { return bits_ & kLong; }

    private:
        std::uint64_t bits_ = 0;
    };

    const char* data(const Span& s) const {
        return (s.added() ? added_.data() : block_.data()) + s.start();
    }
    char* data(const Span& s) { return (s.added() ? added_.data() : block_.data()) + s.start(); }
    std::size_t length(const Span& s) const;
    // True when a line of `length` bytes may be written at the place of `s`.
    static bool fitsInPlace(const Span& s, std::size_t length) {
        return !s.isLong() && length < Span::kLong && length <= s.shortLength() + s.spare();
    }
    Span append(std::string_view line);
    void changed() {
        if (copiesValid_) {
            copies_.clear();
            copiesValid_ = false;
        }
    }
    void takeText(std::string&& text, bool* lastLineOpen);
    // Hands the bytes of save() to `sink` in pieces of whole lines.
    template <class Sink> void encodeInto(Sink&& sink) const;

    std::string block_;
    std::string added_;
    std::vector<Span> spans_;
    mutable std::vector<std::string> copies_; // what lines() returned, while still valid
    mutable bool copiesValid_ = false;
    Encoding encoding_ = Encoding::Ansi;
    bool mark_ = false;
    bool lastLineOpen_ = false; // the loaded file's last line had no line break
};

// Splits a text into lines by the loading rules.
std::vector<std::string> splitLines(std::string_view text, bool* lastLineOpen = nullptr);
// Hands each line of a text, by the loading rules, to `line` (without a copy of each).
void forEachLine(std::string_view text, const std::function<void(std::string_view)>& line);

} // namespace tonalis
