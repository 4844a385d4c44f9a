#include "rtf_reader.h"

#include "encoding.h"
#include "line_buffer.h"

#include <QColor>
#include <QFont>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextOption>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tonalis {

namespace {

constexpr int kAnsi = 1252;
constexpr int kUtf8 = 65001;
constexpr double kTwipsPerPixel = 15.0; // 1440 twips to the inch, 96 pixels to the inch
constexpr std::size_t kMaxWordLength = 32;
constexpr std::size_t kMaxParamDigits = 10;
// Every open group holds a copy of the character and paragraph state. Deeper nesting than any
// word processor writes is not followed: from the brace that would open it, the rest of the
// file is shown as plain text, so a file of a few megabytes cannot take gigabytes.
constexpr std::size_t kMaxGroupDepth = 10000;
// Tab stops of one paragraph kept; further \tx are ignored (word processors allow 64 at most).
constexpr std::size_t kMaxTabStops = 64;
// The most characters in a row without a place to break, and the length after which a long
// paragraph goes on in a new one, in the shown document (see ParagraphWriter).
constexpr std::size_t kMaxUnbroken = 256;
constexpr std::size_t kMaxShownParagraph = 16384;
// The most paragraphs shown as paragraphs of their own, line breaks shown as such, and empty
// paragraphs in a row shown (see ParagraphWriter).
constexpr int kMaxShownBlocks = 10000;
constexpr int kMaxShownLineBreaks = 50000;
constexpr int kMaxEmptyInARow = 100;
constexpr char16_t kZeroWidthSpace = 0x200B;

// Text in a code page; the document's default code page is read like every 8-bit text here.
QString decode(std::string_view bytes, int codePage) {
    if (codePage == kUtf8)
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (codePage != kAnsi) {
        const std::string name = codePage == 10000 ? "macintosh" : "cp" + std::to_string(codePage);
        QStringDecoder decoder(name.c_str());
        if (decoder.isValid())
            return decoder.decode(
                QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
    return QString::fromStdString(ansiToUtf8(bytes));
}

// The code page of a font's character set; 0 for the document's own.
int charsetCodePage(int charset) {
    switch (charset) {
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    default:
        return 0;
    }
}

// Destinations whose content is never shown, even when not marked with \*.
bool isSkippedDestination(std::string_view word) {
    static constexpr std::string_view kWords[] = {"aftncn",
                                                  "aftnsep",
                                                  "aftnsepc",
                                                  "annotation",
                                                  "atnauthor",
                                                  "atndate",
                                                  "atnid",
                                                  "atnparent",
                                                  "atnref",
                                                  "atntime",
                                                  "atrfend",
                                                  "atrfstart",
                                                  "author",
                                                  "bkmkend",
                                                  "bkmkstart",
                                                  "buptim",
                                                  "colorschememapping",
                                                  "comment",
                                                  "company",
                                                  "creatim",
                                                  "datafield",
                                                  "datastore",
                                                  "do",
                                                  "doccomm",
                                                  "docvar",
                                                  "falt",
                                                  "fldinst",
                                                  "footer",
                                                  "footerf",
                                                  "footerl",
                                                  "footerr",
                                                  "footnote",
                                                  "ftncn",
                                                  "ftnsep",
                                                  "ftnsepc",
                                                  "generator",
                                                  "header",
                                                  "headerf",
                                                  "headerl",
                                                  "headerr",
                                                  "info",
                                                  "keywords",
                                                  "latentstyles",
                                                  "listoverridetable",
                                                  "listtable",
                                                  "nonshppict",
                                                  "object",
                                                  "operator",
                                                  "pict",
                                                  "pn",
                                                  "printim",
                                                  "revtbl",
                                                  "rsidtbl",
                                                  "shp",
                                                  "stylesheet",
                                                  "themedata",
                                                  "xmlnstbl"};
    return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

// Control words that stand for one character.
std::optional<char16_t> specialCharacter(std::string_view word) {
    static const std::map<std::string_view, char16_t> kCharacters = {
        {"bullet", 0x2022},    {"emdash", 0x2014},    {"endash", 0x2013}, {"emspace", 0x2003},
        {"enspace", 0x2002},   {"qmspace", 0x2005},   {"lquote", 0x2018}, {"rquote", 0x2019},
        {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"line", 0x2028},   {"tab", u'\t'},
        {"cell", u'\t'},       {"nestcell", u'\t'},   {"zwj", 0x200D},    {"zwnj", 0x200C},
        {"ltrmark", 0x200E},   {"rtlmark", 0x200F}};
    const auto it = kCharacters.find(word);
    if (it == kCharacters.end())
        return std::nullopt;
    return it->second;
}

struct CharState {
    bool bold = false, italic = false, underline = false, strike = false;
    int vertical = 0;   // 1 superscript, -1 subscript
    int font = -1;      // -1: none
    int halfPoints = 0; // 0: no size of its own
    int foreground = -1, background = -1;
    bool operator==(const CharState&) const = default;
};

struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int left = 0, right = 0, firstLine = 0, before = 0, after = 0; // twips
    int lineSpacing = 0;       // \sl: 0 automatic; twips, at least (> 0) or exactly (< 0)
    bool lineMultiple = false; // \slmult1: \sl is in 240ths of a single line
    std::vector<std::pair<int, QTextOption::TabType>> tabs; // \tx: twips from the left edge
    QTextOption::TabType nextTab = QTextOption::LeftTab;    // kind of the next \tx
    bool operator==(const ParaState&) const = default;
};

enum class Destination { Text, Skip, FontTable, ColorTable };

struct Group {
    CharState ch;
    ParaState para;
    int uc = 1;
    Destination dest = Destination::Text;
};

struct Font {
    QString name;
    int codePage = 0;                     // 0: the document's
    std::optional<QFont::StyleHint> kind; // \froman, \fswiss, \fmodern ...: a similar font
                                          // stands in when this one is not installed
    bool fixedPitch = false;              // \fprq1
};

struct Colour {
    bool automatic = true;
    int red = 0, green = 0, blue = 0;
};

struct Run {
    QString text;
    QTextCharFormat format;
};

struct Paragraph {
    QTextBlockFormat format;
    QTextCharFormat mark;
    std::vector<Run> runs;
};

class Parser {
public:
    Parser(std::string_view in, bool literalUtf8) : in_(in), literalUtf8_(literalUtf8) {}

    // False when the bytes are not well-formed rich text.
    bool parse();
    const std::deque<Paragraph>& paragraphs() const { return paragraphs_; }

private:
    Group& top() { return groups_.back(); }
    void openGroup();
    bool closeGroup(); // false once the outermost group is closed
    void plainRest();  // the bytes from pos_ on, as plain text
    bool controlWord();
    void controlSymbol(char c);
    void literal(char c);
    void word(std::string_view name, bool hasParam, int param);
    bool skipFallback();

    void addByte(char byte, int codePage);
    void flush();
    void addText(const QString& text);
    void endParagraph();
    void commitFont();
    int textCodePage() const;
    QTextCharFormat charFormat(const CharState& c) const;
    static QTextBlockFormat blockFormat(const ParaState& p);

    std::string_view in_;
    std::size_t pos_ = 0;
    bool literalUtf8_;
    std::vector<Group> groups_;
    bool star_ = false; // "\*" seen: the next control word starts an ignorable destination
    int fallback_ = 0;  // characters still to skip after \uN
    bool skippingUtf8_ = false;
    int codePage_ = kAnsi;
    int defaultFont_ = -1;

    std::string pending_; // bytes waiting to be decoded together (double-byte code pages)
    int pendingCodePage_ = kAnsi;

    std::map<int, Font> fonts_;
    int fontNumber_ = -1;
    Font font_; // the font-table entry being read
    std::vector<Colour> colours_;
    Colour colour_;

    std::deque<Paragraph> paragraphs_; // a deque: paragraphs are never copied as it grows
    Paragraph paragraph_;
    std::optional<ParaState> lastPara_; // the state lastBlockFormat_ was made from
    QTextBlockFormat lastBlockFormat_;
    std::optional<CharState> lastMark_;
    QTextCharFormat lastMarkFormat_;
    std::optional<CharState> lastText_; // the state lastTextFormat_ was made from
    QTextCharFormat lastTextFormat_;
};

bool Parser::parse() {
    if (in_.substr(0, 5) != "{\\rtf")
        return false;
    while (pos_ < in_.size()) {
        const char c = in_[pos_];
        switch (c) {
        case '{':
            if (groups_.size() >= kMaxGroupDepth) {
                plainRest();
                return true;
            }
            ++pos_;
            openGroup();
            break;
        case '}':
            ++pos_;
            if (!closeGroup())
                return true; // whatever follows the document is not read
            break;
        case '\\':
            if (!controlWord())
                return false;
            break;
        case '\r':
        case '\n':
            ++pos_;
            break;
        default:
            ++pos_;
            literal(c);
        }
    }
    return false; // a group is still open
}

void Parser::openGroup() {
    flush();
    groups_.push_back(groups_.empty() ? Group{} : top());
    star_ = false;
    fallback_ = 0;
    skippingUtf8_ = false;
}

void Parser::plainRest() {
    flush();
    if (!paragraph_.runs.empty()) {
        paragraph_.format = blockFormat(top().para);
        paragraph_.mark = charFormat(top().ch);
        paragraphs_.push_back(std::move(paragraph_));
        paragraph_ = Paragraph{};
    }
    const std::string_view rest = in_.substr(pos_);
    pos_ = in_.size();
    // In the document's own encoding, as the plain-text reading of a whole file would be.
    const std::string text = decode(rest, literalUtf8_ ? kUtf8 : codePage_).toStdString();
    for (const std::string& line : splitLines(text)) {
        Paragraph p;
        if (!line.empty())
            p.runs.push_back(Run{QString::fromStdString(line), QTextCharFormat()});
        paragraphs_.push_back(std::move(p));
    }
}

bool Parser::closeGroup() {
    flush();
    if (!groups_.empty() && top().dest == Destination::FontTable && fontNumber_ >= 0 &&
        !font_.name.isEmpty())
        commitFont(); // an entry whose ";" is missing
    if (groups_.size() == 1 && !paragraph_.runs.empty())
        endParagraph(); // the last paragraph needs no \par
    groups_.pop_back();
    star_ = false;
    fallback_ = 0;
    skippingUtf8_ = false;
    return !groups_.empty();
}

// Reads a control word or symbol at pos_ (a backslash). False when the data is broken.
bool Parser::controlWord() {
    ++pos_;
    if (pos_ >= in_.size())
        return false;
    const char c = in_[pos_];
    const auto isLetter = [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    };
    const auto isDigit = [](char ch) { return ch >= '0' && ch <= '9'; };
    if (!isLetter(c)) {
        ++pos_;
        if (c == '\'') {
            const auto hex = [](char ch) -> int {
                if (ch >= '0' && ch <= '9')
                    return ch - '0';
                if (ch >= 'a' && ch <= 'f')
                    return ch - 'a' + 10;
                if (ch >= 'A' && ch <= 'F')
                    return ch - 'A' + 10;
                return -1;
            };
            const int hi = pos_ < in_.size() ? hex(in_[pos_]) : -1;
            const int lo = pos_ + 1 < in_.size() ? hex(in_[pos_ + 1]) : -1;
            if (hi < 0 || lo < 0)
                return true; // not a byte: ignored
            pos_ += 2;
            if (!skipFallback())
                addByte(static_cast<char>(hi * 16 + lo), textCodePage());
            return true;
        }
        flush();
        if (!skipFallback())
            controlSymbol(c);
        return true;
    }

    const std::size_t start = pos_;
    while (pos_ < in_.size() && isLetter(in_[pos_]) && pos_ - start < kMaxWordLength)
        ++pos_;
    const std::string_view name = in_.substr(start, pos_ - start);
    bool hasParam = false;
    bool negative = false;
    std::int64_t value = 0;
    if (pos_ + 1 < in_.size() && in_[pos_] == '-' && isDigit(in_[pos_ + 1])) {
        negative = true;
        ++pos_;
    }
    for (std::size_t digits = 0; pos_ < in_.size() && isDigit(in_[pos_]); ++pos_, ++digits) {
        hasParam = true;
        if (digits < kMaxParamDigits)
            value = value * 10 + (in_[pos_] - '0');
    }
    value = std::clamp<std::int64_t>(negative ? -value : value, INT32_MIN, INT32_MAX);
    if (pos_ < in_.size() && in_[pos_] == ' ')
        ++pos_;

    flush();
    if (name == "bin") {
        const auto length = static_cast<std::size_t>(std::max<std::int64_t>(value, 0));
        if (length > in_.size() - pos_)
            return false;
        pos_ += length;
        return true;
    }
    if (!skipFallback())
        word(name, hasParam, static_cast<int>(value));
    return true;
}

// After \uN the next characters are the fallback for readers without Unicode: skip them.
bool Parser::skipFallback() {
    if (fallback_ == 0)
        return false;
    --fallback_;
    return true;
}

void Parser::controlSymbol(char c) {
    star_ = c == '*';
    switch (c) {
    case '\\':
    case '{':
    case '}':
        addByte(c, textCodePage());
        break;
    case '~':
        addText(QString(QChar(0x00A0)));
        break;
    case '_':
        addText(QString(QChar(0x2011)));
        break;
    case '\r':
    case '\n':
        if (top().dest == Destination::Text)
            endParagraph();
        break;
    case '\t':
        addText(QStringLiteral("\t"));
        break;
    default: // \- optional hyphen, \| \: index marks and the like
        break;
    }
}

void Parser::literal(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // A UTF-8 character skipped as a fallback goes with all its continuation bytes.
    if (skippingUtf8_ && (byte & 0xC0) == 0x80)
        return;
    skippingUtf8_ = false;
    if (skipFallback()) {
        skippingUtf8_ = literalUtf8_ && byte >= 0xC0;
        return;
    }
    const Destination dest = top().dest;
    if (dest == Destination::Skip || (dest == Destination::ColorTable && c != ';'))
        return;
    if (c == '\t') {
        flush();
        addText(QStringLiteral("\t"));
        return;
    }
    if (c == ';' && dest != Destination::Text) {
        flush();
        if (dest == Destination::FontTable)
            commitFont();
        else if (dest == Destination::ColorTable) {
            colours_.push_back(colour_);
            colour_ = Colour{};
            lastMark_.reset();
            lastText_.reset();
        }
        return;
    }
    addByte(c, byte >= 0x80 && literalUtf8_ ? kUtf8 : textCodePage());
}

void Parser::word(std::string_view name, bool hasParam, int param) {
    Group& g = top();
    if (star_) {
        star_ = false;
        g.dest = Destination::Skip;
        return;
    }
    if (g.dest == Destination::Skip)
        return;
    const bool on = !hasParam || param != 0;

    if (g.dest == Destination::FontTable) {
        if (name == "f") {
            fontNumber_ = param;
            font_ = Font{};
        } else if (name == "fcharset") {
            font_.codePage = charsetCodePage(param);
        } else if (name == "froman") {
            font_.kind = QFont::Serif;
        } else if (name == "fswiss") {
            font_.kind = QFont::SansSerif;
        } else if (name == "fmodern") {
            font_.kind = QFont::TypeWriter;
        } else if (name == "fscript") {
            font_.kind = QFont::Cursive;
        } else if (name == "fdecor") {
            font_.kind = QFont::Decorative;
        } else if (name == "fprq") {
            font_.fixedPitch = param == 1;
        } else if (name == "cpg") {
            font_.codePage = param;
        } else if (name == "u") {
            font_.name += QChar(static_cast<char16_t>(param < 0 ? param + 65536 : param));
            fallback_ = g.uc;
        } else if (isSkippedDestination(name)) {
            g.dest = Destination::Skip;
        }
        return;
    }
    if (g.dest == Destination::ColorTable) {
        const int component = std::clamp(param, 0, 255);
        if (name == "red")
            colour_.red = component;
        else if (name == "green")
            colour_.green = component;
        else if (name == "blue")
            colour_.blue = component;
        else
            return;
        colour_.automatic = false;
        return;
    }

    if (name == "fonttbl") {
        g.dest = Destination::FontTable;
    } else if (name == "colortbl") {
        g.dest = Destination::ColorTable;
    } else if (isSkippedDestination(name)) {
        g.dest = Destination::Skip;
    } else if (name == "par" || name == "page" || name == "sect" || name == "row") {
        endParagraph();
    } else if (const auto ch = specialCharacter(name)) {
        addText(QString(QChar(*ch)));
    } else if (name == "u") {
        addText(QString(QChar(static_cast<char16_t>(param < 0 ? param + 65536 : param))));
        fallback_ = g.uc;
    } else if (name == "uc") {
        g.uc = std::max(param, 0);
    } else if (name == "ansi") {
        codePage_ = kAnsi;
    } else if (name == "ansicpg") {
        codePage_ = param > 0 ? param : kAnsi;
    } else if (name == "mac") {
        codePage_ = 10000;
    } else if (name == "pc") {
        codePage_ = 437;
    } else if (name == "pca") {
        codePage_ = 850;
    } else if (name == "deff") {
        defaultFont_ = param;
        if (g.ch.font < 0)
            g.ch.font = param;
    } else if (name == "plain") {
        g.ch = CharState{};
        g.ch.font = defaultFont_;
    } else if (name == "b") {
        g.ch.bold = on;
    } else if (name == "i") {
        g.ch.italic = on;
    } else if (name == "ulnone") {
        g.ch.underline = false;
    } else if (name == "ul" || (name.starts_with("ul") && name != "ulc")) {
        g.ch.underline = on; // \uld, \uldb, \ulw, \ulwave ... all underline
    } else if (name == "strike" || name == "striked") {
        g.ch.strike = on;
    } else if (name == "super") {
        g.ch.vertical = 1;
    } else if (name == "sub") {
        g.ch.vertical = -1;
    } else if (name == "nosupersub") {
        g.ch.vertical = 0;
    } else if (name == "fs") {
        g.ch.halfPoints = std::clamp(param, 0, 3276);
    } else if (name == "f") {
        g.ch.font = param;
    } else if (name == "cf") {
        g.ch.foreground = param;
    } else if (name == "cb" || name == "highlight") {
        g.ch.background = param;
    } else if (name == "pard") {
        g.para = ParaState{};
    } else if (name == "ql") {
        g.para.align = Qt::AlignLeft;
    } else if (name == "qc") {
        g.para.align = Qt::AlignHCenter;
    } else if (name == "qr") {
        g.para.align = Qt::AlignRight;
    } else if (name == "qj") {
        g.para.align = Qt::AlignJustify;
    } else if (name == "li") {
        g.para.left = param;
    } else if (name == "ri") {
        g.para.right = param;
    } else if (name == "fi") {
        g.para.firstLine = param;
    } else if (name == "sb") {
        g.para.before = param;
    } else if (name == "sa") {
        g.para.after = param;
    } else if (name == "sl") {
        g.para.lineSpacing = param;
    } else if (name == "slmult") {
        g.para.lineMultiple = on;
    } else if (name == "tqr") {
        g.para.nextTab = QTextOption::RightTab;
    } else if (name == "tqc") {
        g.para.nextTab = QTextOption::CenterTab;
    } else if (name == "tqdec") {
        g.para.nextTab = QTextOption::DelimiterTab;
    } else if (name == "tx") {
        if (g.para.tabs.size() < kMaxTabStops)
            g.para.tabs.emplace_back(param, g.para.nextTab);
        g.para.nextTab = QTextOption::LeftTab;
    }
    // every other control word is ignored
}

int Parser::textCodePage() const {
    if (!groups_.empty()) {
        const auto it = fonts_.find(groups_.back().ch.font);
        if (it != fonts_.end() && it->second.codePage != 0)
            return it->second.codePage;
    }
    return codePage_;
}

void Parser::addByte(char byte, int codePage) {
    if (!pending_.empty() && codePage != pendingCodePage_)
        flush();
    pending_ += byte;
    pendingCodePage_ = codePage;
}

void Parser::flush() {
    if (pending_.empty())
        return;
    const QString text = decode(pending_, pendingCodePage_);
    pending_.clear();
    if (top().dest == Destination::FontTable)
        font_.name += text;
    else
        addText(text);
}

void Parser::addText(const QString& text) {
    if (top().dest == Destination::FontTable) {
        font_.name += text;
        return;
    }
    if (top().dest != Destination::Text)
        return;
    // Text in a row mostly keeps its format: it is made once then.
    if (!lastText_ || !(*lastText_ == top().ch)) {
        lastText_ = top().ch;
        lastTextFormat_ = charFormat(top().ch);
    }
    const QTextCharFormat& format = lastTextFormat_;
    if (!paragraph_.runs.empty() && paragraph_.runs.back().format == format)
        paragraph_.runs.back().text += text;
    else
        paragraph_.runs.push_back(Run{text, format});
}

void Parser::endParagraph() {
    if (top().dest != Destination::Text)
        return;
    // Paragraphs in a row mostly share their formats: they share one copy of each then, so
    // many paragraphs with many tab stops do not each hold their own.
    if (!lastPara_ || !(*lastPara_ == top().para)) {
        lastPara_ = top().para;
        lastBlockFormat_ = blockFormat(top().para);
    }
    if (!lastMark_ || !(*lastMark_ == top().ch)) {
        lastMark_ = top().ch;
        lastMarkFormat_ = charFormat(top().ch);
    }
    paragraph_.format = lastBlockFormat_;
    paragraph_.mark = lastMarkFormat_;
    paragraphs_.push_back(std::move(paragraph_));
    paragraph_ = Paragraph{};
}

void Parser::commitFont() {
    lastMark_.reset(); // formats made before name other fonts
    lastText_.reset();
    if (fontNumber_ >= 0) {
        font_.name = font_.name.trimmed();
        fonts_[fontNumber_] = font_;
    }
    fontNumber_ = -1;
    font_ = Font{};
}

QTextCharFormat Parser::charFormat(const CharState& c) const {
    QTextCharFormat f;
    if (c.bold)
        f.setFontWeight(QFont::Bold);
    if (c.italic)
        f.setFontItalic(true);
    if (c.underline)
        f.setFontUnderline(true);
    if (c.strike)
        f.setFontStrikeOut(true);
    if (c.vertical != 0)
        f.setVerticalAlignment(c.vertical > 0 ? QTextCharFormat::AlignSuperScript
                                              : QTextCharFormat::AlignSubScript);
    if (c.halfPoints > 0)
        f.setFontPointSize(c.halfPoints / 2.0);
    if (const auto it = fonts_.find(c.font); it != fonts_.end() && !it->second.name.isEmpty()) {
        const Font& font = it->second;
        f.setFontFamilies(QStringList{font.name});
        if (font.fixedPitch)
            f.setFontFixedPitch(true);
        if (font.fixedPitch || font.kind)
            f.setFontStyleHint(font.fixedPitch ? QFont::TypeWriter : *font.kind);
    }
    const auto colour = [this](int index) -> std::optional<QColor> {
        if (index < 0 || static_cast<std::size_t>(index) >= colours_.size() ||
            colours_[static_cast<std::size_t>(index)].automatic)
            return std::nullopt;
        const Colour& k = colours_[static_cast<std::size_t>(index)];
        return QColor(k.red, k.green, k.blue);
    };
    if (const auto fg = colour(c.foreground))
        f.setForeground(*fg);
    if (const auto bg = colour(c.background))
        f.setBackground(*bg);
    return f;
}

QTextBlockFormat Parser::blockFormat(const ParaState& p) {
    QTextBlockFormat f;
    if (p.align != Qt::AlignLeft)
        f.setAlignment(p.align);
    if (p.left != 0)
        f.setLeftMargin(p.left / kTwipsPerPixel);
    if (p.right != 0)
        f.setRightMargin(p.right / kTwipsPerPixel);
    if (p.firstLine != 0)
        f.setTextIndent(p.firstLine / kTwipsPerPixel);
    if (p.before != 0)
        f.setTopMargin(p.before / kTwipsPerPixel);
    if (p.after != 0)
        f.setBottomMargin(p.after / kTwipsPerPixel);
    if (p.lineMultiple && p.lineSpacing > 0)
        f.setLineHeight(p.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (!p.lineMultiple && p.lineSpacing > 0)
        f.setLineHeight(p.lineSpacing / kTwipsPerPixel, QTextBlockFormat::MinimumHeight);
    else if (!p.lineMultiple && p.lineSpacing < 0)
        f.setLineHeight(-p.lineSpacing / kTwipsPerPixel, QTextBlockFormat::FixedHeight);
    // Tab stops count from the paragraph's left edge, the layout's from where the first line
    // starts. A hanging indent is a stop of its own unless a stop comes before it, as in word
    // processors.
    const int origin = p.left + p.firstLine;
    QList<QTextOption::Tab> tabs;
    bool hangingStop = p.firstLine >= 0;
    for (const auto& [position, type] : p.tabs) {
        if (position <= origin)
            continue;
        hangingStop = hangingStop || position <= p.left;
        tabs.append(QTextOption::Tab((position - origin) / kTwipsPerPixel, type,
                                     type == QTextOption::DelimiterTab ? QChar('.') : QChar()));
    }
    if (!hangingStop)
        tabs.append(QTextOption::Tab(-p.firstLine / kTwipsPerPixel, QTextOption::LeftTab));
    std::sort(tabs.begin(), tabs.end(), [](const QTextOption::Tab& a, const QTextOption::Tab& b) {
        return a.position < b.position;
    });
    if (!tabs.isEmpty())
        f.setTabPositions(tabs);
    return f;
}

// Writes paragraphs into a document, as they are or as the help window shows them.
//
// Shown, nothing a file holds makes the layout slow. Qt's line layout looks for the end of the
// current word at every line it breaks, so a word of n characters takes time in n squared; and
// it lays out, measures and paints a paragraph as a whole, so a paragraph of megabytes is slow
// at every step. A run of more than kMaxUnbroken characters without a blank gets an invisible
// place to break (a zero-width space) after every kMaxUnbroken characters: no word is that long,
// and a run longer than a line is broken anywhere by the layout all the same. A paragraph goes
// on in a new one, with its format, at the first place to break after kMaxShownParagraph
// characters: a line ends there a little early.
// Each paragraph and each line of the document costs time of its own, in the document and in
// its layout: hundreds of thousands of them take seconds, and the layout's time grows faster
// than their number. After kMaxShownBlocks paragraphs, each further one goes on in the last
// after a line break, in its own character formats but without a paragraph format of its own
// (margins, indents and alignment are the last paragraph's); the length rule above still
// starts new ones. After kMaxShownLineBreaks line breaks (of the text or of such paragraphs), a
// line break shows as a blank. A run of more than kMaxEmptyInARow empty paragraphs shows as
// kMaxEmptyInARow of them.
class ParagraphWriter {
public:
    ParagraphWriter(QTextDocument& doc, bool shown) : cursor_(&doc), shown_(shown) {
        doc.clear();
        // One change for the document's views: a view lays the document out once, not after
        // every paragraph.
        cursor_.beginEditBlock();
    }
    ~ParagraphWriter() {
        write();
        cursor_.endEditBlock();
    }
    ParagraphWriter(const ParagraphWriter&) = delete;
    ParagraphWriter& operator=(const ParagraphWriter&) = delete;

    // `empty`: the paragraph holds no text.
    void startParagraph(const QTextBlockFormat& format, const QTextCharFormat& mark, bool empty) {
        if (shown_) {
            emptyInARow_ = empty ? emptyInARow_ + 1 : 0;
            if (emptyInARow_ > kMaxEmptyInARow)
                return;
        }
        if (first_) {
            cursor_.setBlockFormat(format);
            cursor_.setBlockCharFormat(mark);
            first_ = false;
        } else if (shown_ && blocks_ >= kMaxShownBlocks) {
            add(QChar(QChar::LineSeparator), mark);
            unbroken_ = 0;
            ++length_;
            endIfLong();
            return;
        } else {
            write();
            cursor_.insertBlock(format, mark);
            ++blocks_;
        }
        format_ = format;
        mark_ = mark;
        unbroken_ = 0;
        length_ = 0;
    }

    void addText(const QString& text, const QTextCharFormat& format) {
        if (!shown_) {
            cursor_.insertText(text, format);
            return;
        }
        for (const QChar c : text) {
            const bool breaks = breaksHere(c);
            if (!breaks && unbroken_ == kMaxUnbroken) {
                if (length_ >= kMaxShownParagraph) {
                    goOnInNewParagraph();
                } else {
                    add(QChar(kZeroWidthSpace), format);
                    ++length_;
                }
                unbroken_ = 0;
            }
            add(c, format);
            ++length_;
            unbroken_ = breaks ? 0 : unbroken_ + 1;
            if (breaks)
                endIfLong();
        }
    }

private:
    static bool breaksHere(QChar c) {
        return c == u' ' || c == u'\t' || c == QChar(kZeroWidthSpace) || c == QChar::LineSeparator;
    }

    // Text waits in `pending_` while it keeps its format: the document takes it in one piece.
    void add(QChar c, const QTextCharFormat& format) {
        if (c == QChar::LineSeparator && ++lineBreaks_ > kMaxShownLineBreaks)
            c = u' ';
        if (!pending_.isEmpty() && !(pendingFormat_ == format))
            write();
        if (pending_.isEmpty())
            pendingFormat_ = format;
        pending_ += c;
    }

    void write() {
        if (pending_.isEmpty())
            return;
        cursor_.insertText(pending_, pendingFormat_);
        pending_.clear();
    }

    // At a place to break: a paragraph long enough goes on in a new one.
    void endIfLong() {
        if (length_ >= kMaxShownParagraph)
            goOnInNewParagraph();
    }

    // Goes on in a new paragraph that continues the current one: no space or first-line indent
    // between the two.
    void goOnInNewParagraph() {
        write();
        QTextBlockFormat ended = cursor_.blockFormat();
        ended.setBottomMargin(0);
        cursor_.setBlockFormat(ended);
        QTextBlockFormat next = format_;
        next.setTopMargin(0);
        next.setTextIndent(0);
        cursor_.insertBlock(next, mark_);
        ++blocks_;
        unbroken_ = 0;
        length_ = 0;
    }

    QTextCursor cursor_;
    bool shown_;
    bool first_ = true;
    int blocks_ = 1;      // blocks of the document
    int emptyInARow_ = 0; // empty paragraphs up to the current one
    int lineBreaks_ = 0;  // line breaks written
    QTextBlockFormat format_;
    QTextCharFormat mark_;
    QString pending_;
    QTextCharFormat pendingFormat_;
    std::size_t unbroken_ = 0; // characters since the last place to break
    std::size_t length_ = 0;   // characters of the current paragraph
};

bool readRtfInto(std::string_view bytes, QTextDocument& doc, bool literalUtf8, bool shown) {
    Parser parser(bytes, literalUtf8);
    if (!parser.parse())
        return false;
    ParagraphWriter writer(doc, shown);
    for (const Paragraph& p : parser.paragraphs()) {
        const bool empty = std::all_of(p.runs.begin(), p.runs.end(),
                                       [](const Run& run) { return run.text.isEmpty(); });
        writer.startParagraph(p.format, p.mark, empty);
        for (const Run& run : p.runs)
            writer.addText(run.text, run.format);
    }
    return true;
}

} // namespace

bool readRtf(std::string_view bytes, QTextDocument& doc, bool literalUtf8) {
    return readRtfInto(bytes, doc, literalUtf8, false);
}

void loadRichText(std::string_view fileBytes, QTextDocument& doc) {
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    const DecodedText decoded = decodeText(fileBytes);
    const bool rich = decoded.hadMark ? readRtfInto(decoded.utf8, doc, true, true)
                                      : readRtfInto(fileBytes, doc, false, true);
    if (!rich) {
        ParagraphWriter writer(doc, true);
        forEachLine(decoded.utf8, [&writer](std::string_view line) {
            writer.startParagraph(QTextBlockFormat(), QTextCharFormat(), line.empty());
            writer.addText(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())),
                           QTextCharFormat());
        });
    }
    doc.setUndoRedoEnabled(undo);
}

} // namespace tonalis
