/*
 * Checks the loading of rich text into a QTextDocument at two levels. The strict readRtf reports
 * failure and then leaves the document alone, while loadRichText falls back to plain text and
 * limits what the layout has to handle. A table pairs file bytes with a compact description of the
 * loaded document, so one string comparison covers text, character formats and paragraph formats.
 * Further tests cut and damage a file, go past the nesting and tab-stop limits, and load very long
 * input to check the bounds on runs, paragraphs and blocks.
 */
#include "rtf_reader.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using tonalis::loadRichText;
using tonalis::readRtf;

// The document as text with its formats: blocks on their own lines, block formats in <...>
// before the text, formatted runs as «attributes:text», tabs as <tab>, line breaks as <line>.
std::string describe(const QTextDocument& doc) {
    QStringList blocks;
    for (QTextBlock block = doc.begin(); block != doc.end(); block = block.next()) {
        QString out;
        const QTextBlockFormat bf = block.blockFormat();
        QStringList battrs;
        // alignment() answers left for a block without the property too, so the property itself is
        // asked. A paragraph that sets no alignment then gets no entry.
        if (bf.hasProperty(QTextFormat::BlockAlignment)) {
            const Qt::Alignment a = bf.alignment();
            battrs << (a & Qt::AlignHCenter   ? "center"
                       : a & Qt::AlignRight   ? "right"
                       : a & Qt::AlignJustify ? "justify"
                                              : "left");
        }
        // Lengths come out in pixels at 96 to the inch, while the file counts 1440 twips to the
        // inch, so 15 twips make one pixel: \li720 shows as li48 and \fi-360 as fi-24. Zero counts
        // as not set and is left out.
        if (bf.leftMargin() != 0)
            battrs << "li" + QString::number(bf.leftMargin());
        if (bf.rightMargin() != 0)
            battrs << "ri" + QString::number(bf.rightMargin());
        if (bf.textIndent() != 0)
            battrs << "fi" + QString::number(bf.textIndent());
        if (bf.topMargin() != 0)
            battrs << "sb" + QString::number(bf.topMargin());
        if (bf.bottomMargin() != 0)
            battrs << "sa" + QString::number(bf.bottomMargin());
        // Value and Qt type belong together, as the value means percent or pixels by type.
        // \sl276\slmult1 is 276/240, or 115 percent, type 1; \sl300 is at least 20 pixels, type 3;
        // \sl-300 is exactly 20 pixels, type 2.
        if (bf.hasProperty(QTextFormat::LineHeightType))
            battrs << "sl" + QString::number(bf.lineHeight()) + "/" +
                          QString::number(bf.lineHeightType());
        // The number after the slash is Qt's tab type: 0 left, 1 right, 2 centred, 3 decimal.
        for (const QTextOption::Tab& tab : bf.tabPositions())
            battrs << "tx" + QString::number(tab.position) + "/" + QString::number(tab.type);
        if (!battrs.isEmpty())
            out += "<" + battrs.join(',') + ">";
        // A fragment is a stretch of text in one format, so the expected text shows where formats
        // change.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat cf = fragment.charFormat();
            QStringList attrs;
            if (cf.hasProperty(QTextFormat::FontWeight) && cf.fontWeight() == QFont::Bold)
                attrs << "b";
            if (cf.fontItalic())
                attrs << "i";
            if (cf.fontUnderline())
                attrs << "u";
            if (cf.fontStrikeOut())
                attrs << "s";
            if (cf.verticalAlignment() == QTextCharFormat::AlignSuperScript)
                attrs << "sup";
            if (cf.verticalAlignment() == QTextCharFormat::AlignSubScript)
                attrs << "sub";
            if (cf.hasProperty(QTextFormat::FontPointSize))
                attrs << QString::number(cf.fontPointSize()) + "pt";
            if (cf.hasProperty(QTextFormat::FontFamilies))
                attrs << "f=" + cf.fontFamilies().toStringList().join('/');
            // Sans serif has the value 0, so the property has to be asked for. Otherwise a font
            // without a hint would look like a sans-serif one.
            if (cf.hasProperty(QTextFormat::FontStyleHint))
                attrs << "hint" + QString::number(cf.fontStyleHint());
            if (cf.fontFixedPitch())
                attrs << "fixed";
            if (cf.hasProperty(QTextFormat::ForegroundBrush))
                attrs << cf.foreground().color().name();
            if (cf.hasProperty(QTextFormat::BackgroundBrush))
                attrs << "bg" + cf.background().color().name();
            QString text = fragment.text();
            text.replace(QChar('\t'), "<tab>").replace(QChar(0x2028), "<line>");
            // Both values go into a single arg() call, which fills the places in one pass, so a
            // percent sign with a digit in the text isn't taken for a place.
            out += attrs.isEmpty() ? text : QString("«%1:%2»").arg(attrs.join(','), text);
        }
        blocks << out;
    }
    return blocks.join('\n').toStdString();
}

struct Case {
    const char* name;
    std::string file;     // the bytes of the file
    // For rich text that breaks off, this is the source itself: the whole file is then shown as
    // plain text, not just the part after the fault.
    std::string expected; // describe() of the loaded document
};

std::string rtf(const std::string& body) {
    // \deff0 makes font 0 the default, so text before any \f word takes its font when the body
    // brings a font table. Without a table the runs have no font entry.
    return "{\\rtf1\\ansi\\deff0 " + body + "}";
}

// ASCII text as UTF-16 with its byte-order mark.
std::string utf16(const std::string& ascii, bool bigEndian) {
    // ASCII fits in one byte, so the other byte of each unit is zero and the byte order decides
    // which comes first.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

const std::vector<Case> kCases = {
    {"paragraphs", rtf("one\\par two\\par\\par three"), "one\ntwo\n\nthree"},
    {"final paragraph mark adds no empty block", rtf("one\\par two\\par "), "one\ntwo"},
    {"line breaks and tabs", rtf("a\\line b\\tab c\td"), "a<line>b<tab>c<tab>d"},
    {"source line breaks are not text", rtf("a\r\nb\rc\nd"), "abcd"},
    {"escaped line break is a paragraph", rtf("a\\\r\nb"), "a\nb"},
    {"bold italic underline on and off",
     rtf("a\\b b\\i c\\b0 d\\i0\\ul e\\ulnone f\\uldb g\\ul0 h\\strike s\\strike0 "),
     "a«b:b»«b,i:c»«i:d»«u:e»f«u:g»h«s:s»"},
    {"nested groups restore their formats", rtf("a{\\b b{\\i c{\\ul d}e}f}g"),
     "a«b:b»«b,i:c»«b,i,u:d»«b,i:e»«b:f»g"},
    {"plain resets character formats", rtf("\\b\\i\\fs40 a\\plain b"), "«b,i,20pt:a»b"},
    {"superscript and subscript", rtf("x\\super 2\\nosupersub y\\sub i\\nosupersub "),
     "x«sup:2»y«sub:i»"},
    {"font sizes in half points", rtf("\\fs32 big\\fs19 small{\\fs48 huge}small"),
     "«16pt:big»«9.5pt:small»«24pt:huge»«9.5pt:small»"},
    {"colours from the colour table",
     rtf("{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
         "\\cf1 red\\cf2 blue\\cf0 auto\\highlight1 hl\\highlight0 n\\cb2 bg\\cb0 "),
     "«#ff0000:red»«#0000ff:blue»auto«bg#ff0000:hl»n«bg#0000ff:bg»"},
    {"a colour index past the table is ignored", rtf("{\\colortbl;\\red1\\green2\\blue3;}\\cf7 x"),
     "x"},
    {"font names from the font table",
     rtf("{\\fonttbl{\\f0\\fswiss\\fcharset0 Tahoma;}{\\f1\\fmodern Courier New;}}a\\f1 b\\f0 c"),
     "«f=Tahoma,hint0:a»«f=Courier New,hint2:b»«f=Tahoma,hint0:c»"},
    {"font kinds and fixed pitch choose a similar font where one is missing",
     rtf("{\\fonttbl{\\f0\\froman Times;}{\\f1\\fnil\\fprq1 Mono;}{\\f2\\fscript S;}}"
         "\\f0 a\\f1 b\\f2 c"),
     "«f=Times,hint1:a»«f=Mono,hint2,fixed:b»«f=S,hint6:c»"},
    {"font table without inner groups", rtf("{\\fonttbl\\f0\\fswiss Helvetica;\\f1 Times;}\\f1 x"),
     "«f=Times:x»"},
    {"bytes in the document code page", rtf("caf\\'e9 \\'80 \\'93q\\'94"), "café € “q”"},
    {"bytes in another document code page", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}", "При"},
    {"bytes in the code page of the font's character set",
     "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset161 Greek;}}"
     "\\f1\\'e1\\f0\\'e1}",
     "«f=Greek:α»«f=Arial:á»"},
    {"double-byte code page", "{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa\\'96\\'7b}", "日本"},
    {"literal bytes above 127 in the document code page", rtf("caf\xe9"), "café"},
    {"unicode with one fallback character", rtf("\\u8364?x\\u233\\'e9y"), "€xéy"},
    {"unicode fallback count from uc", rtf("\\uc2\\u21488??a{\\uc0\\u955 b}\\u21488??c"),
     "台aλb台c"},
    {"negative unicode and surrogate pairs", rtf("\\u-10179?\\u-8704?"), "\U0001F600"},
    {"a group ends the fallback", rtf("{\\uc3\\u8364}abc"), "€abc"},
    {"escaped symbols", rtf("\\{x\\}\\\\ a\\~b\\_c\\-d"), "{x}\\ a\u00A0b\u2011cd"},
    {"special characters", rtf("\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote "),
     "—–•‘’“”"},
    {"skipped destinations",
     rtf("{\\fonttbl{\\f0 Tahoma;}}{\\colortbl;}{\\stylesheet{\\s0 Normal;}}"
         "{\\info{\\title T}{\\author A}}{\\*\\generator W;}{\\pict\\pngblip 89504e47}"
         "{\\*\\unknown zzz{\\b deep}}{\\header H}{\\footer F}shown"),
     "«f=Tahoma:shown»"},
    {"unknown control words are ignored", rtf("\\foo12 a\\bar-3 b\\baz c"), "abc"},
    {"binary data is skipped, braces in it included", rtf("a\\bin3 x}yb"), "ab"},
    {"field result shown, instruction skipped",
     rtf("{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}"), "link"},
    {"list text shown, numbering destination skipped",
     rtf("{\\*\\pn\\pnlvlblt{\\pntxtb B}}{\\pntext\\'b7\\tab}item"), "·<tab>item"},
    {"paragraph formats apply at the paragraph mark",
     rtf("\\pard\\qc centre\\par\\pard\\li720\\fi-360\\ri300 hang\\par\\pard\\qr\\sb120\\sa240 r"
         "\\par\\pard\\qj j\\par\\pard plain"),
     "<center>centre\n<li48,ri20,fi-24,tx24/0>hang\n<right,sb8,sa16>r\n<justify>j\nplain"},
    {"line spacing: multiple, at least and exactly",
     rtf("\\sl276\\slmult1 a\\par\\pard\\sl300\\slmult0 b\\par\\pard\\sl-300 c\\par\\pard d"),
     "<sl115/1>a\n<sl20/3>b\n<sl20/2>c\nd"},
    {"tab stops", rtf("\\tx720\\tqr\\tx1440\\tqc\\tx2160\\tqdec\\tx2880 a\\par\\pard b"),
     "<tx48/0,tx96/1,tx144/2,tx192/3>a\nb"},
    {"tab stops count from the left edge; a hanging indent is a stop",
     rtf("\\fi-360\\li720 a\\tab b\\par\\fi-360\\li1440\\tx360\\tx1800 c\\par"
         "\\pard\\fi-360\\li1440\\tx1200 d"),
     "<li48,fi-24,tx24/0>a<tab>b\n<li96,fi-24,tx24/0,tx48/0>c\n<li96,fi-24,tx8/0>d"},
    {"text after the document is not read", rtf("in") + "out}", "in"},
    {"utf-8 mark: literal characters are utf-8", "\xEF\xBB\xBF{\\rtf1 caf\xC3\xA9 \\'e9}",
     "café é"},
    {"utf-8 mark: a utf-8 fallback character is skipped whole",
     "\xEF\xBB\xBF{\\rtf1 \\u8364\xE2\x82\xACx}", "€x"},
    {"utf-16 mark: rich text", utf16("{\\rtf1 \\b x}", false), "«b:x»"},
    {"not rich text: plain in the 8-bit code page", "caf\xe9\r\nline two\rthree\n",
     "café\nline two\nthree"},
    {"not rich text: plain utf-16 big endian", std::string("\xFE\xFF\0h\0i\0\n\0\xE9", 10),
     "hi\né"},
    {"not rich text: a rich-text word later in the file", "x{\\rtf1 a}", "x{\\rtf1 a}"},
    {"broken rich text: a group left open is shown as plain text", "{\\rtf1 {\\b a}",
     "{\\rtf1 {\\b a}"},
    {"broken rich text: binary data past the end", "{\\rtf1 a\\bin99 xy}", "{\\rtf1 a\\bin99 xy}"},
    {"broken rich text: a lone backslash at the end", "{\\rtf1 a\\", "{\\rtf1 a\\"},
    {"empty file", "", ""},
    {"empty document", "{\\rtf1}", ""},
};

TEST(RtfReader, LoadsEachFeature) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new document per row keeps formats and text of the row before out of the comparison.
        QTextDocument doc;
        loadRichText(c.file, doc);
        EXPECT_EQ(describe(doc), c.expected);
    }
}

TEST(RtfReader, BrokenRichTextLeavesTheDocumentUntouched) {
    QTextDocument doc;
    doc.setPlainText("before");
    // The open group shows at the end of the input, after text has been read. A reader that filled
    // the document on the way would have lost "before" by then.
    EXPECT_FALSE(readRtf("{\\rtf1 {\\b open", doc));
    EXPECT_FALSE(readRtf("plain", doc));
    EXPECT_EQ(doc.toPlainText().toStdString(), "before");
    EXPECT_TRUE(readRtf("{\\rtf1 after}", doc));
    EXPECT_EQ(doc.toPlainText().toStdString(), "after");
}

TEST(RtfReader, LoadingReplacesTheContentAndIsNotUndoable) {
    QTextDocument doc;
    loadRichText("{\\rtf1 first}", doc);
    loadRichText("{\\rtf1 {\\b second}\\par third}", doc);
    EXPECT_EQ(describe(doc), "«b:second»\nthird");
    // The loads leave no step to take back, yet undo has to be switched on afterwards so that
    // later edits can be undone.
    EXPECT_FALSE(doc.isUndoAvailable());
    EXPECT_TRUE(doc.isUndoRedoEnabled());
}

// A shortened file leaves a group open and shows as plain text; a damaged byte anywhere
// either reads as rich text or falls back to plain text, and never breaks the reader.
TEST(RtfReader, ShortenedAndDamagedFiles) {
    // Mixes tables, a hex byte, a Unicode character with its fallback, an ignored destination and
    // binary data, so that cuts and damage also land in the middle of these.
    const std::string good =
        rtf("{\\fonttbl{\\f0\\fcharset204 A;}}{\\colortbl;\\red1\\green2\\blue3;}"
            "\\f0\\cf1 a\\'e9\\u955?{\\*\\x y}\\bin2 zz\\par\\b b");
    for (std::size_t n = 0; n <= good.size(); ++n) {
        QTextDocument doc;
        loadRichText(good.substr(0, n), doc);
        // Any cut loses the last brace, which closes the document's own group, so the bytes must
        // show unchanged as plain text. They are ASCII without line breaks, which lets them be
        // compared directly. The full length is loaded too, but as rich text it can't equal its
        // source.
        if (n < good.size()) {
            EXPECT_EQ(doc.toPlainText().toStdString(), good.substr(0, n)) << n;
        }
        std::string damaged = good;
        if (n < good.size()) {
            // A backslash can turn what follows into a control word or an escape, and a brace can
            // open a group that nothing closes. The result differs from place to place, so these
            // loads are merely required to return.
            damaged[n] = '\\';
            loadRichText(damaged, doc);
            damaged[n] = '{';
            loadRichText(damaged, doc);
        }
    }
}

} // namespace

TEST(RtfReader, NestingIsFollowedTenThousandDeepAndTheRestIsPlainText) {
    {
        // Ten thousand groups, the document's own included, read as rich text.
        const std::string deep =
            "{\\rtf1 " + std::string(9999, '{') + "\\b x" + std::string(9999, '}') + " y}";
        QTextDocument doc;
        ASSERT_TRUE(tonalis::readRtf(deep, doc));
        EXPECT_EQ(doc.toPlainText().toStdString(), "x y");
    }
    // From the brace that would open the next one, the rest of the file is plain text.
    const std::string rest = std::string(20000, '{') + "\\tail\r\nend \xE9";
    // The bold group is closed again before the deep part, so one group is open there. The 9999
    // braces bring the depth to exactly ten thousand, and the first brace of the rest is the one
    // too many.
    const std::string hostile = "{\\rtf1 {\\b bold}\\par " + std::string(9999, '{') + rest;
    QTextDocument doc;
    ASSERT_TRUE(tonalis::readRtf(hostile, doc));
    // The blocks are the bold text, the rest up to its line break, and its last line. A control
    // word such as \tail stays text in the rest, but line breaks there start new paragraphs.
    ASSERT_EQ(doc.blockCount(), 3);
    EXPECT_EQ(doc.begin().text().toStdString(), "bold");
    EXPECT_EQ(doc.begin().begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(doc.begin().next().text().toStdString(), std::string(20000, '{') + "\\tail");
    EXPECT_EQ(doc.lastBlock().text(), QString::fromUtf8("end \xC3\xA9")); // Windows-1252
    EXPECT_EQ(doc.begin().next().begin().fragment().charFormat().fontWeight(), QFont::Normal);
}

TEST(RtfReader, AParagraphKeepsSixtyFourTabStops) {
    std::string rtf = "{\\rtf1 ";
    for (int i = 1; i <= 100; ++i)
        rtf += "\\tx" + std::to_string(i * 150);
    // No \pard stands between the paragraphs, so the second inherits the stops and is checked
    // against the same limit.
    rtf += " a\\tab b\\par c\\par}";
    QTextDocument doc;
    ASSERT_TRUE(tonalis::readRtf(rtf, doc));
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const auto tabs = block.blockFormat().tabPositions();
        // Ends the test on a wrong size, since front() and back() below need a list that isn't
        // empty.
        ASSERT_EQ(tabs.size(), 64) << block.text().toStdString();
        EXPECT_EQ(tabs.front().position, 10.0);
        EXPECT_EQ(tabs.back().position, 640.0);
    }
}

namespace {

// The shown text without the zero-width spaces and paragraph ends the loader adds as places to
// break lines and to go on in a new paragraph.
std::string joined(const QString& text) {
    return QString(text).remove(QChar(0x200B)).remove(u'\n').toStdString();
}

// The most characters in a row without a place to break, and the longest paragraph.
struct Longest {
    qsizetype unbroken = 0, paragraph = 0;
};
Longest longest(const QTextDocument& doc) {
    Longest most;
    qsizetype unbroken = 0, paragraph = 0;
    for (const QChar c : doc.toPlainText()) {
        const bool ends = c == u'\n';
        const bool breaks =
            ends || c == u' ' || c == u'\t' || c == QChar(0x200B) || c == QChar::LineSeparator;
        // The breaking character resets the run and isn't counted in it: 256 letters, a zero-width
        // space and 10 letters give a longest run of 256. A blank or zero-width space still counts
        // towards its paragraph.
        unbroken = breaks ? 0 : unbroken + 1;
        paragraph = ends ? 0 : paragraph + 1;
        // Taken at each character rather than at a break, so a run that ends with the text counts
        // as well.
        most.unbroken = std::max(most.unbroken, unbroken);
        most.paragraph = std::max(most.paragraph, paragraph);
    }
    return most;
}

} // namespace

// Shown, a run without a blank has a place to break every 256 characters (the layout takes time
// in the square of a word's length), and a paragraph goes on in a new one after 16384
// characters (the layout handles a paragraph as a whole); the text stays what the file holds.
TEST(RtfReader, LongRunsAndParagraphsShowInPiecesTheLayoutHandlesFast) {
    // Of these braces 9999 fill the nesting limit together with the document's own group. The
    // other 990,001 are shown as text, as are the x and the closing braces after it.
    const std::string million(1000000, '{');
    const std::string closing(1000000, '}');
    std::string formats, formatsShown, words;
    // Gives 2000 runs of one letter in changing formats with no blank between them. Places to
    // break must therefore be counted across formats: a count that starts anew with each run would
    // find nothing to split.
    for (int i = 0; i < 1000; ++i) {
        formats += "{\\b a}{\\i b}";
        formatsShown += "ab";
    }
    // 50,000 characters with plenty of blanks need no added places to break, but they exceed the
    // paragraph limit and have to be spread over at least four paragraphs.
    for (int i = 0; i < 10000; ++i)
        words += "word ";
    const struct {
        const char* name;
        std::string file;
        std::string shown; // without line breaks
    } rows[] = {
        // A million nested groups: ten thousand are followed, the rest is plain text.
        {"nested groups", "{\\rtf1 " + million + "x" + closing + "}",
         std::string(1000000 - 9999, '{') + "x" + closing + "}"},
        {"one long run", "{\\rtf1 " + std::string(100000, 'w') + " end}",
         std::string(100000, 'w') + " end"},
        {"runs of many formats", "{\\rtf1 " + formats + "}", formatsShown},
        {"long paragraph of words", "{\\rtf1 " + words + "}", words},
        {"plain text",
         std::string(1000, 'p') + "\r\n" + std::string(256, 'q') + " " + std::string(257, 'r'),
         std::string(1000, 'p') + std::string(256, 'q') + " " + std::string(257, 'r')},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTextDocument doc;
        loadRichText(row.file, doc);
        // Compared along with the limits, so that they can't be met by dropping text.
        EXPECT_EQ(joined(doc.toPlainText()), row.shown);
        const Longest most = longest(doc);
        EXPECT_LE(most.unbroken, 256);
        // The extra 256 lets a paragraph run past 16384 as far as the next place to break, which
        // the check before puts at most that far away.
        EXPECT_LE(most.paragraph, 16384 + 256);
    }
    // Ordinary text shows as it is.
    const std::string ordinary = std::string(256, 'w') + "\t" + std::string(256, 'w');
    QTextDocument doc;
    loadRichText("{\\rtf1 " + std::string(256, 'w') + "\\tab " + std::string(256, 'w') + "\\par}",
                 doc);
    // Compared without joined(), so an added character would show. Runs of exactly 256 are the
    // longest that need no place to break, and the tab between them starts the count again.
    EXPECT_EQ(doc.toPlainText().toStdString(), ordinary);
    // Read as written, without places to break.
    ASSERT_TRUE(readRtf("{\\rtf1 " + std::string(100000, 'w') + "}", doc));
    // The document still held the ordinary text, which readRtf has replaced. The long run comes
    // back whole, because splitting belongs to loadRichText.
    EXPECT_EQ(doc.toPlainText().toStdString(), std::string(100000, 'w'));
}

// Shown, every paragraph and line costs layout time: after ten thousand paragraphs the next go
// on in the last after a line break, after fifty thousand line breaks a break shows as a blank,
// and a run of more than a hundred empty paragraphs shows as a hundred. No text is lost.
TEST(RtfReader, ManyParagraphsAndLinesShowInABoundedNumberOfBlocksAndLines) {
    const auto repeated = [](std::string_view piece, int times) {
        std::string s;
        for (int i = 0; i < times; ++i)
            s += piece;
        return s;
    };
    const struct {
        const char* name;
        std::string file;
        // 100 empty paragraphs between two x give 102 blocks, and 101 give 102 as well because one
        // is dropped. With 10,001 paragraphs of one x, the last of the 10,000 blocks holds two.
        int blocks; // exactly, or at most when `atMost`
        // Set, among others, where joined text is split again by the paragraph limit. Of 330,000
        // paragraphs, 320,000 go on in the last one as an x and a separator each. That makes
        // 640,000 characters, or about 40 blocks of 16384 on top of the 10,000, which stays within
        // 10,100.
        bool atMost;
        // Shows that joining paragraphs and dropping empty ones loses no text, while the
        // separators between the x may change.
        qsizetype xs; // characters 'x' shown
    } rows[] = {
        {"100 empty paragraphs in a row", "{\\rtf1 x\\par " + repeated("\\par ", 100) + "x}", 102,
         false, 2},
        {"101 empty paragraphs in a row", "{\\rtf1 x\\par " + repeated("\\par ", 101) + "x}", 102,
         false, 2},
        {"400,000 empty paragraphs", "{\\rtf1 " + repeated("\\par ", 400000) + "}", 101, true, 0},
        {"2,000,000 empty lines of plain text", std::string(2000000, '\n'), 101, true, 0},
        {"10,000 paragraphs", "{\\rtf1 " + repeated("x\\par ", 10000) + "}", 10000, false, 10000},
        {"10,001 paragraphs", "{\\rtf1 " + repeated("x\\par ", 10001) + "}", 10000, false, 10001},
        {"330,000 paragraphs", "{\\rtf1 " + repeated("x\\par ", 330000) + "}", 10100, true, 330000},
        {"1,000,000 lines of plain text", repeated("x\n", 1000000), 10200, true, 1000000},
        {"1,000,000 line breaks", "{\\rtf1 " + repeated("x\\line ", 1000000) + "}", 200, true,
         1000000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTextDocument doc;
        loadRichText(row.file, doc);
        if (row.atMost)
            EXPECT_LE(doc.blockCount(), row.blocks);
        else
            EXPECT_EQ(doc.blockCount(), row.blocks);
        const QString text = doc.toPlainText();
        EXPECT_EQ(text.count(u'x'), row.xs);
        EXPECT_LE(text.count(QChar::LineSeparator), 50000);
    }
    // Read as written: every paragraph a block.
    QTextDocument doc;
    ASSERT_TRUE(readRtf("{\\rtf1 " + repeated("\\par ", 20000) + "x}", doc));
    // 20,000 paragraph marks and the x after them make 20,001 blocks. That is past both the
    // hundred empty paragraphs and the ten thousand blocks at which loadRichText begins to drop or
    // join.
    EXPECT_EQ(doc.blockCount(), 20001);
}
