#pragma once
// Reading the fields of one CSV line from left to right: numbers, names and quoted strings
// with the form's escapes (see csv_form.h). A field that does not fit what is asked for
// throws Fault with the reason; the reader then skips the record.

#include "diagnostic.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace tonalis::conv::csv {

// A wrong record: reported with the line number, then the record is skipped.
struct Fault {
    Code code;
    std::string text;
};

inline constexpr std::int64_t kMaxTime = std::numeric_limits<std::int64_t>::max();
inline constexpr std::int64_t kMaxTrackNumber = std::numeric_limits<std::int32_t>::max();

inline bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The first `c` in [p, end), or nullptr.
inline const char* find(const char* p, const char* end, char c) {
    if (p >= end) {
        return nullptr;
    }
    return static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)));
}

inline char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// A field's text for a message: at most 40 characters, control bytes shown as '?'.
std::string shown(std::string_view s);

// The fields of one line, read from left to right.
class Fields {
public:
    Fields(const char* begin, const char* end) : p_(begin), end_(end) {}

    bool more() const { return more_; }

    // The next unquoted field, without the blanks and tabs around it.
    std::string_view next(const char* what) {
        need(what);
        while (p_ < end_ && isBlank(*p_)) {
            ++p_;
        }
        const char* start = p_;
        const char* stop = p_;
        while (stop < end_ && *stop != ',') {
            ++stop;
        }
        const char* last = stop;
        while (last > start && isBlank(last[-1])) {
            --last;
        }
        moveAfter(stop);
        return {start, static_cast<std::size_t>(last - start)};
    }

    // The next field when it is a plain decimal number of at most 18 digits from lo to hi,
    // with an optional minus sign and blanks around it: true, with the value. Otherwise false,
    // and nothing is consumed.
    bool quickNumber(std::int64_t& value, std::int64_t lo, std::int64_t hi) {
        if (!more_) {
            return false;
        }
        const char* q = p_;
        while (q < end_ && isBlank(*q)) {
            ++q;
        }
        const bool negative = q < end_ && *q == '-';
        q += negative ? 1 : 0;
        const char* digits = q;
        const char* limit = end_ - q > 18 ? q + 18 : end_;
        std::int64_t v = 0;
        while (q < limit && static_cast<unsigned>(*q - '0') < 10) {
            v = v * 10 + (*q - '0');
            ++q;
        }
        if (q == digits || (q < end_ && static_cast<unsigned>(*q - '0') < 10)) {
            return false;
        }
        while (q < end_ && isBlank(*q)) {
            ++q;
        }
        v = negative ? -v : v;
        if ((q < end_ && *q != ',') || v < lo || v > hi) {
            return false;
        }
        moveAfter(q);
        value = v;
        return true;
    }

    // The rest of the fields when all of them are plain decimal numbers from 0 to 255 with
    // blanks around them: true, with the bytes appended. Otherwise false, and nothing is
    // consumed or appended.
    bool quickBytes(std::vector<std::uint8_t>& out) {
        const char* q = p_;
        const std::size_t start = out.size();
        // Each byte takes at least two characters ("1,"), so this is room enough; the bytes
        // are written through a local pointer, which the compiler keeps in a register.
        out.resize(start + static_cast<std::size_t>(end_ - q) / 2 + 1);
        std::uint8_t* w = out.data() + start;
        bool more = more_;
        while (more) {
            while (q < end_ && isBlank(*q)) {
                ++q;
            }
            const char* digits = q;
            const char* limit = end_ - q > 3 ? q + 3 : end_;
            unsigned v = 0;
            while (q < limit && static_cast<unsigned>(*q - '0') < 10) {
                v = v * 10 + static_cast<unsigned>(*q - '0');
                ++q;
            }
            while (q < end_ && isBlank(*q)) {
                ++q;
            }
            if (q == digits || v > 255 || (q < end_ && *q != ',')) {
                out.resize(start);
                return false;
            }
            *w++ = static_cast<std::uint8_t>(v);
            if (q < end_) {
                ++q;
            } else {
                more = false;
            }
        }
        out.resize(static_cast<std::size_t>(w - out.data()));
        p_ = q;
        more_ = false;
        return true;
    }

    bool nextIsQuoted() {
        const char* q = p_;
        while (q < end_ && isBlank(*q)) {
            ++q;
        }
        return q < end_ && *q == '"';
    }

    // The next field as a quoted string, its escapes undone, appended to `out`.
    void string(std::vector<std::uint8_t>& out, const char* what) {
        need(what);
        while (p_ < end_ && isBlank(*p_)) {
            ++p_;
        }
        if (p_ == end_ || *p_ != '"') {
            throw Fault{Code::BadString, std::string(what) + " must be a string in double quotes"};
        }
        ++p_;
        for (;;) {
            // Copy the plain run up to the next quote or backslash in one step.
            const char* run = p_;
            while (p_ < end_ && *p_ != '"' && *p_ != '\\') {
                ++p_;
            }
            out.insert(out.end(), run, p_);
            if (p_ == end_) {
                throw Fault{Code::BadString, std::string(what) + " has no closing quote"};
            }
            if (*p_ == '"') {
                if (p_ + 1 < end_ && p_[1] == '"') {
                    out.push_back('"');
                    p_ += 2;
                    continue;
                }
                ++p_;
                break;
            }
            // A backslash: "\\" or three octal digits up to \377.
            if (p_ + 1 < end_ && p_[1] == '\\') {
                out.push_back('\\');
                p_ += 2;
                continue;
            }
            if (end_ - p_ >= 4 && p_[1] >= '0' && p_[1] <= '3' && p_[2] >= '0' && p_[2] <= '7' &&
                p_[3] >= '0' && p_[3] <= '7') {
                out.push_back(static_cast<std::uint8_t>(((p_[1] - '0') << 6) |
                                                        ((p_[2] - '0') << 3) | (p_[3] - '0')));
                p_ += 4;
                continue;
            }
            const std::string_view rest(
                p_, static_cast<std::size_t>(std::min<std::ptrdiff_t>(end_ - p_, 4)));
            throw Fault{Code::BadString, std::string(what) + " has a bad escape '" +
                                             std::string(rest) +
                                             "' (use \\\\ or \\ and three octal digits)"};
        }
        while (p_ < end_ && isBlank(*p_)) {
            ++p_;
        }
        if (p_ < end_ && *p_ != ',') {
            throw Fault{Code::BadString,
                        std::string(what) + " has characters after its closing quote"};
        }
        moveAfter(p_);
    }

    void finish() const {
        if (more_) {
            throw Fault{Code::FieldCount, "extra fields at the end of the record"};
        }
    }

private:
    void need(const char* what) const {
        if (!more_) {
            throw Fault{Code::FieldCount, std::string("missing ") + what};
        }
    }
    void moveAfter(const char* stop) {
        if (stop < end_) {
            p_ = stop + 1;
        } else {
            p_ = end_;
            more_ = false;
        }
    }

    const char* p_;
    const char* end_;
    bool more_ = true;
};

// A number field from lo to hi in any form the reader takes (blanks, a sign, leading zeros),
// or the Fault that says what is wrong with it.
std::int64_t toNumber(std::string_view field, const char* what, std::int64_t lo, std::int64_t hi);

// Every form of number that Fields::quickNumber() does not take, and the fault's text.
std::int64_t slowNumber(Fields& f, const char* what, std::int64_t lo, std::int64_t hi);

[[gnu::always_inline]] inline std::int64_t number(Fields& f, const char* what, std::int64_t lo,
                                                  std::int64_t hi) {
    std::int64_t v = 0;
    if (f.quickNumber(v, lo, hi)) {
        return v;
    }
    return slowNumber(f, what, lo, hi);
}

} // namespace tonalis::conv::csv
