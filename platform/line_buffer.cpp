/*
 * Keeps lines as places in two strings: `block_`, the text as it was taken, and `added_`, which
 * grows at its end for lines that have no room in their old place. Loading decodes a file and has
 * `eachLine` cut it into spans; edits write over a line's bytes or go through `append`; saving
 * walks the spans in order and encodes them piece by piece. Removed and moved lines leave their
 * old bytes behind until `clear` or `takeText`. Edits call `changed`, so that `lines` copies
 * afresh.
 */
#include "line_buffer.h"

#include "files.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace tonalis {

namespace {

// Calls line(start, length, breakLength) for every line of `text` by the loading rules; returns
// true when the last line had no break.
template <class Line> bool eachLine(std::string_view text, Line&& line) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    const char* lf = nullptr; // the first LF at or after p, once looked up; null for none
    bool looked = false;
    while (p < end) {
        // The next break: the first CR or LF from p on. A text of lone CRs looks for its
        // first LF once, not once a line.
        if (!looked || (lf && lf < p)) {
            lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
            looked = true;
        }
        const char* stop = lf ? lf : end;
        // The search ends at the LF already found, so a CR found here is the earlier break.
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', stop - p));
        const char* brk = cr ? cr : lf;
        if (!brk) {
            line(p - begin, end - p, 0);
            return true;
        }
        // In "a\r\nb" the CR at 1 has an LF behind it, so the break is 2 long and the next line
        // starts at 3. The LF at 2 then lies before `p`, and the next one is looked up.
        const std::size_t breakLength = (*brk == '\r' && brk + 1 < end && brk[1] == '\n') ? 2 : 1;
        line(p - begin, brk - p, breakLength);
        p = brk + breakLength;
    }
    // Reached for an empty text or after a break at the very end; neither gives a further, empty
    // line.
    return false;
}

constexpr std::size_t kPiece = std::size_t{1} << 20; // bytes handed to a file at a time

} // namespace

std::vector<std::string> splitLines(std::string_view text, bool* lastLineOpen) {
    std::vector<std::string> lines;
    const bool open = eachLine(text, [&](std::size_t start, std::size_t length, std::size_t) {
        lines.emplace_back(text.substr(start, length));
    });
    if (lastLineOpen)
        *lastLineOpen = open;
    return lines;
}

void forEachLine(std::string_view text, const std::function<void(std::string_view)>& line) {
    eachLine(text, [&](std::size_t start, std::size_t length, std::size_t) {
        line(text.substr(start, length));
    });
}

void LineBuffer::clear() {
    // `encoding_` and `mark_` stay, so a cleared buffer is still saved in the encoding of the last
    // file loaded.
    changed();
    // The memory goes back too: a large text is not held until the next one has been read.
    std::string().swap(block_);
    std::string().swap(added_);
    std::vector<Span>().swap(spans_);
    lastLineOpen_ = false;
}

LineBuffer::Span LineBuffer::append(std::string_view line) {
    // The text may be a line of this buffer: copy it before the block can move.
    if (!line.empty() && line.data() >= added_.data() &&
        line.data() < added_.data() + added_.size()) {
        const std::string copy(line);
        return append(copy);
    }
    // A span has 24 bits for the length, and 16777215 in them marks a long line. From that size
    // on, the true size is written just before the text, where `length` reads it back.
    if (line.size() >= Span::kLong) {
        const std::uint64_t size = line.size();
        added_.append(reinterpret_cast<const char*>(&size), sizeof size);
    }
    const std::size_t at = added_.size();
    if (at > Span::kMaxStart)
        throw std::length_error("LineBuffer: text too long");
    added_ += line;
    // No spare byte here: whatever is appended next starts right behind this line.
    return Span(true, at, line.size(), false);
}

std::size_t LineBuffer::length(const Span& s) const {
    if (!s.isLong())
        return s.shortLength();
    std::uint64_t size;
    // The eight bytes can stand at any offset, aligned or not, hence `memcpy`.
    std::memcpy(&size, added_.data() + s.start() - sizeof size, sizeof size);
    return size;
}

// A changed buffer drops its copies only once the new text is taken: it may be one of them.
void LineBuffer::add(std::string_view line) {
    const Span span = append(line);
    changed();
    spans_.push_back(span);
}

void LineBuffer::insert(std::size_t index, std::string_view line) {
    // An index equal to the count is allowed and puts the line at the end.
    if (index > spans_.size())
        throw std::out_of_range("LineBuffer::insert: index out of range");
    const Span span = append(line);
    changed();
    spans_.insert(spans_.begin() + static_cast<std::ptrdiff_t>(index), span);
}

void LineBuffer::remove(std::size_t index) {
    changed();
    if (index >= spans_.size())
        throw std::out_of_range("LineBuffer::remove: index out of range");
    spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::string_view LineBuffer::view(std::size_t index) const {
    const Span& s = spans_.at(index);
    return {data(s), length(s)};
}

void LineBuffer::put(std::size_t index, std::string_view line) {
    Span& s = spans_.at(index);
    if (fitsInPlace(s, line.size())) {
        // `line` may overlap the bytes it replaces, hence `memmove`.
        std::memmove(data(s), line.data(), line.size());
        // A span knows of no room beyond its length and one spare byte. A loaded line of 5 with a
        // spare has room for 6: writing 6 uses the spare up, while writing 3 leaves room for 4, so
        // going back to 5 then moves the line to `added_`.
        const bool spare = line.size() + 1 <= s.shortLength() + s.spare();
        s = Span(s.added(), s.start(), line.size(), spare);
    } else {
        s = append(line);
    }
    changed();
}

void LineBuffer::replaceBytes(std::size_t index, std::size_t pos, std::size_t count,
                              std::string_view with) {
    Span& s = spans_.at(index);
    const std::size_t size = length(s);
    // Written as a subtraction because `pos + count` could wrap round. With `pos` at the end and a
    // count of 0, the text is added to the line.
    if (pos > size || count > size - pos)
        throw std::out_of_range("LineBuffer::replaceBytes: span out of range");
    const std::size_t newLength = size - count + with.size();
    if (fitsInPlace(s, newLength)) {
        char* p = data(s);
        // The tail moves first, or a longer `with` would overwrite it. To replace 1 byte at 2 of
        // "abcdef" by "XY", the 3 bytes "def" go from 3 to 4, and "XY" written at 2 gives
        // "abXYdef".
        std::memmove(p + pos + with.size(), p + pos + count, size - pos - count);
        std::memcpy(p + pos, with.data(), with.size());
        const bool spare = newLength + 1 <= s.shortLength() + s.spare();
        s = Span(s.added(), s.start(), newLength, spare);
        changed();
        return;
    }
    // The new line is built apart, since the old bytes may lie in `added_`, which `append` can
    // move. `put` repeats the test that has just failed, and so appends.
    const std::string_view old = view(index);
    std::string line;
    line.reserve(newLength);
    line.append(old.substr(0, pos)).append(with).append(old.substr(pos + count));
    put(index, line);
}

void LineBuffer::removeMarked(const std::vector<bool>& marks) {
    changed();
    std::size_t kept = 0;
    // `kept` never passes `i`, so no span is overwritten before it has been looked at. Lines
    // beyond the end of `marks` stay.
    for (std::size_t i = 0; i < spans_.size(); ++i)
        if (i >= marks.size() || !marks[i])
            spans_[kept++] = spans_[i];
    spans_.resize(kept);
}

const std::vector<std::string>& LineBuffer::lines() const {
    if (!copiesValid_) {
        copies_.clear();
        copies_.reserve(spans_.size());
        for (std::size_t i = 0; i < spans_.size(); ++i)
            copies_.emplace_back(view(i));
        // Set last, so that a copy that throws leaves the next call to start over.
        copiesValid_ = true;
    }
    return copies_;
}

std::string LineBuffer::text() const {
    std::string out;
    std::size_t size = 0;
    for (const Span& s : spans_)
        size += length(s) + 2;
    out.reserve(size);
    for (std::size_t i = 0; i < spans_.size(); ++i)
        out.append(view(i)).append("\r\n");
    return out;
}

void LineBuffer::takeText(std::string&& text, bool* lastLineOpen) {
    changed();
    spans_.clear();
    added_.clear();
    // One pass to count the breaks, so the line table is allocated once.
    std::size_t breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    // A text of lone CRs has no LF to count. With mixed breaks the figure can be too low, which
    // only makes the table grow later.
    if (breaks == 0)
        breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
    spans_.reserve(breaks + 1);
    // Once spans mark the lines, the break bytes are no longer read, so a line that had a break
    // may later grow by one byte over it.
    const bool open =
        eachLine(text, [&](std::size_t start, std::size_t size, std::size_t breakLength) {
            if (size >= Span::kLong) // a very long line moves to the added text
                spans_.push_back(append(std::string_view(text).substr(start, size)));
            else if (start > Span::kMaxStart)
                throw std::length_error("LineBuffer: text too long");
            else
                spans_.push_back(Span(false, start, size, breakLength > 0));
        });
    if (lastLineOpen)
        *lastLineOpen = open;
    // Moved only now, because the loop above still reads `text`. Spans hold offsets, not pointers,
    // so they fit the block after the move.
    block_ = std::move(text);
}

void LineBuffer::setText(std::string_view utf8) {
    // Only the lines are replaced: `encoding_`, `mark_` and, through the null, `lastLineOpen_`
    // keep their values.
    takeText(std::string(utf8), nullptr);
}

void LineBuffer::load(const std::string& path) {
    // Reading and decoding come first, so a file that cannot be read leaves the buffer as it was.
    DecodedText decoded = decodeFileText(readFile(path));
    encoding_ = decoded.encoding;
    mark_ = decoded.hadMark;
    takeText(std::move(decoded.utf8), &lastLineOpen_);
}

template <class Sink> void LineBuffer::encodeInto(Sink&& sink) const {
    if (mark_)
        sink(encodeText("", encoding_, true));
    std::string piece;
    piece.reserve(std::min<std::size_t>(kPiece + 4096,
                                        block_.size() + added_.size() + 2 * spans_.size() + 16));
    const auto flush = [&] {
        if (piece.empty())
            return;
        // UTF-8 is how the lines are held, and ASCII bytes are taken to be the same in the 8-bit
        // code page, so these pieces go out without a conversion.
        if (encoding_ == Encoding::Utf8 || (encoding_ == Encoding::Ansi && isAscii(piece)))
            sink(std::string_view(piece));
        else
            sink(encodeText(piece, encoding_, false));
        piece.clear();
    };
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        piece += view(i);
        if (i + 1 < spans_.size() || !lastLineOpen_)
            piece += "\r\n";
        // Tested only after a whole line, so a piece can exceed `kPiece` by the rest of that line,
        // but no line is split between two conversions.
        if (piece.size() >= kPiece)
            flush();
    }
    flush();
}

std::string LineBuffer::encoded() const {
    std::string out;
    encodeInto([&out](std::string_view bytes) { out += bytes; });
    return out;
}

void LineBuffer::save(const std::string& path, FileReplacement how) const {
    writeFilePieces(
        path, [this](const ByteSink& sink) { encodeInto(sink); }, how);
}

} // namespace tonalis
