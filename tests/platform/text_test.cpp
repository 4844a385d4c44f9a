/*
 * Checks the text helpers: trimming, picking and replacing by character position, strict integer
 * conversion, and searching and replacing without regard to letter case. Texts are UTF-8, but
 * positions and lengths count characters, so many rows use letters of two bytes to catch a mix-up.
 * The integer table runs three functions over the same texts and requires them to agree.
 */
#include "text.h"

#include "errors.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tonalis;

TEST(Text, TrimRemovesEveryCodeUpTo32) {
    EXPECT_EQ(trim("  a b  "), "a b");
    // The code 7F is above 32, so trimming from the right takes the 1F and the blank and stops
    // there.
    EXPECT_EQ(trim("\t\r\n\x01\x1f a\x7f \x1f"), "a\x7f");
    // The length is passed because a string built from the bare literal would end at its first
    // zero byte and be empty.
    EXPECT_EQ(trim(std::string("\0x\0", 3)), "x");
    EXPECT_EQ(trim(" \t "), "");
    EXPECT_EQ(trim(""), "");
    EXPECT_EQ(trim("\xC2\xA0x\xC2\xA0"), "\xC2\xA0x\xC2\xA0"); // no-break space stays
}

TEST(Text, ColumnsCountCharactersFromOne) {
    EXPECT_EQ(columns("123456789", 1, 3), "123");
    // First and last column are both included, so 6 to 8 gives three characters.
    EXPECT_EQ(columns("123456789", 6, 8), "678");
    EXPECT_EQ(columns("12345", 4, 8), "45"); // ends earlier
    EXPECT_EQ(columns("12345", 6, 8), "");   // ends before a
    EXPECT_EQ(columns("", 1, 3), "");
    EXPECT_EQ(columns("äöü1234", 2, 4), "öü1"); // characters, not bytes
    EXPECT_EQ(leftChars("ÄÖÜabc", 4), "ÄÖÜa");
    EXPECT_EQ(leftChars("ab", 13), "ab");
    EXPECT_EQ(charCount("ÄÖÜ€a"), 5u);
}

TEST(Text, ReplaceCharsSwapsASpan) {
    // Arguments are the first column, the number of characters to replace and the new text. DEL
    // fills columns 11 to 13.
    EXPECT_EQ(replaceChars("49   57   DEL", 11, 3, "DBL"), "49   57   DBL");
    // The gap isn't filled with blanks: the text has 7 characters, and DBL follows as the eighth
    // to tenth although column 11 was asked for.
    EXPECT_EQ(replaceChars("49   57", 11, 3, "DBL"), "49   57DBL"); // past the end: appended
    EXPECT_EQ(replaceChars("äbc", 2, 1, "X"), "äXc");
    EXPECT_EQ(replaceChars("abc", 1, 0, "X"), "Xabc");
}

struct IntegerRow {
    const char* text;
    std::optional<std::int32_t> value;
};

// The accepted form is an optional sign, an optional hex prefix ($, x or 0x) and at least one
// digit, with nothing before or after. The value must fit a signed 32-bit integer in hex as well:
// $80000000 is refused, not wrapped to a negative number.
TEST(Text, IntegerTest) {
    const IntegerRow rows[] = {
        {"0", 0},
        {"60", 60},
        {"060", 60},
        {"+7", 7},
        {"-5", -5},
        {"$7F", 127},
        {"$7f", 127},
        {"x7F", 127},
        {"X7F", 127},
        {"0x7F", 127},
        {"0X7f", 127},
        {"-$10", -16},
        {"+0x10", 16},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$7FFFFFFF", 2147483647},
        {"00000000002147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"$80000000", std::nullopt},
        {"$FFFFFFFF", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"x", std::nullopt},
        {"0x", std::nullopt},
        {"0$1", std::nullopt},
        {"+-1", std::nullopt},
        {"1 ", std::nullopt},
        {" 1", std::nullopt},
        {"1.0", std::nullopt},
        {"6a", std::nullopt},
        {"$G", std::nullopt},
        {"0x1g", std::nullopt},
        {"1e3", std::nullopt},
        {"٣", std::nullopt}, // an Arabic-Indic digit is no digit here
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("text \"") + row.text + "\"");
        EXPECT_EQ(parseInteger(row.text), row.value);
        EXPECT_EQ(isInteger(row.text), row.value.has_value());
        if (row.value)
            EXPECT_EQ(toInteger(row.text), *row.value);
        else
            EXPECT_THROW(toInteger(row.text), ConvertError);
    }
}

TEST(Text, ConversionErrorNamesTheText) {
    try {
        toInteger("abc");
        // Reached if nothing was thrown. Without it, a conversion that quietly succeeds would
        // pass.
        FAIL();
    } catch (const ConvertError& e) {
        EXPECT_NE(std::string(e.what()).find("'abc'"), std::string::npos) << e.what();
    }
}

TEST(Text, ContainsTextIgnoresLetterCase) {
    EXPECT_TRUE(containsText("a <lastm> b", "<LASTM>"));
    EXPECT_TRUE(containsText("<MIDIFILE>", "<midifile>"));
    EXPECT_TRUE(containsText("C:\\Music\\Song.MID", ".mid"));
    EXPECT_FALSE(containsText("Grüße", "GRÜSSE")); // no ß expansion
    EXPECT_TRUE(containsText("ÄÖÜ", "äöü"));
    EXPECT_TRUE(containsText("anything", ""));
    EXPECT_FALSE(containsText("<MIDIFILE/>", "<MIDIFILE\\>"));
    EXPECT_FALSE(containsText("", "a"));
    // The sign ÷ lies among the small letters of Latin-1, and the capital of ÿ lies outside
    // Latin-1. Both stay as they are.
    EXPECT_EQ(toUpper("abz àéþ ÷ ÿ"), "ABZ ÀÉÞ ÷ ÿ");
}

TEST(Text, ReplaceAllTextIgnoresLetterCase) {
    EXPECT_EQ(replaceAllText("<LASTM>Kit.txt", "<LASTM>", ""), "Kit.txt");
    EXPECT_EQ(replaceAllText("a<lastm>b<LastM>c", "<LASTM>", ""), "abc");
    EXPECT_EQ(replaceAllText("ÄÖ<lastm>ü", "<LASTM>", "-"), "ÄÖ-ü");
    EXPECT_EQ(replaceAllText("aaa", "aa", "b"), "ba"); // left to right, no overlap
    // Taking out the inner marker joins its surroundings into a new one, which isn't searched
    // again.
    EXPECT_EQ(replaceAllText("<LAST<LASTM>M>", "<LASTM>", ""), "<LASTM>"); // one pass only
    // An empty search text changes nothing here, although containsText counts it as found.
    EXPECT_EQ(replaceAllText("abc", "", "x"), "abc");
    EXPECT_EQ(replaceAllText("abc", "b", "BBB"), "aBBBc");
}
