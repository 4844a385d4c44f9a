#include "line_buffer.h"

#include "../support/temp_dir.h"
#include "errors.h"
#include "files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tonalis;
using Lines = std::vector<std::string>;
using testing_support::TempDir;

namespace {

// UTF-16 code units as bytes in either order.
std::string utf16(const std::u16string& units, bool bigEndian) {
    std::string out;
    for (const char16_t u : units) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// Every byte from 0x80 to 0xFF, in lines of 16.
std::string highBytes() {
    std::string out;
    for (int b = 0x80; b <= 0xFF; ++b) {
        out += static_cast<char>(b);
        if (b % 16 == 15)
            out += "\r\n";
    }
    return out;
}

} // namespace

TEST(LineBuffer, Operations) {
    LineBuffer buf;
    buf.add("b");
    buf.insert(0, "a");
    buf.insert(2, "d");
    buf.insert(2, "c");
    EXPECT_EQ(buf.lines(), (Lines{"a", "b", "c", "d"}));
    buf.remove(1);
    buf.put(0, "A");
    EXPECT_EQ(buf.count(), 3u);
    EXPECT_EQ(buf.get(0), "A");
    EXPECT_EQ(buf.text(), "A\r\nc\r\nd\r\n");
    EXPECT_THROW(buf.insert(4, "x"), std::out_of_range);
    EXPECT_THROW(buf.remove(3), std::out_of_range);
    EXPECT_THROW(buf.get(3), std::out_of_range);
    buf.clear();
    EXPECT_EQ(buf.count(), 0u);
    EXPECT_EQ(buf.text(), "");
}

// A file loaded and saved unchanged comes back byte for byte when its breaks were CR LF.
struct RoundTripRow {
    const char* name;
    std::string bytes;
    Lines lines;
    Encoding encoding;
    bool mark;
};

void PrintTo(const RoundTripRow& row, std::ostream* os) {
    *os << row.name;
}

class LineBufferRoundTrip : public testing::TestWithParam<RoundTripRow> {};

TEST_P(LineBufferRoundTrip, LoadsAndSavesByteForByte) {
    const auto& row = GetParam();
    TempDir dir;
    writeFile(dir / "in.txt", row.bytes);
    LineBuffer buf;
    buf.load(dir / "in.txt");
    EXPECT_EQ(buf.lines(), row.lines);
    EXPECT_EQ(buf.encoding(), row.encoding);
    EXPECT_EQ(buf.hasMark(), row.mark);
    buf.save(dir / "out.txt");
    EXPECT_EQ(readFile(dir / "out.txt"), row.bytes);
}

const std::string kUtf8Mark = "\xEF\xBB\xBF";

INSTANTIATE_TEST_SUITE_P(
    Rows, LineBufferRoundTrip,
    testing::Values(
        RoundTripRow{"AnsiHighBytes",
                     highBytes(),
                     {"€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F", "\u0090‘’“”•–—˜™š›œ\u009DžŸ",
                      "\u00A0¡¢£¤¥¦§¨©ª«¬\u00AD®¯", "°±²³´µ¶·¸¹º»¼½¾¿", "ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏ",
                      "ÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞß", "àáâãäåæçèéêëìíîï", "ðñòóôõö÷øùúûüýþÿ"},
                     Encoding::Ansi,
                     false},
        RoundTripRow{"AnsiLastLineOpen", "a\r\nb", {"a", "b"}, Encoding::Ansi, false},
        RoundTripRow{
            "AnsiEmptyLines", "\r\na\r\n\r\n\r\n", {"", "a", "", ""}, Encoding::Ansi, false},
        RoundTripRow{"Empty", "", {}, Encoding::Ansi, false},
        RoundTripRow{
            "Utf8Mark", kUtf8Mark + "Grüße\r\n€ 𝄞\r\n", {"Grüße", "€ 𝄞"}, Encoding::Utf8, true},
        RoundTripRow{"Utf8MarkOnly", kUtf8Mark, {}, Encoding::Utf8, true},
        RoundTripRow{
            "Utf8MarkLastLineOpen", kUtf8Mark + "a\r\nü", {"a", "ü"}, Encoding::Utf8, true},
        RoundTripRow{"Utf16LE",
                     "\xFF\xFE" + utf16(u"a\r\né\U0001D11E\r\n", false),
                     {"a", "é𝄞"},
                     Encoding::Utf16LE,
                     true},
        RoundTripRow{"Utf16LELastLineOpen",
                     "\xFF\xFE" + utf16(u"a\r\n\u20AC", false),
                     {"a", "€"},
                     Encoding::Utf16LE,
                     true},
        RoundTripRow{"Utf16BE",
                     "\xFE\xFF" + utf16(u"a\r\né\U0001D11E\r\n", true),
                     {"a", "é𝄞"},
                     Encoding::Utf16BE,
                     true},
        RoundTripRow{"Utf16BELastLineOpen",
                     "\xFE\xFF" + utf16(u"x\r\n\r\ny", true),
                     {"x", "", "y"},
                     Encoding::Utf16BE,
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

// Every kind of break ends a line; saving writes CR LF, keeping an open last line open.
struct BreakRow {
    const char* name;
    std::string bytes;
    Lines lines;
    std::string saved;
};

TEST(LineBuffer, MixedBreaksSaveAsCrLf) {
    const BreakRow rows[] = {
        {"lf", "a\nb\n", {"a", "b"}, "a\r\nb\r\n"},
        {"cr", "a\rb\r", {"a", "b"}, "a\r\nb\r\n"},
        {"mixed", "a\nb\rc\r\nd\n\re", {"a", "b", "c", "d", "", "e"}, "a\r\nb\r\nc\r\nd\r\n\r\ne"},
        {"lf cr is two breaks", "a\n\r", {"a", ""}, "a\r\n\r\n"},
        {"cr cr lf", "a\r\r\n", {"a", ""}, "a\r\n\r\n"},
        {"break only", "\n", {""}, "\r\n"},
        {"no break", "abc", {"abc"}, "abc"},
        {"utf16 lf",
         "\xFF\xFE" + utf16(u"a\nb", false),
         {"a", "b"},
         "\xFF\xFE" + utf16(u"a\r\nb", false)},
    };
    TempDir dir;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile(dir / "in.txt", row.bytes);
        LineBuffer buf;
        buf.load(dir / "in.txt");
        EXPECT_EQ(buf.lines(), row.lines);
        EXPECT_EQ(buf.encoded(), row.saved);
    }
}

TEST(LineBuffer, NeverLoadedSavesAnsiWithFinalBreak) {
    LineBuffer buf;
    buf.add("€uro ÿ");
    buf.add("中");
    EXPECT_EQ(buf.encoded(), "\x80uro \xFF\r\n?\r\n");
}

TEST(LineBuffer, KeepsTheEncodingOfTheLastFileLoaded) {
    TempDir dir;
    writeFile(dir / "u16.txt", "\xFF\xFE" + utf16(u"a", false));
    writeFile(dir / "ansi.txt", "b\r\n");
    LineBuffer buf;
    buf.load(dir / "u16.txt");
    buf.clear();
    buf.add("ü");
    // Cleared, the buffer still writes UTF-16 with its mark; the open last line is forgotten.
    EXPECT_EQ(buf.encoded(), "\xFF\xFE" + utf16(u"ü\r\n", false));
    buf.load(dir / "ansi.txt");
    buf.put(0, "ü");
    EXPECT_EQ(buf.encoded(), "\xFC\r\n");
}

TEST(LineBuffer, EditsKeepTheLastLineOpen) {
    TempDir dir;
    writeFile(dir / "in.txt", "a\r\nb");
    LineBuffer buf;
    buf.load(dir / "in.txt");
    buf.put(0, "A");
    buf.add("c");
    EXPECT_EQ(buf.encoded(), "A\r\nb\r\nc");
}

TEST(LineBuffer, FailedLoadThrowsAndKeepsContent) {
    TempDir dir;
    LineBuffer buf;
    buf.add("kept");
    EXPECT_THROW(buf.load(dir / "missing.txt"), FileError);
    EXPECT_THROW(buf.load(dir.path().string()), FileError);
    EXPECT_EQ(buf.lines(), Lines{"kept"});
    EXPECT_THROW(buf.save(dir / "no-folder/out.txt"), FileError);
}
