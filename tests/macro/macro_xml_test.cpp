/*
 * Saves macros through Button4Click and parses the files with Qt's XML reader, so well-formedness
 * is judged by code outside the program. Each test fills the page's fields, queues a save answer,
 * clicks, then reads the bytes back. The first pins layout and command counts for the fixture's
 * map; the second compares awkward text with what a reader gets.
 */
#include "run_fixture.h"

#include "files.h"

#include <QByteArray>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace tonalis;

namespace {

// The test bodies derive from this class, so protected inheritance still lets them use page,
// dialogs and run directly.
class MacroXmlTest : public testing::Test, protected MacroRunFixture {};

} // namespace

TEST_F(MacroXmlTest, SavedMacroIsWellFormedXmlWithCrLfLines) {
    page.Edit4 = R"(Kick & Snare "A")";
    page.Edit6 = "<Drums>";
    page.Edit5 = "Größe > 3";
    makeOut();
    dialogs.saveAnswers.push_back(out("drums"));
    run.Button4Click();

    const std::string bytes = readFile(out("drums.studioonemacro"));
    EXPECT_EQ(bytes.rfind(R"(<?xml version="1.0" encoding="UTF-8"?>)"
                          "\r\n",
                          0),
              0u)
        << "no byte-order mark, declaration first";
    std::size_t lines = 0;
    // Both directions are checked, so lines counts CR LF pairs.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ++lines;
            EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "lone LF at byte " << i;
        } else if (bytes[i] == '\r') {
            EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "lone CR at byte " << i;
        }
    }
    EXPECT_EQ(bytes.substr(bytes.size() - 10), "</Macro>\r\n");
    EXPECT_EQ(lines, 215u);

    QXmlStreamReader xml(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    std::map<std::string, int> elements;
    std::map<std::string, int> commands;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartDocument:
            EXPECT_EQ(xml.documentVersion().toString(), "1.0");
            EXPECT_EQ(xml.documentEncoding().toString(), "UTF-8");
            break;
        case QXmlStreamReader::StartElement: {
            const auto name = xml.name().toString().toStdString();
            ++elements[name];
            const auto attrs = xml.attributes();
            if (name == "Macro") {
                // The name was counted just above, so a size of 1 means no other element name came
                // first.
                EXPECT_EQ(elements.size(), 1u) << "Macro is the root";
                ASSERT_EQ(attrs.size(), 3);
                EXPECT_EQ(attrs[0].name().toString(), "title");
                EXPECT_EQ(attrs[1].name().toString(), "group");
                EXPECT_EQ(attrs[2].name().toString(), "description");
                EXPECT_EQ(attrs[0].value().toString(), QString::fromUtf8(page.Edit4));
                EXPECT_EQ(attrs[1].value().toString(), QString::fromUtf8(page.Edit6));
                EXPECT_EQ(attrs[2].value().toString(), QString::fromUtf8(page.Edit5));
            } else if (name == "CommandElement") {
                ++commands[attrs.value("name").toString().toStdString()];
            }
            break;
        }
        default:
            break;
        }
    }
    // A parse error also makes atEnd() true; stopping here keeps half-read counts from being
    // compared.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line "
                                 << xml.lineNumber();
    EXPECT_EQ(elements, (std::map<std::string, int>{
                            {"Macro", 1}, {"CommandElement", 27}, {"CommandArgument", 168}}));
    // 9 + 9 + 8 + 1 = 27, the CommandElement total above; the 9 selections equal 8 transpositions
    // plus 1 deletion.
    EXPECT_EQ(commands,
              (std::map<std::string, int>{
                  {"Deselect All", 9}, {"Select Notes", 9}, {"Transpose", 8}, {"Delete", 1}}));
}

TEST_F(MacroXmlTest, AnyTypedTextGivesWellFormedXml) {
    // A parser turns raw tabs and line breaks in an attribute into spaces, so they survive only as
    // character references. Characters XML 1.0 forbids and bytes that are not UTF-8 are dropped.
    // The length 9 carries the string past its NUL; "c" and "bad" are separate literals because
    // the hex escape before them would swallow their letters.
    struct Case {
        std::string typed, read; // in a field; read back from the saved file
    } cases[] = {
        {"Kick\tA\r\nB\nC\rD", "Kick\tA\r\nB\nC\rD"},
        {std::string("a\0b\x01\x08\x0B\x0C\x1B\x1F", 9) + "c", "abc"},
        {"x\xEF\xBF\xBE\xEF\xBF\xBFy", "xy"},
        {"\xFF\xFE"
         "bad\xC3",
         "bad"},
        {"]]> <!-- & \" '", "]]> <!-- & \" '"},
    };
    makeOut();
    for (const auto& c : cases) {
        page.Edit4 = c.typed;
        // The differing additions expose swapped fields, and put the cut-off C3 before a space in
        // the group but last in the title.
        page.Edit5 = "D " + c.typed;
        page.Edit6 = c.typed + " G";
        dialogs.saveAnswers.push_back(out("any"));
        run.Button4Click();

        const std::string bytes = readFile(out("any.studioonemacro"));
        QXmlStreamReader xml(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Macro") {
                const auto attrs = xml.attributes();
                EXPECT_EQ(attrs.value("title").toString().toStdString(), c.read);
                EXPECT_EQ(attrs.value("description").toString().toStdString(), "D " + c.read);
                EXPECT_EQ(attrs.value("group").toString().toStdString(), c.read + " G");
            }
        }
        EXPECT_FALSE(xml.hasError())
            << xml.errorString().toStdString() << " for " << testing::PrintToString(c.typed);
    }
}
