// Whole runs with the real converters in temporary folders. The outputs are read back by mido
// (Debian's python3-mido), which nobody here wrote.

#include "process.h"
#include "run_harness.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace tonalis;
using namespace tonalis::test;

namespace {

const std::string kBin = TONALIS_BIN_DIR;

// Two tracks: tempo, metre and title; then drums with notes 36, 38 and 42 (listed), 40 and 0
// (not listed) among other channel events and a system-exclusive message.
const std::string kDrums = "0, 0, Header, 1, 2, 480\n"
                           "1, 0, Start_track\n"
                           "1, 0, Title_t, \"Fixture\"\n"
                           "1, 0, Tempo, 500000\n"
                           "1, 0, Time_signature, 4, 2, 24, 8\n"
                           "1, 0, End_track\n"
                           "2, 0, Start_track\n"
                           "2, 0, Program_c, 9, 0\n"
                           "2, 0, Control_c, 9, 7, 100\n"
                           "2, 0, Note_on_c, 9, 36, 100\n"
                           "2, 0, Note_on_c, 9, 42, 90\n"
                           "2, 120, Note_off_c, 9, 36, 0\n"
                           "2, 120, Note_on_c, 9, 42, 0\n"
                           "2, 240, Note_on_c, 9, 38, 110\n"
                           "2, 240, Note_on_c, 9, 40, 80\n"
                           "2, 300, Pitch_bend_c, 9, 8192\n"
                           "2, 360, Note_off_c, 9, 38, 64\n"
                           "2, 360, Note_off_c, 9, 40, 0\n"
                           "2, 400, Note_on_c, 9, 0, 50\n"
                           "2, 420, Note_off_c, 9, 0, 0\n"
                           "2, 480, System_exclusive, 3, 126, 0, 247\n"
                           "2, 960, End_track\n"
                           "0, 0, End_of_file\n";
// Notes 42 (mapped to itself) and 40 (unlisted) only: nothing changes.
const std::string kNoChange = "0, 0, Header, 0, 1, 96\n"
                              "1, 0, Start_track\n"
                              "1, 0, Note_on_c, 0, 42, 90\n"
                              "1, 0, Note_on_c, 0, 40, 90\n"
                              "1, 96, Note_off_c, 0, 42, 0\n"
                              "1, 96, Note_off_c, 0, 40, 0\n"
                              "1, 96, End_track\n"
                              "0, 0, End_of_file\n";
const std::string kMap = "36:38,38:36,42:42";
const int kDrumChanges = 4;

struct RealRun : RunHarness {
    fs::path src = root.path() / "src";
    fs::path out = root.path() / "out";
    RealRun() : RunHarness(Converters::Real) {
        fs::create_directories(out);
        writeMap({mapLine(36, 38), mapLine(38, 36), mapLine(42, 42)});
        page.Edit3 = "_x";
    }
    // Writes a MIDI file from CSV text through the real Csvmidi.exe.
    void midi(const fs::path& path, const std::string& csv) {
        const fs::path text = root.path() / "fixture.csv";
        writeText(text, csv);
        fs::create_directories(path.parent_path());
        ASSERT_EQ(executeAndWait(kBin + "/Csvmidi.exe", {text.string(), path.string()}), 0);
        fs::remove(text);
    }
    void folderMode(bool subFolders, bool sameFolder) {
        page.RadioButton1 = false;
        page.CheckBox3 = subFolders;
        page.RadioButton4 = sameFolder;
        page.Edit1 = src.string();
        page.Edit2 = sameFolder ? src.string() : out.string();
    }
    std::size_t count(const std::string& line) const {
        return static_cast<std::size_t>(std::count(logLines().begin(), logLines().end(), line));
    }
};

// mido reads both files and finds every note moved by the map, the unlisted ones gone and
// everything else as it was. Where this build's programs cannot start Python (a Windows build
// run under Wine), the check is left out and the rest of each test still runs.
bool midoAgrees(const fs::path& source, const fs::path& output, int changes) {
    const std::string python = TONALIS_PYTHON;
    if (python.empty()) {
        static const bool said = [] {
            std::cout << "No Python to start here: the mido checks are left out.\n";
            return true;
        }();
        return said;
    }
    const std::string script =
        std::string(TONALIS_SOURCE_DIR) + "/tests/transposition/check_transposed.py";
    return executeAndWait(python, {script, source.string(), output.string(), kMap,
                                   std::to_string(changes)}) == 0;
}

TEST(EndToEnd, SingleFile) {
    RealRun t;
    t.midi(t.src / "Drums.mid", kDrums);
    t.page.Edit1 = (t.src / "Drums.mid").string();
    t.page.Edit2 = t.out.string();
    t.run.Button1Click();
    EXPECT_EQ(t.logLines().back(), "Finished with 1 midi file.");
    EXPECT_EQ(t.count("Done - changed midi 4 times."), 1u);
    EXPECT_EQ(filesBelow(t.out), std::vector<std::string>{"Drums_x.mid"});
    EXPECT_TRUE(midoAgrees(t.src / "Drums.mid", t.out / "Drums_x.mid", kDrumChanges));
    EXPECT_NE(t.setupText().find("<LASTM>map.txt\r\n"), std::string::npos);
}

// Targets written in hexadecimal reach the CSV text as decimal numbers, which Csvmidi.exe reads.
TEST(EndToEnd, HexadecimalTargetsConvert) {
    RealRun t;
    t.writeMap({"36   $26", "38   x24", "42   $2A"});
    t.midi(t.src / "Drums.mid", kDrums);
    t.page.Edit1 = (t.src / "Drums.mid").string();
    t.page.Edit2 = t.out.string();
    t.run.Button1Click();
    EXPECT_TRUE(t.dialogs.boxes.empty());
    EXPECT_EQ(t.logLines().back(), "Finished with 1 midi file.");
    EXPECT_EQ(t.count("Done - changed midi 4 times."), 1u);
    EXPECT_TRUE(midoAgrees(t.src / "Drums.mid", t.out / "Drums_x.mid", kDrumChanges));
}

TEST(EndToEnd, FolderWithAFileWithoutChanges) {
    RealRun t;
    t.midi(t.src / "a.mid", kDrums);
    t.midi(t.src / "b.mid", kDrums);
    t.midi(t.src / "quiet.mid", kNoChange);
    t.midi(t.src / "sub" / "below.mid", kDrums); // folder mode does not look below
    t.folderMode(false, false);
    t.run.Button1Click();
    EXPECT_EQ(t.logLines().back(), "Finished with 3 midi files.");
    EXPECT_EQ(t.count("No notes found in last file to transpose. Cleaning up..."), 1u);
    EXPECT_EQ(filesBelow(t.out), (std::vector<std::string>{"a_x.mid", "b_x.mid"}));
    EXPECT_TRUE(midoAgrees(t.src / "a.mid", t.out / "a_x.mid", kDrumChanges));
    EXPECT_TRUE(midoAgrees(t.src / "b.mid", t.out / "b_x.mid", kDrumChanges));
}

TEST(EndToEnd, SubFoldersWriteBesideEachSource) {
    RealRun t;
    for (const char* f : {"one/a.mid", "two/b.mid", "two/deep/c.mid"})
        t.midi(t.src / f, kDrums);
    t.folderMode(true, true);
    t.run.Button1Click();
    EXPECT_EQ(t.logLines().back(), "Finished with 3 midi files.");
    EXPECT_EQ(filesBelow(t.src),
              (std::vector<std::string>{"one/a.mid", "one/a_x.mid", "two/b.mid", "two/b_x.mid",
                                        "two/deep/c.mid", "two/deep/c_x.mid"}));
    for (const char* f : {"one/a", "two/b", "two/deep/c"})
        EXPECT_TRUE(midoAgrees(t.src / (std::string(f) + ".mid"),
                               t.src / (std::string(f) + "_x.mid"), kDrumChanges))
            << f;
    // Edit2 shows the folder of the last file converted.
    ASSERT_FALSE(t.window.edit2Changes.empty());
    EXPECT_EQ(t.page.Edit2, t.window.edit2Changes.back());
    EXPECT_EQ(fs::path(t.run.CsvPath).parent_path().string(), t.page.Edit2);
    EXPECT_TRUE(t.page.Edit2 == (t.src / "one").string() ||
                t.page.Edit2 == (t.src / "two").string() ||
                t.page.Edit2 == (t.src / "two" / "deep").string());
}

TEST(EndToEnd, FailingTransposerFileStopsOnFileOne) {
    RealRun t;
    t.writeMap({mapLine(36, 38), mapLine(36, 40)});
    t.midi(t.src / "a.mid", kDrums);
    t.midi(t.src / "b.mid", kDrums);
    t.folderMode(false, false);
    t.run.Button1Click();
    EXPECT_EQ(t.logLines().back(), "Error - Source 36 duplicated in another line");
    const auto left = filesBelow(t.out);
    ASSERT_EQ(left.size(), 1u); // file 1's CSV file, nothing else
    EXPECT_EQ(left[0].substr(1), "_x.csv");
    EXPECT_EQ(t.setupText(), kSetupText);
}

TEST(EndToEnd, NamesThatAShellWouldReadReachTheConverterIntact) {
    RealRun t;
#ifdef _WIN32
    // Windows allows no double quote in a file name; the rest is what cmd.exe would read.
    const std::string folder = "q 'x' $(touch pwned1) `touch pwned2`; echo pwned3 & %PATH%";
    const std::vector<std::string> names = {"a $(touch pwned4).mid", "b '; touch pwned5 #.mid",
                                            "c `touch pwned6` & %TEMP% ^& x.mid"};
#else
    const std::string folder = "q \"x\" $(touch pwned1) `touch pwned2`; echo pwned3 & %PATH%";
    const std::vector<std::string> names = {"a $(touch pwned4).mid", "b \"; touch pwned5 #.mid",
                                            "c `touch pwned6` & %TEMP%.mid"};
#endif
    t.src = t.root.path() / folder;
    for (const auto& name : names)
        t.midi(t.src / name, kDrums);
    t.folderMode(false, true);
    t.run.Button1Click();
    EXPECT_EQ(t.logLines().back(), "Finished with 3 midi files.");

    // The same for one file on its own, and with the target in an awkward folder too.
    RealRun one;
    one.src = one.root.path() / folder;
    one.out = one.root.path() / "o; `touch pwned7` $(touch pwned8)";
    fs::create_directories(one.out);
    one.midi(one.src / names[1], kDrums);
    one.page.Edit1 = (one.src / names[1]).string();
    one.page.Edit2 = one.out.string();
    one.run.Button1Click();
    EXPECT_EQ(one.logLines().back(), "Finished with 1 midi file.");
    EXPECT_NE(
        readText(one.app / "run.bat").find(names[1].substr(0, names[1].size() - 4) + "_x.csv"),
        std::string::npos);

    for (const auto& name : names) {
        const std::string base = name.substr(0, name.size() - 4);
        EXPECT_TRUE(midoAgrees(t.src / name, t.src / (base + "_x.mid"), kDrumChanges)) << name;
    }
    EXPECT_TRUE(midoAgrees(one.src / names[1],
                           one.out / (names[1].substr(0, names[1].size() - 4) + "_x.mid"),
                           kDrumChanges));
    // Nothing ran but the converters: no file named by a command exists anywhere.
    for (const fs::path& place : {t.root.path(), one.root.path(), fs::current_path()})
        for (const auto& f : filesBelow(place))
            EXPECT_NE(fs::path(f).filename().string().rfind("pwned", 0), 0u) << f;
}

TEST(EndToEnd, FailedMidiToCsvStopsTheRun) {
    RealRun t;
    writeText(t.src / "broken.mid", "this is no midi file");
    t.page.Edit1 = (t.src / "broken.mid").string();
    t.page.Edit2 = t.out.string();
    t.run.Button1Click();
    // The converter's own first error line, naming the file and the reason, follows ours.
    const auto& log = t.logLines();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2],
              "Error - Midicsv.exe could not convert " + t.page.Edit1 + " (exit code 1)");
    EXPECT_EQ(log.back(), "Midicsv.exe: " + t.page.Edit1 +
                              ": byte 0: not a Standard MIDI File: no MThd header");
    ASSERT_EQ(t.dialogs.boxes.size(), 1u);
    EXPECT_EQ(t.dialogs.boxes[0].kind, BoxKind::Error);
    EXPECT_TRUE(filesBelow(t.out).empty());
    EXPECT_EQ(t.setupText(), kSetupText);
}

TEST(EndToEnd, ADamagedFileIsConvertedWithOneWarningLine) {
    // Midicsv.exe reads around the damage and says so; the log gives its first warning for the
    // file, and the run converts the file as far as it goes.
    RealRun t;
    t.midi(t.src / "Drums.mid", kDrums);
    const std::string whole = readText(t.src / "Drums.mid");
    const std::size_t track2 = whole.find("MTrk", 15);
    std::string moreTracks = whole;
    moreTracks[11] = 3;
    std::string hugeLength = whole;
    hugeLength.replace(track2 + 4, 4, "\xFF\xFF\xFF\xF0");
    const struct {
        const char* name;
        std::string bytes;
        std::string warning; // after "Warning - <file>: "
    } rows[] = {
        // Without the last track's End_track (a two-byte time step and three bytes): two
        // warnings, the first is logged.
        {"cut short", whole.substr(0, whole.size() - 5),
         "byte " + std::to_string(track2) + ": track chunk length " +
             std::to_string(whole.size() - track2 - 8) +
             " runs past the end of the file; read to the end"},
        {"more tracks named than held", moreTracks,
         "byte 10: the header names 3 tracks, the file holds 2"},
        {"track length 0xFFFFFFF0", hugeLength,
         "byte " + std::to_string(track2) +
             ": track chunk length 4294967280 runs past the end of the file; read to the end"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(t.out);
        fs::create_directories(t.out);
        writeText(t.src / "Damaged.mid", row.bytes);
        t.page.Edit1 = (t.src / "Damaged.mid").string();
        t.page.Edit2 = t.out.string();
        t.run.Button1Click();
        EXPECT_EQ(t.logLines(), (std::vector<std::string>{
                                    "Number of files to convert = 1",
                                    "Source file = " + t.page.Edit1,
                                    "Warning - " + t.page.Edit1 + ": " + row.warning,
                                    "New csv file created: " + (t.out / "Damaged_x.csv").string(),
                                    "Done - changed midi 4 times.",
                                    "Finished with 1 midi file.",
                                }));
        EXPECT_TRUE(t.dialogs.boxes.empty());
        EXPECT_EQ(filesBelow(t.out), std::vector<std::string>{"Damaged_x.mid"});
    }
}

TEST(EndToEnd, FailedCsvToMidiKeepsTheCsvFile) {
    RealRun t;
    t.midi(t.src / "a.mid", kDrums);
    fs::create_directories(t.out / "a_x.mid"); // a folder where the new file would go
    t.page.Edit1 = (t.src / "a.mid").string();
    t.page.Edit2 = t.out.string();
    t.run.Button1Click();
    const auto& log = t.logLines();
    ASSERT_GE(log.size(), 2u);
    const std::string& error = log[log.size() - 2];
    EXPECT_EQ(
        error.rfind("Error - Csvmidi.exe could not convert " + (t.out / "a_x.csv").string(), 0), 0u)
        << error;
    // Csvmidi.exe's own line names the file it could not write.
    EXPECT_EQ(log.back().rfind("Csvmidi.exe: " + (t.out / "a_x.mid").string() + ": ", 0), 0u)
        << log.back();
    EXPECT_EQ(t.count("Done - changed midi 4 times."), 0u);
    EXPECT_TRUE(fs::is_regular_file(t.out / "a_x.csv"));
    EXPECT_TRUE(fs::is_directory(t.out / "a_x.mid"));
    EXPECT_EQ(t.setupText(), kSetupText);
}

TEST(EndToEnd, EmptySuffixInTheSourceFolderIsRefused) {
    RealRun t;
    t.midi(t.src / "a.mid", kDrums);
    t.midi(t.src / "b.mid", kDrums);
    const std::string before = readText(t.src / "a.mid");
    t.folderMode(false, true);
    t.page.Edit3 = "";
    t.run.Button1Click();
    EXPECT_EQ(t.logLines().back().rfind("Fail - The new file would overwrite a source file ", 0),
              0u);
    EXPECT_EQ(readText(t.src / "a.mid"), before);
    EXPECT_EQ(filesBelow(t.src), (std::vector<std::string>{"a.mid", "b.mid"}));
}

TEST(EndToEnd, CapitalExtensionConvertsUnderItsOwnName) {
    RealRun t;
    t.midi(t.src / "Song.MID", kDrums);
    t.midi(t.src / "other.Mid", kDrums);
    t.folderMode(false, false);
    t.run.Button1Click();
    EXPECT_EQ(t.logLines().back(), "Finished with 2 midi files.");
    EXPECT_TRUE(midoAgrees(t.src / "Song.MID", t.out / "Song_x.mid", kDrumChanges));
    EXPECT_TRUE(midoAgrees(t.src / "other.Mid", t.out / "other_x.mid", kDrumChanges));
}

} // namespace
