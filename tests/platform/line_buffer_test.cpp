/*
 * Loads byte strings through temporary files into a LineBuffer and checks the lines, the encoding
 * and the bytes written back. Loading turns the text into UTF-8 lines and notes three things for
 * saving: the encoding, whether a mark stood in front, and whether the last line had no break.
 * Later edits change the lines but leave the encoding and mark as they were, until another load
 * replaces them. Tables cover the encodings and kinds of break; separate tests cover edits,
 * failures and large texts.
 */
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
        // For U+20AC hi is 0x20 and lo is 0xAC, so the bytes are AC 20 in little-endian order and
        // 20 AC in big-endian order. A character beyond U+FFFF arrives as two units, each swapped
        // by itself. No mark is added; callers put FF FE or FE FF in front.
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
        // True for 0x8F, 0x9F and so on up to 0xFF, so the text is eight lines, each with its
        // break.
        if (b % 16 == 15)
            out += "\r\n";
    }
    return out;
}

// Every byte value but CR and LF, then a break: the 8-bit rule must give each one back.
std::string everyByte() {
    std::string out;
    // The counter is an int so that it can reach 256 and end the loop; a byte would wrap from 255
    // to 0.
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            out += static_cast<char>(b);
    return out + "\r\n";
}

Lines everyByteLines() {
    const std::string bytes = everyByte();
    // everyByte() is 256 bytes long: 254 values and the CR LF, which is cut off here as a line is
    // held without its break. The expected text comes from ansiToUtf8, so that row ties load() to
    // this function, while AnsiHighBytes checks the characters against a written table.
    return {ansiToUtf8(bytes.substr(0, bytes.size() - 2))};
}

} // namespace

TEST(LineBuffer, Operations) {
    LineBuffer buf;
    buf.add("b");
    buf.insert(0, "a");
    // An index equal to the count appends: with two lines, 2 is the end. The next insert at 2 then
    // pushes "d" on to index 3.
    buf.insert(2, "d");
    buf.insert(2, "c");
    EXPECT_EQ(buf.lines(), (Lines{"a", "b", "c", "d"}));
    buf.remove(1);
    buf.put(0, "A");
    EXPECT_EQ(buf.count(), 3u);
    EXPECT_EQ(buf.get(0), "A");
    EXPECT_EQ(buf.text(), "A\r\nc\r\nd\r\n");
    // Three lines are left, so insert takes 0 to 3, while remove and get need an index below 3.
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
    // Whether the file starts with a byte order mark. A separate field, since UTF-8 text occurs
    // both with and without one.
    bool mark;
};

// GoogleTest finds this function through the type of its argument and uses it to print a
// parameter; without it a failure would show the raw bytes of the struct.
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
    // Comparing the files, not only the lines, also checks the mark, the encoding and an open last
    // line.
    EXPECT_EQ(readFile(dir / "out.txt"), row.bytes);
}

// Joined to the text with + because a hex escape takes in every hex digit after it: in one
// literal, the "a" of "\xBFa" would become part of the escape.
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
        RoundTripRow{"AnsiEveryByte", everyByte(), everyByteLines(), Encoding::Ansi, false},
#ifndef _WIN32
        // Without a mark, bytes that are valid UTF-8 are read as UTF-8 and written back so.
        RoundTripRow{"Utf8WithoutMark",
                     "K\xC3\xA4se.txt\r\n\xE2\x82\xAC \xF0\x9D\x84\x9E\r\n",
                     {"Käse.txt", "€ 𝄞"},
                     Encoding::Utf8,
                     false},
#endif
        // Anything else keeps the 8-bit rule: a lone high byte, an overlong form, a surrogate,
        // a cut-off sequence.
        RoundTripRow{"AnsiNotUtf8", "K\xE4se\r\n\xC3\xA4", {"Käse", "Ã¤"}, Encoding::Ansi, false},
        RoundTripRow{"AnsiOverlong", "\xC0\xAF\r\n", {"À¯"}, Encoding::Ansi, false},
        RoundTripRow{"AnsiSurrogate", "\xED\xA0\x80\r\n", {"í\u00A0€"}, Encoding::Ansi, false},
        RoundTripRow{"AnsiCutSequence", "a\xE2\x82", {"aâ‚"}, Encoding::Ansi, false},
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

// CR LF is taken as one break wherever the two stand together in that order. In "d\n\re" the LF
// ends "d", the CR ends an empty line and "e" stays open. In "a\r\r\n" the first CR ends "a" and
// the CR LF after it ends an empty line.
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
    // A buffer that never loaded a file writes 8-bit text without a mark: "€" is 0x80 and "ÿ" is
    // 0xFF. "中" has no byte there and becomes "?", so such a save loses it.
    EXPECT_EQ(buf.encoded(), "\x80uro \xFF\r\n?\r\n");
}

TEST(LineBuffer, KeepsTheEncodingOfTheLastFileLoaded) {
    TempDir dir;
    // The text has no final break, so loading it leaves the last line open; this is the state that
    // clear() has to drop.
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
    // The second load has replaced both encoding and mark: "ü" is now the single byte FC with
    // nothing before it.
    EXPECT_EQ(buf.encoded(), "\xFC\r\n");
}

TEST(LineBuffer, EditsKeepTheLastLineOpen) {
    TempDir dir;
    writeFile(dir / "in.txt", "a\r\nb");
    LineBuffer buf;
    buf.load(dir / "in.txt");
    buf.put(0, "A");
    buf.add("c");
    // Being open belongs to the end of the text, not to the line "b": once "c" is added, "b" gets
    // a break and "c" has none.
    EXPECT_EQ(buf.encoded(), "A\r\nb\r\nc");
}

TEST(LineBuffer, FailedLoadThrowsAndKeepsContent) {
    TempDir dir;
    LineBuffer buf;
    buf.add("kept");
    EXPECT_THROW(buf.load(dir / "missing.txt"), FileError);
    // The path names a folder, which exists but cannot be read as a file.
    EXPECT_THROW(buf.load(dir.path().string()), FileError);
    EXPECT_EQ(buf.lines(), Lines{"kept"});
    // save() does not create folders that are missing from the path.
    EXPECT_THROW(buf.save(dir / "no-folder/out.txt"), FileError);
}

// Lines edited in place, moved when they outgrow their place, and removed by marks; copies
// handed out by lines() follow every change.
TEST(LineBuffer, EditsInPlaceAndMoved) {
    TempDir dir;
    writeFile(dir / "in.txt", "abc\ndef\r\nghi\rjk");
    LineBuffer buf;
    buf.load(dir / "in.txt");
    EXPECT_EQ(buf.lines(), (Lines{"abc", "def", "ghi", "jk"}));
    // The arguments are line, first byte, number of bytes replaced and new text: "b" at byte 1 of
    // "abc" becomes "XY", giving "aXYc".
    buf.replaceBytes(0, 1, 1, "XY");    // grows into its break
    buf.replaceBytes(1, 0, 3, "12345"); // outgrows its place
    buf.replaceBytes(2, 1, 2, "");      // shrinks
    buf.put(3, "a line longer than its place");
    EXPECT_EQ(buf.lines(), (Lines{"aXYc", "12345", "g", "a line longer than its place"}));
    // The next three edits take their text from the buffer they change, so it must arrive whole
    // even if the edit moves lines about. The last one reads index 4, the "12345" just added, and
    // puts it in front.
    buf.add(buf.view(1));
    buf.put(2, buf.view(0));
    buf.insert(0, buf.view(4));
    EXPECT_EQ(buf.lines(),
              (Lines{"12345", "aXYc", "12345", "aXYc", "a line longer than its place", "12345"}));
    buf.removeMarked({true, false, true, false, false});
    EXPECT_EQ(buf.lines(), (Lines{"aXYc", "aXYc", "a line longer than its place", "12345"}));
    EXPECT_EQ(buf.encoded(), "aXYc\r\naXYc\r\na line longer than its place\r\n12345");
    EXPECT_THROW(buf.replaceBytes(0, 3, 2, "x"), std::out_of_range);
    EXPECT_THROW(buf.view(4), std::out_of_range);
}

#ifndef _WIN32
TEST(LineBuffer, Utf8WithoutMarkIsSavedAsUtf8) {
    TempDir dir;
    // The valid UTF-8 bytes C3 A4 in the second line decide the encoding. The line put in
    // afterwards must use it too; in 8-bit form its "ä" would be a lone E4, and the next load
    // would no longer take the file for UTF-8.
    writeFile(dir / "setup.txt", "<MIDIFILE>\r\nK\xC3\xA4se.txt\r\n<LASTM>x\r\n");
    LineBuffer buf;
    buf.load(dir / "setup.txt");
    buf.put(2, "<LASTM>Käse.txt");
    buf.save(dir / "setup.txt");
    EXPECT_EQ(readFile(dir / "setup.txt"),
              "<MIDIFILE>\r\nK\xC3\xA4se.txt\r\n<LASTM>K\xC3\xA4se.txt\r\n");
}
#endif

// A large text of lone CRs splits in linear time, and a text of many pieces saves whole.
TEST(LineBuffer, LargeTextsLoadAndSaveWhole) {
    TempDir dir;
    std::string crs, saved;
    for (int i = 0; i < 300000; ++i) {
        const std::string line = "line " + std::to_string(i);
        crs += line + "\r";
        saved += line + "\r\n";
    }
    writeFile(dir / "in.txt", crs);
    LineBuffer buf;
    buf.load(dir / "in.txt");
    // Ends the test on a wrong count, as the next line reads the last index.
    ASSERT_EQ(buf.count(), 300000u);
    EXPECT_EQ(buf.view(299999), "line 299999");
    buf.save(dir / "out.txt");
    EXPECT_EQ(readFile(dir / "out.txt"), saved);

    // Lines of more than 16 MB, loaded and added, edited and saved.
    const std::string longLine(17 << 20, 'x');
    // 17 << 20 is 17,825,792 bytes, more than 16 MB (16,777,216). The final "b" is left open, so
    // the line added later takes over the open end.
    writeFile(dir / "long.txt", "a\n" + longLine + "\nb");
    buf.load(dir / "long.txt");
    ASSERT_EQ(buf.count(), 3u);
    EXPECT_EQ(buf.view(1), longLine);
    // One byte is replaced by two, so the long line ends up one byte longer than it was loaded.
    buf.replaceBytes(1, 0, 1, "yy");
    buf.add(longLine);
    // Puts the long line in the place of the one-byte "a", copied from another line of the same
    // buffer.
    buf.put(0, buf.view(3));
    EXPECT_EQ(buf.view(1), "yy" + longLine.substr(1));
    EXPECT_EQ(buf.encoded(), longLine + "\r\nyy" + longLine.substr(1) + "\r\nb\r\n" + longLine);
}
