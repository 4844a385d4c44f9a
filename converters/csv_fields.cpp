/*
 * Parses number fields that the inline quick path declines, and words the Fault for those that are
 * wrong. As quickNumber() consumes nothing when it fails, slowNumber() reads the same field again
 * from its start.
 */
#include "csv_fields.h"

namespace tonalis::conv::csv {

std::string shown(std::string_view s) {
    std::string t(s.substr(0, 40));
    for (char& c : t) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and turn
        // into '?'.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    return s.size() <= 40 ? t : t + "...";
}

std::int64_t toNumber(std::string_view f, const char* what, std::int64_t lo, std::int64_t hi) {
    std::size_t i = 0;
    bool negative = false;
    if (i < f.size() && (f[i] == '-' || f[i] == '+')) {
        negative = f[i] == '-';
        ++i;
    }
    if (i == f.size()) {
        throw Fault{Code::BadNumber, std::string(what) + " '" + shown(f) + "' is not a number"};
    }
    std::int64_t v = 0;
    bool tooBig = false;
    for (; i < f.size(); ++i) {
        const char c = f[i];
        if (c < '0' || c > '9') {
            throw Fault{Code::BadNumber, std::string(what) + " '" + shown(f) + "' is not a number"};
        }
        // Tests before multiplying, so `v` never overflows. The scan goes on after tooBig, so
        // "99999999999999999999x" is reported as not a number rather than out of range.
        if (v > (kMaxTime - (c - '0')) / 10) {
            tooBig = true;
        } else {
            v = v * 10 + (c - '0');
        }
    }
    if (negative) {
        v = -v;
    }
    if (tooBig || v < lo || v > hi) {
        throw Fault{Code::OutOfRange, std::string(what) + " " + shown(f) + " is out of range (" +
                                          std::to_string(lo) + " to " + std::to_string(hi) + ")"};
    }
    return v;
}

std::int64_t slowNumber(Fields& f, const char* what, std::int64_t lo, std::int64_t hi) {
    return toNumber(f.next(what), what, lo, hi);
}

} // namespace tonalis::conv::csv
