/*
 * Converts between UTF-8, which the program works in, and the encodings of files: Windows-1252 and
 * UTF-16 in both byte orders. Decoding returns the encoding and whether a mark was found next to
 * the text, so that a caller can hand both back to encodeText when saving. Between encodings,
 * characters travel as code points through appendUtf8 and nextUtf8. Input that cannot be converted
 * is replaced or passed on, not reported as an error.
 */
#include "encoding.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace tonalis {

namespace {

// Windows-1252 bytes 0x80..0x9F; the unassigned ones keep their own number.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The lead byte carries the length and the top bits, each further byte six more bits: 0x20AC
// becomes E2 82 AC. Surrogates are not refused, which decodeUtf16 relies on.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Reads one character; a byte that starts no valid sequence is returned as 0xFFFFFFFF + byte.
char32_t nextUtf8(std::string_view s, std::size_t& i, bool& ok) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    ok = true;
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    // The lead byte gives the length: 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4. A stray
    // continuation byte gives 0 and fails, as does a sequence cut off by the end of the text.
    const std::size_t n = (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
        ok = false;
        ++i;
        return b0;
    }
    // Keeps the payload bits of the lead byte: the mask is 0x1F for n = 2, 0x0F for 3 and 0x07 for
    // 4.
    char32_t c = b0 & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so a valid character right after it is still read.
            // The caller gets the byte's own value and must look at ok to tell it from a
            // character.
            ok = false;
            ++i;
            return b0;
        }
        c = (c << 6) | (b & 0x3F);
    }
    i += n;
    return c;
}

std::string decodeUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](std::size_t i) -> char16_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        // The low half takes bytes i + 2 and i + 3, so both must be in range.
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
            const char16_t lo = unit(i + 2);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            }
        }
        appendUtf8(out, c); // a lone surrogate is kept as its own three bytes
    }
    // An odd byte at the end forms no unit and becomes one replacement character.
    if (i < bytes.size())
        appendUtf8(out, 0xFFFD);
    return out;
}

std::string encodeUtf16(std::string_view utf8, bool bigEndian) {
    std::string out;
    out.reserve(utf8.size() * 2);
    auto put = [&](char16_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    for (std::size_t i = 0; i < utf8.size();) {
        bool ok;
        const char32_t c = nextUtf8(utf8, i, ok);
        if (!ok) {
            put(0xFFFD);
        } else if (c >= 0x10000) {
            // The reverse of decodeUtf16: 0x1F600 - 0x10000 = 0xF600, whose top bits 0x3D give
            // D83D and low ten bits 0x200 give DE00.
            put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            // A lone surrogate that decodeUtf16 kept as three bytes comes back here as its
            // original unit.
            put(static_cast<char16_t>(c));
        }
    }
    return out;
}

} // namespace

std::string ansiToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the ASCII test
        // without this cast.
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out += ch;
        else
            appendUtf8(out, b < 0xA0 ? kHigh[b - 0x80] : b);
    }
    return out;
}

std::string utf8ToAnsi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        bool ok;
        const char32_t c = nextUtf8(utf8, i, ok);
        // ASCII and 0xA0..0xFF have the same number in the code page. A bad byte is written back
        // as it was, since nextUtf8 returns its value.
        if (!ok || c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        // The rest is looked up in kHigh: 0x20AC stands at index 0 and becomes byte 0x80. A
        // character not in the table stays "?".
        char byte = '?';
        for (std::size_t k = 0; k < kHigh.size(); ++k)
            if (kHigh[k] == c)
                byte = static_cast<char>(0x80 + k);
        out += byte;
    }
    return out;
}

bool isAscii(std::string_view bytes) {
    // Eight bytes at a time; text files are mostly plain ASCII.
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        // The copy avoids a misaligned read. The mask tests the top bit of all eight bytes
        // together, so byte order does not matter.
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < bytes.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    return true;
}

bool isUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        std::size_t n;
        unsigned char lo = 0x80, hi = 0xBF; // range of the second byte
        // 0xC0 and 0xC1 could only start overlong forms of ASCII, so they end in the refusing
        // branch below, like stray continuation bytes.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            n = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            n = 3;
            if (b0 == 0xE0)
                lo = 0xA0; // no overlong form
            if (b0 == 0xED)
                hi = 0x9F; // no surrogate
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            n = 4;
            if (b0 == 0xF0)
                lo = 0x90;
            if (b0 == 0xF4)
                hi = 0x8F; // nothing above U+10FFFF
        } else {
            return false;
        }
        if (i + n > s.size())
            return false;
        // Only the second byte can have a narrowed range; ED A0, for example, would start a
        // surrogate and fails because hi is 0x9F.
        const auto b1 = static_cast<unsigned char>(s[i + 1]);
        if (b1 < lo || b1 > hi)
            return false;
        for (std::size_t k = 2; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

DecodedText decodeFileText(std::string&& bytes) {
    const std::string_view view(bytes);
    if (view.starts_with("\xEF\xBB\xBF")) {
        // view no longer matches the buffer after this, so it must not be used again on this path.
        bytes.erase(0, 3);
        return {std::move(bytes), Encoding::Utf8, true};
    }
    if (view.starts_with("\xFF\xFE") || view.starts_with("\xFE\xFF"))
        return decodeText(view);
    // Plain ASCII is the same in UTF-8 and the code page, so the buffer can be moved out
    // unconverted. It is reported as Ansi.
    if (isAscii(view))
        return {std::move(bytes), Encoding::Ansi, false};
#ifndef _WIN32
    if (isUtf8(view))
        return {std::move(bytes), Encoding::Utf8, false};
#endif
    return {ansiToUtf8(view), Encoding::Ansi, false};
}

DecodedText decodeText(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return {std::string(bytes.substr(3)), Encoding::Utf8, true};
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE")
        return {decodeUtf16(bytes.substr(2), false), Encoding::Utf16LE, true};
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF")
        return {decodeUtf16(bytes.substr(2), true), Encoding::Utf16BE, true};
    return {ansiToUtf8(bytes), Encoding::Ansi, false};
}

std::string encodeText(std::string_view utf8, Encoding encoding, bool withMark) {
    switch (encoding) {
    case Encoding::Utf8:
        return (withMark ? std::string("\xEF\xBB\xBF") : std::string()) + std::string(utf8);
    case Encoding::Utf16LE:
        return (withMark ? std::string("\xFF\xFE") : std::string()) + encodeUtf16(utf8, false);
    case Encoding::Utf16BE:
        return (withMark ? std::string("\xFE\xFF") : std::string()) + encodeUtf16(utf8, true);
    case Encoding::Ansi:
        break;
    }
    // The code page has no mark, so withMark has no effect here.
    return isAscii(utf8) ? std::string(utf8) : utf8ToAnsi(utf8);
}

} // namespace tonalis
