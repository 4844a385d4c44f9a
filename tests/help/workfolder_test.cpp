// What the build ships in a working folder: the data files pass their own rules, and the
// assembled folder holds what the program needs.

#include "../support/temp_dir.h"

#include "files.h"
#include "line_buffer.h"
#include "log.h"
#include "process.h"
#include "rtf_reader.h"
#include "setup_file.h"
#include "trans_file.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kData = TONALIS_SOURCE_DIR "/data";
const std::string kWorkfolder = TONALIS_BIN_DIR "/../workfolder";

std::vector<std::string> shippedMaps() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kData + "/transposer"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Sample CSV files, relative to data/samples.
std::vector<std::string> sampleCsvFiles() {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(kData + "/samples"))
        if (entry.path().extension() == ".csv")
            names.push_back(fs::relative(entry.path(), kData + "/samples").string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ShippedData, EveryTransposerFileIsValidAndExplainsItselfAfterItsFooter) {
    const auto maps = shippedMaps();
    ASSERT_GE(maps.size(), 3u);
    for (const std::string& name : maps) {
        SCOPED_TRACE(name);
        tonalis::LineBuffer memoData, logLines;
        tonalis::RunLog log(logLines, true);
        EXPECT_EQ(tonalis::LoadMidiTrans(kData, name, memoData, log), 1) << logLines.text();
        EXPECT_GT(memoData.count(), 0u);

        tonalis::LineBuffer raw;
        raw.load(kData + "/transposer/" + name);
        std::size_t footer = 0;
        while (footer < raw.count() && raw.get(footer).rfind("END", 0) != 0)
            ++footer;
        ASSERT_LT(footer + 1, raw.count()) << "no comment after the footer";
        EXPECT_FALSE(raw.get(footer + 1).empty());
    }
}

TEST(ShippedData, SetupListsOnlyShippedFilesAndOffersEveryOneOnBothPages) {
    tonalis::LineBuffer memoView;
    const tonalis::SetupLists lists = tonalis::ReadSetupFile(kData + "/setup.txt", memoView);
    const auto maps = shippedMaps();
    const std::set<std::string> shipped(maps.begin(), maps.end());
    for (const auto* items : {&lists.page1Items, &lists.page2Items}) {
        for (const std::string& item : *items)
            EXPECT_TRUE(shipped.count(item)) << "not shipped: '" << item << "'";
        for (const std::string& map : maps)
            EXPECT_NE(std::find(items->begin(), items->end(), map), items->end())
                << "not offered: " << map;
    }
    EXPECT_TRUE(shipped.count(lists.lastUsed)) << "last used: '" << lists.lastUsed << "'";
}

TEST(ShippedData, HelpDocumentReadsAsRichTextWithBoldHeadings) {
    QTextDocument doc;
    ASSERT_TRUE(tonalis::readRtf(tonalis::readFile(kData + "/Help.rtf"), doc));
    const QString text = doc.toPlainText();
    for (const char* heading : {"Tonalis Help", "Getting started", "Page 1: Midi File Transposer",
                                "Page 2: SO Macros", "The transposer file", "The setup file"}) {
        SCOPED_TRACE(heading);
        QTextBlock block = doc.begin();
        while (block.isValid() && block.text() != QString::fromUtf8(heading))
            block = block.next();
        ASSERT_TRUE(block.isValid());
        EXPECT_EQ(block.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    }
    // No control word shows as text; escaped characters do.
    EXPECT_FALSE(text.contains(QRegularExpression(R"(\\[a-z]+)"))) << text.toStdString();
    EXPECT_FALSE(text.contains('{') || text.contains('}'));
    EXPECT_TRUE(text.contains("<MIDIFILE\\>"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("60\u201381")));
    // The help and the README name every map that comes with the program.
    const std::string readme = tonalis::readFile(kData + "/README.html");
    for (const std::string& map : shippedMaps()) {
        EXPECT_TRUE(text.contains(QString::fromStdString(map))) << map;
        EXPECT_NE(readme.find(map), std::string::npos) << map;
    }
}

TEST(Workfolder, HoldsTheDataFiles) {
    for (const char* name : {"setup.txt", "Help.rtf", "README.html"})
        EXPECT_TRUE(tonalis::fileExists(kWorkfolder + "/" + name)) << name;
    for (const std::string& map : shippedMaps())
        EXPECT_EQ(tonalis::readFile(kWorkfolder + "/transposer/" + map),
                  tonalis::readFile(kData + "/transposer/" + map));
}

// The samples are our CSV text turned into MIDI by Csvmidi.exe; Midicsv.exe gives the same
// records back.
TEST(Workfolder, HoldsTheConvertersAndTheSampleGrooves) {
    const std::string midicsv = kWorkfolder + "/Midicsv.exe";
    if (!tonalis::fileExists(TONALIS_BIN_DIR "/Midicsv.exe"))
        GTEST_SKIP() << "the converters are not part of this build";
    ASSERT_TRUE(tonalis::fileExists(midicsv));
    ASSERT_TRUE(tonalis::fileExists(kWorkfolder + "/Csvmidi.exe"));
    const auto samples = sampleCsvFiles();
    ASSERT_GE(samples.size(), 3u);
    tonalis::testing_support::TempDir tmp;
    for (const std::string& csv : samples) {
        SCOPED_TRACE(csv);
        const std::string midi = kWorkfolder + "/samples/" + csv.substr(0, csv.size() - 4) + ".mid";
        ASSERT_TRUE(tonalis::fileExists(midi));
        const std::string back = tmp / "back.csv";
        ASSERT_EQ(tonalis::executeAndWait(midicsv, {midi, back}), 0);
        std::string expected;
        for (const std::string& line :
             tonalis::splitLines(tonalis::readFile(kData + "/samples/" + csv)))
            if (line.rfind('#', 0) != 0)
                expected += line + "\n";
        EXPECT_EQ(tonalis::readFile(back), expected);
    }
}

} // namespace
