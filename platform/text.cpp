/*
 * Walks UTF-8 text by lead byte to turn character positions into byte offsets, so cutting,
 * counting and replacing share one idea of where a character ends. The cutting functions find
 * their offsets first and then work on plain bytes. Case-free search and replacement compare
 * capitals made by toUpper, while the integer conversion wraps the integer test and throws where
 * that returns nothing. No state is kept between calls.
 */
#include "text.h"

#include "errors.h"

#include <limits>

namespace tonalis {

namespace {

// Byte length of the UTF-8 character starting at s[i] (1 for a stray byte).
std::size_t charLen(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80           ? 1
                    : (c >> 5) == 0x6  ? 2
                    : (c >> 4) == 0xE  ? 3
                    : (c >> 3) == 0x1E ? 4
                                       : 1;
    // A sequence cut off by the end of the text counts as one byte, so stepping by this length
    // never passes s.size().
    return i + n <= s.size() ? n : 1;
}

// Byte offset of character `index` (from 0); s.size() when the text is shorter.
std::size_t byteOffset(std::string_view s, std::size_t index) {
    std::size_t i = 0;
    while (index > 0 && i < s.size()) {
        i += charLen(s, i);
        --index;
    }
    return i;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    // The cast matters where char is signed: bytes from 0x80 up would be negative and be trimmed
    // as if they were blanks.
    while (b < e && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    return std::string(s.substr(b, e - b));
}

std::size_t charCount(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += charLen(s, i))
        ++n;
    return n;
}

std::string columns(std::string_view s, std::size_t a, std::size_t b) {
    if (a < 1 || b < a)
        return {};
    const std::size_t from = byteOffset(s, a - 1);
    // For "aéb" with a = b = 2, from is 1 and to is 3, which gives both bytes of "é". As b >= a,
    // to is never below from.
    const std::size_t to = byteOffset(s, b);
    return std::string(s.substr(from, to - from));
}

std::string leftChars(std::string_view s, std::size_t n) {
    return std::string(s.substr(0, byteOffset(s, n)));
}

std::string replaceChars(std::string_view s, std::size_t pos, std::size_t count,
                         std::string_view with) {
    const std::size_t from = byteOffset(s, pos == 0 ? 0 : pos - 1);
    // Counted from `from`, so a count past the end stops at the end. A pos past the end makes
    // `with` an addition at the end.
    const std::size_t to = from + byteOffset(s.substr(from), count);
    std::string out(s.substr(0, from));
    out += with;
    out += s.substr(to);
    return out;
}

std::optional<std::int32_t> parseInteger(std::string_view s) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == s.size())
        return std::nullopt;
    // The negative side reaches one further: "-2147483648" passes, "2147483648" does not.
    const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    std::int64_t value = 0;
    for (; i < s.size(); ++i) {
        const int d = hexValue(s[i]);
        if (d < 0 || d >= base)
            return std::nullopt;
        value = value * base + d;
        // Checked after each digit, so value stays at most 2^31 before the next multiplication and
        // cannot overflow 64 bits, however long the text.
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::int32_t toInteger(std::string_view s) {
    if (auto v = parseInteger(s))
        return *v;
    throw ConvertError(std::string(s));
}

std::string toUpper(std::string_view s) {
    std::string out(s);
    for (std::size_t i = 0; i < out.size(); i += charLen(out, i)) {
        auto& c = out[i];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (static_cast<unsigned char>(c) == 0xC3 && i + 1 < out.size()) {
            // U+00E0..U+00FE (but U+00F7) are small Latin-1 letters: capitals are 0x20 lower.
            auto& d = out[i + 1];
            // "é" is C3 A9 and becomes C3 89, "É": only the second byte changes.
            const auto v = static_cast<unsigned char>(d);
            if (v >= 0xA0 && v <= 0xBE && v != 0xB7)
                d = static_cast<char>(v - 0x20);
        }
    }
    return out;
}

bool containsText(std::string_view haystack, std::string_view needle) {
    return toUpper(haystack).find(toUpper(needle)) != std::string::npos;
}

std::string replaceAllText(std::string_view s, std::string_view needle, std::string_view with) {
    if (needle.empty())
        return std::string(s);
    // Capitals keep every byte length here, so offsets found in the capitals hold in s.
    const std::string upper = toUpper(s);
    const std::string upperNeedle = toUpper(needle);
    std::string out;
    std::size_t from = 0;
    // The search goes on behind the match in the source text, so inserted text is never searched
    // again.
    for (std::size_t at; (at = upper.find(upperNeedle, from)) != std::string::npos;
         from = at + needle.size()) {
        out += s.substr(from, at - from);
        out += with;
    }
    out += s.substr(from);
    return out;
}

} // namespace tonalis
