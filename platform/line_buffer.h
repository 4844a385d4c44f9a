#pragma once
// An ordered list of text lines, indexed from 0, that loads and saves text files.
//
// Loading takes the encoding from a byte-order mark and reads the 8-bit code page when there
// is none; CR LF, LF and a lone CR each end a line, and a break at the very end adds no empty
// line. Saving writes CR LF between lines and after the last one, except that a buffer loaded
// from a file whose last line had no break keeps it that way; it writes the encoding of the
// last file loaded (its mark included), or the 8-bit code page for a buffer never loaded.

#include "encoding.h"

#include <string>
#include <vector>

namespace tonalis {

class LineBuffer {
public:
    void clear();
    void add(std::string line);
    void insert(std::size_t index, std::string line);
    void remove(std::size_t index);
    const std::string& get(std::size_t index) const { return lines_.at(index); }
    void put(std::size_t index, std::string line) { lines_.at(index) = std::move(line); }
    std::size_t count() const { return lines_.size(); }
    const std::vector<std::string>& lines() const { return lines_; }

    // All lines joined by CR LF, with a break after the last one.
    std::string text() const;
    // Replaces the content with the lines of a text (same line-break rules as loading).
    void setText(std::string_view utf8);

    // Replaces the content; throws FileError when the file cannot be read.
    void load(const std::string& path);
    // Replaces the file; throws FileError when it cannot be written.
    void save(const std::string& path) const;
    // The bytes that save() would write.
    std::string encoded() const;

    Encoding encoding() const { return encoding_; }
    bool hasMark() const { return mark_; }

private:
    std::vector<std::string> lines_;
    Encoding encoding_ = Encoding::Ansi;
    bool mark_ = false;
    bool lastLineOpen_ = false; // the loaded file's last line had no line break
};

// Splits a text into lines by the loading rules.
std::vector<std::string> splitLines(std::string_view text, bool* lastLineOpen = nullptr);

} // namespace tonalis
