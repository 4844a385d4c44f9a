#pragma once
// A read position over a span of bytes. Every read checks what is left first; a read that
// needs more, or a variable-length quantity longer than four bytes, throws CursorError and
// leaves the position where the read began.

#include <cstddef>
#include <cstdint>
#include <exception>

namespace tonalis::conv {

struct CursorError : std::exception {
    enum class Kind : std::uint8_t { Short, VlqTooLong };
    CursorError(Kind k, std::uint64_t at, std::size_t need, std::size_t have)
        : kind(k), offset(at), needed(need), left(have) {}
    const char* what() const noexcept override {
        return kind == Kind::Short ? "read past the end" : "variable-length quantity too long";
    }
    Kind kind;
    std::uint64_t offset; // where the failed read began
    std::size_t needed;   // bytes the read needed (Short)
    std::size_t left;     // bytes that were left
};

class ByteCursor {
public:
    // `origin` is the offset of `begin` in the file, so that places name file offsets.
    ByteCursor(const std::uint8_t* begin, const std::uint8_t* end, std::uint64_t origin = 0)
        : begin_(begin), pos_(begin), end_(end), origin_(origin) {}

    std::uint64_t offset() const { return origin_ + static_cast<std::uint64_t>(pos_ - begin_); }
    std::size_t left() const { return static_cast<std::size_t>(end_ - pos_); }
    bool atEnd() const { return pos_ == end_; }

    // The bytes at the position, of which left() may be read.
    const std::uint8_t* peek() const { return pos_; }

    std::uint8_t u8() {
        need(1);
        return *pos_++;
    }
    std::uint16_t u16be() {
        need(2);
        const auto v = static_cast<std::uint16_t>((pos_[0] << 8) | pos_[1]);
        pos_ += 2;
        return v;
    }
    std::uint32_t u32be() {
        need(4);
        const std::uint32_t v = (std::uint32_t{pos_[0]} << 24) | (std::uint32_t{pos_[1]} << 16) |
                                (std::uint32_t{pos_[2]} << 8) | std::uint32_t{pos_[3]};
        pos_ += 4;
        return v;
    }
    std::uint32_t u32le() {
        need(4);
        const std::uint32_t v = (std::uint32_t{pos_[3]} << 24) | (std::uint32_t{pos_[2]} << 16) |
                                (std::uint32_t{pos_[1]} << 8) | std::uint32_t{pos_[0]};
        pos_ += 4;
        return v;
    }

    // A variable-length quantity: seven bits a byte, high bit set on all but the last,
    // at most four bytes (values up to 2^28 - 1).
    std::uint32_t vlq() {
        const std::uint8_t* p = pos_;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            if (p == end_) {
                throw CursorError(CursorError::Kind::Short, offset(),
                                  static_cast<std::size_t>(p - pos_) + 1, left());
            }
            const std::uint8_t b = *p++;
            v = (v << 7) | (b & 0x7Fu);
            if ((b & 0x80u) == 0) {
                pos_ = p;
                return v;
            }
        }
        throw CursorError(CursorError::Kind::VlqTooLong, offset(), 5, left());
    }

    // The next n bytes; the cursor moves past them.
    const std::uint8_t* take(std::size_t n) {
        need(n);
        const std::uint8_t* p = pos_;
        pos_ += n;
        return p;
    }
    void skip(std::size_t n) { take(n); }

    // A cursor over the next n bytes; this one moves past them.
    ByteCursor split(std::size_t n) {
        const std::uint64_t at = offset();
        const std::uint8_t* p = take(n);
        return ByteCursor(p, p + n, at);
    }

private:
    void need(std::size_t n) const {
        if (n > left()) {
            throw CursorError(CursorError::Kind::Short, offset(), n, left());
        }
    }

    const std::uint8_t* begin_;
    const std::uint8_t* pos_;
    const std::uint8_t* end_;
    std::uint64_t origin_;
};

} // namespace tonalis::conv
