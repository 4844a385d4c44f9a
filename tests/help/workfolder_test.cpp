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
#include "transposition_run.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Both macros must expand to string literals, since they are joined to the following literal at
// compile time.
const std::string kData = TONALIS_SOURCE_DIR "/data";
const std::string kWorkfolder = TONALIS_BIN_DIR "/../workfolder";

std::vector<std::string> shippedMaps() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kData + "/transposer"))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order; sorting keeps traces and failures in the same
    // sequence on each machine.
    std::sort(names.begin(), names.end());
    return names;
}

// Sample CSV files, relative to data/samples.
std::vector<std::string> sampleCsvFiles() {
    std::vector<std::string> names;
    // Recurses and keeps the subfolder in the name, as in more/gm_ride_fill.csv, because the built
    // MIDI files are looked up under the same relative path.
    for (const auto& entry : fs::recursive_directory_iterator(kData + "/samples"))
        if (entry.path().extension() == ".csv")
            names.push_back(fs::relative(entry.path(), kData + "/samples").string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ShippedData, EveryTransposerFileIsValidAndExplainsItselfAfterItsFooter) {
    const auto maps = shippedMaps();
    // Guards against an empty folder, where the loop below would pass without checking anything.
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
        // rfind with position 0 is a prefix test, so a footer such as "END of the map" also
        // counts.
        while (footer < raw.count() && raw.get(footer).rfind("END", 0) != 0)
            ++footer;
        // Also catches a file without a footer: the scan then stops at count(), and count() + 1 is
        // not below count().
        ASSERT_LT(footer + 1, raw.count()) << "no comment after the footer";
        EXPECT_FALSE(raw.get(footer + 1).empty());
    }
}

TEST(ShippedData, SetupListsOnlyShippedFilesAndOffersEveryOneOnBothPages) {
    tonalis::LineBuffer memoView;
    const tonalis::SetupLists lists = tonalis::ReadSetupFile(kData + "/setup.txt", memoView);
    const auto maps = shippedMaps();
    const std::set<std::string> shipped(maps.begin(), maps.end());
    // Checking both directions makes each page's list and the shipped set hold the same names; a
    // list that merely repeats a name would still pass.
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
        // The whole paragraph must equal the heading, so a mention inside running text does not
        // count as one.
        while (block.isValid() && block.text() != QString::fromUtf8(heading))
            block = block.next();
        ASSERT_TRUE(block.isValid());
        EXPECT_EQ(block.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    }
    // No control word shows as text; escaped characters do.
    EXPECT_FALSE(text.contains(QRegularExpression(R"(\\[a-z]+)"))) << text.toStdString();
    EXPECT_FALSE(text.contains('{') || text.contains('}'));
    // The text sought is <MIDIFILE\>. Its backslash comes from an escape in the RTF and does not
    // trip the pattern above, which needs a lower-case letter after the backslash.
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
    // Compares contents, not just presence, so a stale copy in the working folder fails.
    for (const std::string& map : shippedMaps())
        EXPECT_EQ(tonalis::readFile(kWorkfolder + "/transposer/" + map),
                  tonalis::readFile(kData + "/transposer/" + map));
}

// The samples are our CSV text turned into MIDI by Csvmidi.exe; Midicsv.exe gives the same
// records back.
TEST(Workfolder, HoldsTheConvertersAndTheSampleGrooves) {
    const std::string midicsv = kWorkfolder + "/Midicsv.exe";
    // Looks in the build's binary folder, not in the working folder: converters that were built
    // but never copied must fail below instead of skipping the test.
    if (!tonalis::fileExists(TONALIS_BIN_DIR "/Midicsv.exe"))
        GTEST_SKIP() << "the converters are not part of this build";
    ASSERT_TRUE(tonalis::fileExists(midicsv));
    ASSERT_TRUE(tonalis::fileExists(kWorkfolder + "/Csvmidi.exe"));
    const auto samples = sampleCsvFiles();
    ASSERT_GE(samples.size(), 3u);
    tonalis::testing_support::TempDir tmp;
    for (const std::string& csv : samples) {
        SCOPED_TRACE(csv);
        // Cuts the four characters of ".csv": more/gm_ride_fill.csv leads to
        // samples/more/gm_ride_fill.mid.
        const std::string midi = kWorkfolder + "/samples/" + csv.substr(0, csv.size() - 4) + ".mid";
        ASSERT_TRUE(tonalis::fileExists(midi));
        const std::string back = tmp / "back.csv";
        // back.csv is reused for each sample, so a failed conversion must stop here; otherwise the
        // previous sample's output would be compared.
        ASSERT_EQ(tonalis::executeAndWait(midicsv, {midi, back}), 0);
        std::string expected;
        // Lines starting with # are comments of the source text and cannot come back from MIDI, so
        // they are left out of the expected records. Each remaining line is ended with a plain
        // newline.
        for (const std::string& line :
             tonalis::splitLines(tonalis::readFile(kData + "/samples/" + csv)))
            if (line.rfind('#', 0) != 0)
                expected += line + "\n";
        EXPECT_EQ(tonalis::readFile(back), expected);
    }
}

// Gives the run the window it requires while ignoring its callbacks, so the whole conversion works
// without a GUI.
class QuietWindow : public tonalis::RunWindow {
    void Edit2Changed(const std::string&) override {}
    void resetLogStyle() override {}
    void idle() override {}
};

// The note numbers of the note-on records of a MIDI file, read back through Midicsv.exe.
std::set<int> notesOf(const std::string& midicsv, const std::string& midi, const std::string& csv) {
    std::set<int> notes;
    // No MIDI note is -1, so a failed conversion can never equal an expected set.
    if (tonalis::executeAndWait(midicsv, {midi, csv}) != 0)
        return {-1};
    for (const std::string& line : tonalis::splitLines(tonalis::readFile(csv))) {
        const auto at = line.find("Note_on_c, ");
        // In "2, 0, Note_on_c, 9, 36, 100" the searched text is 11 characters long, so at + 11
        // stands on the channel 9. The next ", " ends the channel, and two characters further stoi
        // reads 36 and stops at the comma. Note-ons with velocity 0 are counted too.
        if (at != std::string::npos)
            notes.insert(std::stoi(line.substr(line.find(", ", at + 11) + 2)));
    }
    return notes;
}

// A fresh copy of the working folder: every shipped map on every sample groove. A file whose
// notes the map does not change gets no new file.
TEST(Workfolder, EveryMapWorksOnTheSamples) {
    if (!tonalis::fileExists(TONALIS_BIN_DIR "/Midicsv.exe"))
        GTEST_SKIP() << "the converters are not part of this build";
    using Notes = std::set<int>;
    // Maps a shipped file to the samples it changes, named without their folder, and to the notes
    // then found. A sample that is not listed must produce no file, so the identity template has
    // an empty entry. These are sets: swapping 36 and 38 leaves both numbers present, so the
    // Swap_Kick_Snare rows show that a file was written with these notes, not which hit moved.
    const std::map<std::string, std::map<std::string, Notes>> expected = {
        {"GM_to_AltKit.txt",
         {{"gm_rock_groove", {22, 24, 26, 30, 34}},
          {"gm_funk_groove", {24, 26, 27, 30, 32, 34}},
          {"gm_ride_fill", {12, 13, 16, 17, 18, 19, 20, 21, 23, 24, 26}}}},
        {"AltKit_to_GM.txt", {{"altkit_rock_groove", {36, 38, 42, 46, 49}}}},
        {"Swap_Kick_Snare.txt",
         {{"gm_rock_groove", {36, 38, 42, 46, 49}},
          {"gm_funk_groove", {36, 38, 39, 42, 44, 46}},
          {"gm_ride_fill", {36, 38, 41, 43, 45, 47, 48, 50, 51, 53, 57}}}},
        {"GM_Hats_to_Ride.txt",
         {{"gm_rock_groove", {36, 38, 49, 51, 53}}, {"gm_funk_groove", {36, 38, 44, 51, 53}}}},
        {"GM_Identity_Template.txt", {}},
    };
    // Each of the five maps runs on each of these four, which makes twenty runs.
    const std::vector<std::string> samples = {"gm_rock_groove", "gm_funk_groove",
                                              "altkit_rock_groove", "more/gm_ride_fill"};

    tonalis::testing_support::TempDir tmp;
    const fs::path app = tmp.path() / "work";
    // The runs work on a copy, so whatever they write there stays out of the built folder.
    fs::copy(kWorkfolder, app, fs::copy_options::recursive);
    // The program works inside its working folder.
    struct Inside {
        // Saved by the member initializer, before the constructor body changes the folder. The
        // destructor restores it even when a fatal assertion leaves the test early, and it runs
        // before tmp is destroyed because inside is declared later.
        fs::path previous = fs::current_path();
        explicit Inside(const fs::path& folder) { fs::current_path(folder); }
        ~Inside() { fs::current_path(previous); }
    } inside(app);
    // A newly shipped map fails here until its expected results are added above.
    ASSERT_EQ(shippedMaps().size(), expected.size());
    for (const auto& [map, outputs] : expected) {
        for (const std::string& sample : samples) {
            SCOPED_TRACE(map + " on " + sample);
            const fs::path out = tmp.path() / "out";
            // An output file left by the previous map on the same sample would look like a result
            // of this run.
            fs::remove_all(out);
            fs::create_directory(out);
            tonalis::PageOne page;
            page.ComboBox1 = map;
            page.Edit1 = (app / "samples" / (sample + ".mid")).string();
            page.Edit2 = out.string();
            page.RadioButton4 = false;
            tonalis::Memos memos;
            tonalis::RunLog log(memos.MemoLog);
            tonalis::ScriptedDialogs dialogs;
            QuietWindow window;
            tonalis::TranspositionRun run(app.string(), page, memos, log, dialogs, window);
            run.Button1Click();
            EXPECT_TRUE(dialogs.boxes.empty()) << memos.MemoLog.text();
            // The count covers processed files: it is 1 even when the map changes nothing and no
            // file is written.
            EXPECT_EQ(memos.MemoLog.lines().back(), "Finished with 1 midi file.");

            const std::string name = fs::path(sample).filename().string();
            const auto it = outputs.find(name);
            const fs::path result = out / (name + "_converted_to_XXX.mid");
            // Checks both directions: a missing result and an unwanted one fail alike. It is fatal
            // because the notes are read from that file next.
            ASSERT_EQ(fs::exists(result), it != outputs.end()) << memos.MemoLog.text();
            if (it != outputs.end()) {
                EXPECT_EQ(notesOf((app / "Midicsv.exe").string(), result.string(),
                                  (tmp.path() / "result.csv").string()),
                          it->second);
            }
        }
    }
}

} // namespace

TEST(ShippedData, HelpExplainsIntermediatePitchesOfMacros) {
    QTextDocument doc;
    ASSERT_TRUE(tonalis::readRtf(tonalis::readFile(kData + "/Help.rtf"), doc));
    const QString text = doc.toPlainText();
    const auto macros = text.indexOf("Page 2: SO Macros");
    const auto intermediate = text.indexOf("Intermediate pitches.");
    const auto transposerFile = text.indexOf("The transposer file");
    // indexOf gives the first occurrence, or -1 when the text is absent. With this position known
    // to be valid, an absent "Intermediate pitches." fails the first comparison below, and an
    // absent next heading fails the second.
    ASSERT_GE(macros, 0);
    // In the macro section, before the next heading.
    EXPECT_GT(intermediate, macros);
    EXPECT_LT(intermediate, transposerFile);
    EXPECT_TRUE(text.contains(QString::fromUtf8("beginning \u201CWarning - \u201D")));
}
