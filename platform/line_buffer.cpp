#include "line_buffer.h"

#include "files.h"

#include <stdexcept>

namespace tonalis {

std::vector<std::string> splitLines(std::string_view text, bool* lastLineOpen) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    bool open = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size()) {
        lines.emplace_back(text.substr(start));
        open = true;
    }
    if (lastLineOpen)
        *lastLineOpen = open;
    return lines;
}

void LineBuffer::clear() {
    lines_.clear();
    lastLineOpen_ = false;
}

void LineBuffer::add(std::string line) {
    lines_.push_back(std::move(line));
}

void LineBuffer::insert(std::size_t index, std::string line) {
    if (index > lines_.size())
        throw std::out_of_range("LineBuffer::insert: index out of range");
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
}

void LineBuffer::remove(std::size_t index) {
    if (index >= lines_.size())
        throw std::out_of_range("LineBuffer::remove: index out of range");
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::string LineBuffer::text() const {
    std::string out;
    for (const auto& line : lines_) {
        out += line;
        out += "\r\n";
    }
    return out;
}

void LineBuffer::setText(std::string_view utf8) {
    lines_ = splitLines(utf8);
}

void LineBuffer::load(const std::string& path) {
    const std::string bytes = readFile(path);
    DecodedText decoded = decodeText(bytes);
    lines_ = splitLines(decoded.utf8, &lastLineOpen_);
    encoding_ = decoded.encoding;
    mark_ = decoded.hadMark;
}

std::string LineBuffer::encoded() const {
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i];
        if (i + 1 < lines_.size() || !lastLineOpen_)
            out += "\r\n";
    }
    return encodeText(out, encoding_, mark_);
}

void LineBuffer::save(const std::string& path) const {
    writeFile(path, encoded());
}

} // namespace tonalis
