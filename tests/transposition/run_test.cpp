// The run with stand-in converters that copy their input: the "MIDI" files here hold CSV text,
// so what the run did can be read straight from its outputs.

#include "../support/child_process.h"
#include "errors.h"
#include "files.h"
#include "run_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sstream>
#include <sys/stat.h>

using namespace tonalis;
using namespace tonalis::test;

namespace {

// Note 36 sounds and ends, so a map that lists it changes two events. The Note_on_c for 40 at tick
// 10 is absent from the map 36 -> 38, and a run with other changes drops that line, as kSongMapped
// shows. Lines end in LF here and in CR LF once the run has saved them.
const std::string kSong = "0, 0, Header, 1, 1, 480\n"
                          "1, 0, Start_track\n"
                          "1, 0, Note_on_c, 9, 36, 100\n"
                          "1, 10, Note_off_c, 9, 36, 0\n"
                          "1, 10, Note_on_c, 9, 40, 100\n"
                          "1, 20, End_track\n"
                          "0, 0, End_of_file\n";
// kSong after the map 36 -> 38, as the run saves it.
const std::string kSongMapped = "0, 0, Header, 1, 1, 480\r\n"
                                "1, 0, Start_track\r\n"
                                "1, 0, Note_on_c, 9, 38, 100\r\n"
                                "1, 10, Note_off_c, 9, 38, 0\r\n"
                                "1, 20, End_track\r\n"
                                "0, 0, End_of_file\r\n";
// Only a note the map does not list: nothing changes.
const std::string kNoChange = "0, 0, Header, 1, 1, 480\n"
                              "1, 0, Note_on_c, 9, 40, 100\n"
                              "1, 20, End_track\n";

// A harness with source and target folders and a one-line map. The base is built first, so root
// exists when src and out are worked out from it. Only out is created here; src is just a path
// until a test writes into it, and a test may point it elsewhere before calling single() or
// folder().
struct StandInRun : RunHarness {
    fs::path src = root.path() / "src";
    fs::path out = root.path() / "out";
    StandInRun() {
        fs::create_directories(out);
        // The map is written under the default name map.txt, the same name the base put in
        // ComboBox1. A test that calls writeMap() again replaces this map, and one that changes
        // ComboBox1 leaves it unused.
        writeMap({mapLine(36, 38)});
        // The suffix goes between base name and extension: a.mid gives a_x.csv on the way and
        // a_x.mid at the end. Tests that set it to an empty string must do so after construction.
        page.Edit3 = "_x";
    }
    // Sets the page for a run over one file. The target is out, so source and result lie in
    // different folders even where the suffix is emptied.
    void single(const std::string& name, const std::string& text) {
        writeText(src / pathOf(name), text);
        page.RadioButton1 = true;
        page.Edit1 = textOf(src / pathOf(name));
        page.Edit2 = out.string();
    }
    // Sets the page for a run over a folder. Names may hold subfolders, such as "two/deep/c.mid";
    // these are taken in only with subFolders set. With sameFolder unset, the results go to out.
    void folder(const std::vector<std::pair<std::string, std::string>>& files, bool subFolders,
                bool sameFolder) {
        for (const auto& [name, text] : files)
            writeText(src / pathOf(name), text);
        page.RadioButton1 = false;
        page.CheckBox3 = subFolders;
        page.RadioButton4 = sameFolder;
        page.Edit1 = src.string();
        // Edit2 is filled in for both choices. In a run with subfolders it is only the starting
        // value, as the run changes it to the folder of the file in hand.
        page.Edit2 = sameFolder ? src.string() : out.string();
    }
};

// The whole path of one file: converter, map, converter, clean-up, setup file. The accented name
// is there because the log keeps it as UTF-8 while run.bat needs another encoding.
TEST(Run, SingleFile) {
    StandInRun t;
    t.single("Chanté.mid", kSong);
    t.run.Button1Click();

    const std::string csv = textOf(t.out / pathOf("Chanté_x.csv"));
    const std::string mid = textOf(t.out / pathOf("Chanté_x.mid"));
    // The full log is compared, so an extra line fails the test too. These five lines are what a
    // run over one file tells with the verbose log off.
    EXPECT_EQ(t.logLines(), (std::vector<std::string>{
                                "Number of files to convert = 1",
                                "Source file = " + t.page.Edit1,
                                "New csv file created: " + csv,
                                "Done - changed midi 2 times.",
                                "Finished with 1 midi file.",
                            }));
    EXPECT_TRUE(t.dialogs.boxes.empty());
    EXPECT_EQ(readText(pathOf(mid)), kSongMapped);
    // The CSV file is an intermediate: a run that succeeds deletes it once the MIDI file is made,
    // although the log has named it.
    EXPECT_FALSE(fs::exists(pathOf(csv)));
    EXPECT_EQ(readText(t.src / pathOf("Chanté.mid")), kSong);
    EXPECT_EQ(t.run.SourceFileName, "Chanté.mid");
    EXPECT_EQ(t.run.BaseName, "Chanté");
    EXPECT_EQ(t.run.CsvPath, csv);
    EXPECT_EQ(t.run.ChangeCount, 2);

    // Each converter got its two arguments; run.bat records the last command line in the
    // 8-bit code page with CR LF.
    const std::string csvmidi = (t.app / "Csvmidi.exe").string();
    // Comparing the whole call record proves the order and that each converter ran once. The CSV
    // path is the second argument of the first call and the first argument of the second.
    EXPECT_EQ(t.calls(), "Midicsv.exe\t" + t.page.Edit1 + "\t" + csv + "\nCsvmidi.exe\t" + csv +
                             "\t" + mid + "\n");
    const std::string command = "\"" + csvmidi + "\" \"" + csv + "\" \"" + mid + "\"";
    // Both converters ran, yet the memo holds one line: the command for Csvmidi.exe has taken the
    // place of the one for Midicsv.exe.
    EXPECT_EQ(t.memos.MemoBatch.lines(), std::vector<std::string>{command});
    std::string ansi = command + "\r\n";
    // In UTF-8 the letter is two bytes and in the 8-bit code page one, E9, hence the length 2 in
    // replace(). The loop ends because the byte put in cannot match the two-byte text again.
    for (std::size_t at; (at = ansi.find("é")) != std::string::npos;)
        ansi.replace(at, 2, "\xE9");
    EXPECT_EQ(readText(t.app / "run.bat"), ansi);

    // Of the setup text only the <LASTM> entry changes, from old.txt to the map just used. Tests
    // of runs that fail compare with kSetupText to show that this step was not reached.
    EXPECT_EQ(t.setupText(), "<MIDIFILE>\r\nmap.txt\r\n<MIDIFILE\\>\r\n<LASTM>map.txt\r\n");
    EXPECT_TRUE(t.memos.MemoView.lines().empty());
    EXPECT_EQ(t.window.styleResets, 1);
    // The window gets one idle() call for one file, and two for the folder of two files further
    // down. The stop test counts on this to end a run after its first file.
    EXPECT_EQ(t.window.idles, 1);
    // A run over one file leaves Edit2 alone; only the run with subfolders reports changes to it.
    EXPECT_TRUE(t.window.edit2Changes.empty());
}

// Pins the order of the steps as the verbose log tells it: the first converter runs before the
// transposer file is checked, and the map is applied only after all checks. That order is why a
// bad map still leaves a CSV file behind in a later test.
TEST(Run, VerboseLogOfOneFile) {
    StandInRun t;
    t.single("s.mid", kSong);
    t.log.setVerbose(true);
    t.run.Button1Click();
    const std::string csv = (t.out / "s_x.csv").string();
    const std::string mid = (t.out / "s_x.mid").string();
    // Joining an empty name adds the trailing separator, so the program names can be appended
    // directly in the expected command lines.
    const std::string app = (t.app / "").string();
    EXPECT_EQ(
        t.logLines(),
        (std::vector<std::string>{
            "Starting... All Memos cleared. ",
            "Starting idiot test...",
            "Number of files to convert = 1",
            "Loading midi tranporter file arrays...",
            "Source file = " + t.page.Edit1,
            "csv name = " + csv,
            "Target folder = " + t.out.string(),
            "Command to run: \"" + app + "Midicsv.exe\" \"" + t.page.Edit1 + "\" \"" + csv + "\"",
            "Completed preparation. Starting...",
            "Completed loading csv...",
            "Checking Trans file for Header and Footer...",
            "Header and Footer OK",
            "Clipped bottom comments OK",
            "Checking Core structure lines...",
            "Basic Trans file structure OK",
            " 36   38",
            "Checking Trans file core code logic... ",
            "All Checks OK",
            "Washing willies and stains...",
            "Changed midi 36 for midi 38",
            "Changed midi 36 for midi 38",
            "New csv file created: " + csv,
            "Command to run: \"" + app + "Csvmidi.exe\" \"" + csv + "\" \"" + mid + "\"",
            "Completed final preparation...",
            "Done - changed midi 2 times.",
            "Finished with 1 midi file.",
        }));
}

// An empty Edit1 makes the run fail early, so what is left in the memos shows the clearing alone.
// Clearing must therefore come before the check of the page.
TEST(Run, StartClearsTheBuffers) {
    StandInRun t;
    t.memos.MemoLog.add("old log");
    t.memos.MemoBatch.add("old batch");
    t.memos.MemoView.add("old view");
    t.memos.MemoData.add("old data");
    t.page.Edit1 = "";
    t.run.Button1Click();
    EXPECT_EQ(t.logLines(),
              std::vector<std::string>{"Fail - no Source folder or file selected..."});
    // The counts are unsigned, so a sum of zero means that each of the three memos is empty.
    EXPECT_EQ(t.memos.MemoBatch.count() + t.memos.MemoView.count() + t.memos.MemoData.count(), 0u);
    EXPECT_EQ(t.window.styleResets, 1);
}

// A file in which the map finds nothing is no failure: the run cleans up after it and goes on, and
// the closing line still counts it. The setup file is updated as after any finished run.
TEST(Run, FolderRunSkipsAFileWithoutChanges) {
    StandInRun t;
    t.folder({{"a.mid", kSong}, {"b.mid", kNoChange}}, false, false);
    t.run.Button1Click();
    const auto& log = t.logLines();
    EXPECT_EQ(log.front(), "Number of files to convert = 2");
    EXPECT_EQ(log.back(), "Finished with 2 midi files.");
    // Counted rather than looked up by position, because the folder listing may give either file
    // first.
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "No notes found in last file to transpose. Cleaning up..."),
              1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Done - changed midi 2 times."), 1);
    // For b.mid neither a MIDI file nor its CSV file remains.
    EXPECT_EQ(filesBelow(t.out), std::vector<std::string>{"a_x.mid"});
    EXPECT_EQ(readText(t.out / "a_x.mid"), kSongMapped);
    // The list of files is given up at the end of a run. The tests for failed and refused runs and
    // for a thrown error check the same, so the next run starts without an old list.
    EXPECT_FALSE(t.run.FileList.has_value());
    EXPECT_EQ(t.window.idles, 2);
    EXPECT_NE(t.setupText().find("<LASTM>map.txt"), std::string::npos);
}

// The extension is matched whatever its letter case, but the name must not be rewritten: on a file
// system that tells case apart, "Song.mid" would not be found. The new file gets a lower-case
// extension all the same.
TEST(Run, FolderEntryReachesTheConverterUnderItsOwnName) {
    StandInRun t;
    t.folder({{"Song.MID", kSong}, {"b.mid", kSong}}, false, false);
    t.run.Button1Click();
    // The tab on either side ties the match to the complete first argument, so a longer or altered
    // path does not pass.
    EXPECT_NE(t.calls().find("Midicsv.exe\t" + (t.src / "Song.MID").string() + "\t"),
              std::string::npos);
    EXPECT_EQ(readText(t.out / "Song_x.mid"), kSongMapped);
}

TEST(Run, SubFoldersWriteBesideEachSource) {
    StandInRun t;
    t.folder({{"one/a.mid", kSong}, {"two/b.mid", kSong}, {"two/deep/c.mid", kSong}}, true, true);
    t.run.Button1Click();
    EXPECT_EQ(t.logLines().back(), "Finished with 3 midi files.");
    // Each result lies beside its source, two levels down as well, and no CSV file is left in any
    // of the folders.
    EXPECT_EQ(filesBelow(t.src),
              (std::vector<std::string>{"one/a.mid", "one/a_x.mid", "two/b.mid", "two/b_x.mid",
                                        "two/deep/c.mid", "two/deep/c_x.mid"}));
    // Edit2 keeps the folder of the last file converted.
    ASSERT_EQ(t.window.edit2Changes.size(), 3u);
    EXPECT_EQ(t.page.Edit2, t.window.edit2Changes.back());
    const std::string calls = t.calls();
    // "Midicsv.exe" and the tab are 12 characters, so last is where the source path of the last
    // call begins; the path runs up to the next tab. Reading it from the record spares the test
    // from assuming a listing order.
    const std::size_t last = calls.rfind("Midicsv.exe\t") + 12;
    const std::string lastSource = calls.substr(last, calls.find('\t', last) - last);
    EXPECT_EQ(t.page.Edit2, fs::path(lastSource).parent_path().string());
}

// Subfolders together with another target folder is refused with a warning box, not an error box.
TEST(Run, OtherTargetWithSubFoldersIsRefused) {
    StandInRun t;
    t.folder({{"one/a.mid", kSong}, {"b.mid", kSong}}, true, false);
    // The old line makes the empty log below mean something: the log is cleared before the
    // refusal, and the refusal itself logs nothing.
    t.memos.MemoLog.add("old");
    t.run.Button1Click();
    ASSERT_EQ(t.dialogs.boxes.size(), 1u);
    EXPECT_EQ(t.dialogs.boxes[0].kind, BoxKind::Warning);
    EXPECT_EQ(t.dialogs.boxes[0].text, " Other target folder not available with multiple files  "
                                       "\r\r Select Same target folder... ");
    EXPECT_TRUE(t.logLines().empty());
    EXPECT_FALSE(fs::exists(t.app / "calls.txt"));
    EXPECT_EQ(t.setupText(), kSetupText);
}

// The second map line has a source note of 200, which the check rejects. Since the map is checked
// after the first Midicsv.exe call, the run ends with a CSV file made and no MIDI file.
TEST(Run, FailingTransposerFileStopsOnFileOne) {
    StandInRun t;
    t.writeMap({mapLine(36, 38), "200  38"});
    t.folder({{"a.mid", kSong}, {"b.mid", kSong}}, false, false);
    t.run.Button1Click();
    const auto& log = t.logLines();
    EXPECT_EQ(log.back(), "Error - Source 200 out of index...");
    // rfind with position 0 can match only at the start of the line, so this is a "starts with"
    // test. It is used this way throughout these tests.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.rfind("Finished", 0) == 0; }),
              0);
    // File 1's CSV file stays; nothing of file 2 is left (its Midicsv.exe may have run ahead).
    EXPECT_EQ(filesBelow(t.out).size(), 1u);
    // Either file may come first in the listing, so the one-letter base name is cut off and only
    // the rest is compared.
    EXPECT_EQ(filesBelow(t.out)[0].substr(1), "_x.csv");
    const std::string calls = t.calls();
    EXPECT_EQ(calls.find("Csvmidi.exe"), std::string::npos) << calls;
    EXPECT_EQ(t.setupText(), kSetupText);
    EXPECT_FALSE(t.run.FileList.has_value());
}

// A map that cannot be opened is not turned into a box: the error passes through Button1Click to
// the caller. The list of files must be released on that way out too, and gone.txt must not be
// stored in the setup file.
TEST(Run, MissingTransposerFileEndsTheRunWithAFileError) {
    StandInRun t;
    t.folder({{"a.mid", kSong}, {"b.mid", kSong}}, false, false);
    t.page.ComboBox1 = "gone.txt";
    EXPECT_THROW(t.run.Button1Click(), FileError);
    EXPECT_FALSE(t.run.FileList.has_value());
    EXPECT_EQ(t.setupText(), kSetupText);
}

TEST(Run, FailedMidiToCsvIsReportedAndNothingIsLoaded) {
    for (const bool starts : {true, false}) {
        SCOPED_TRACE(starts ? "exit status 3" : "no program");
        StandInRun t;
        t.folder({{"a.mid", kSong + "FAIL:Midicsv.exe\n"}, {"b.mid", kSong}}, false, false);
        if (!starts)
            fs::remove(t.app / "Midicsv.exe");
        // With the marker only a.mid fails, so b.mid may be converted before it. With the program
        // missing, whichever file comes first fails, which is why that branch does not look for a
        // file name.
        t.run.Button1Click();

        ASSERT_EQ(t.dialogs.boxes.size(), 1u);
        EXPECT_EQ(t.dialogs.boxes[0].kind, BoxKind::Error);
        const auto& log = t.logLines();
        if (starts) {
            EXPECT_EQ(log.back(), "Error - Midicsv.exe could not convert " +
                                      (t.src / "a.mid").string() + " (exit code 3)");
        } else {
            // The error line, then the system's reason.
            ASSERT_GE(log.size(), 2u);
            // The last line is the system's reason, so the error line is the one before it; the
            // size check above keeps the index in range.
            const std::string& error = log[log.size() - 2];
            EXPECT_EQ(error.rfind("Error - ", 0), 0u) << error;
            EXPECT_NE(error.find("(it did not start)"), std::string::npos) << error;
        }
        EXPECT_FALSE(fs::exists(t.out / "a_x.mid"));
        EXPECT_FALSE(fs::exists(t.out / "a_x.csv"));
        EXPECT_EQ(t.setupText(), kSetupText);
        EXPECT_FALSE(t.run.FileList.has_value());
    }
}

// Both files carry the marker, so the first one fails in either listing order. The marker has to
// survive the first conversion and the mapping, since Csvmidi.exe sees only the CSV file.
TEST(Run, FailedCsvToMidiRemovesWhatItWroteAndKeepsTheCsv) {
    StandInRun t;
    t.folder({{"a.mid", kSong + "FAIL_AFTER_WRITE:Csvmidi.exe\n"},
              {"b.mid", kSong + "FAIL_AFTER_WRITE:Csvmidi.exe\n"}},
             false, false);
    t.run.Button1Click();
    const auto& log = t.logLines();
    const std::string& last = log.back();
    EXPECT_EQ(last.rfind("Error - Csvmidi.exe could not convert ", 0), 0u) << last;
    EXPECT_NE(last.find("exit code 1"), std::string::npos);
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) {
                                return l.rfind("Done - ", 0) == 0 || l.rfind("Finished", 0) == 0;
                            }),
              0);
    ASSERT_EQ(t.dialogs.boxes.size(), 1u);
    // The one file converted keeps its CSV file; no MIDI file is left; the run stopped there.
    const auto files = filesBelow(t.out);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].substr(1), "_x.csv");
    // The error line names the CSV file that was kept, so the user can find it.
    EXPECT_NE(last.find((t.out / files[0]).string()), std::string::npos);
    // Csvmidi.exe ran once. The next file's Midicsv.exe may have run ahead: what it wrote is gone.
    const std::string calls = t.calls();
    // First and last match at the same place means there is no second call. That there was one
    // call is shown by the error line checked above.
    EXPECT_EQ(calls.find("Csvmidi.exe\t"), calls.rfind("Csvmidi.exe\t")) << calls;
    EXPECT_EQ(t.setupText(), kSetupText);
}

// The next file's Midicsv.exe runs while a file is finished. Where the run ends before that
// file, nothing of it is left; its failure is told at that file's turn, as ever.
TEST(Run, AConverterStartedAheadShowsOnlyAtItsFilesTurn) {
    const auto doneLines = [](const std::vector<std::string>& log) {
        return std::count_if(log.begin(), log.end(),
                             [](const std::string& l) { return l.rfind("Done - ", 0) == 0; });
    };
    // The files in the order the run takes them.
    const auto listed = [](StandInRun& t) {
        t.folder({{"a.mid", kSong}, {"b.mid", kSong}, {"c.mid", kSong}}, false, false);
        std::vector<std::string> names;
        // The listing comes from CollectMidiFiles, so names[0] and names[1] are the first and
        // second file on this file system, whatever their letters.
        CollectMidiFiles(t.src.string(), &names);
        return names;
    };
    {
        StandInRun t;
        const auto names = listed(t);
        // Writing over an existing file changes its content and adds no name, so the order just
        // read still holds.
        writeText(t.src / names[1], kSong + "FAIL:Midicsv.exe\n");
        t.run.Button1Click();
        const auto& log = t.logLines();
        EXPECT_EQ(log.back(), "Error - Midicsv.exe could not convert " +
                                  (t.src / names[1]).string() + " (exit code 3)");
        // The failure of the second file must not keep the first from being finished, even if it
        // was known earlier.
        EXPECT_EQ(doneLines(log), 1);
        EXPECT_EQ(filesBelow(t.out), std::vector<std::string>{names[0].substr(0, 1) + "_x.mid"});
    }
    {
        StandInRun t;
        const auto names = listed(t);
        // The first idle() call brings the count to 1, and from then on stopRequested() answers
        // true. The run ends after one file, without touching the setup file.
        t.window.stopAfterIdles = 1;
        t.run.Button1Click();
        EXPECT_EQ(doneLines(t.logLines()), 1);
        EXPECT_EQ(filesBelow(t.out), std::vector<std::string>{names[0].substr(0, 1) + "_x.mid"});
        EXPECT_EQ(t.setupText(), kSetupText);
    }
}

// Run one program at a time (for measuring), a folder run logs, calls and writes the same.
TEST(Run, OneProgramAtATimeRunsTheSame) {
    struct Seen {
        std::vector<std::string> log;
        std::vector<std::string> calls;
        std::vector<std::string> files;
    };
    std::vector<Seen> seen;
    for (const bool ahead : {true, false}) {
        StandInRun t;
        t.folder({{"a.mid", kSong}, {"b.mid", kSong}, {"c.mid", kSong}}, false, false);
        t.run.startsAhead = ahead;
        t.run.Button1Click();
        // Each run has its own folder: its name is taken out.
        const std::string root = t.root.path().string();
        const auto anywhere = [&](std::string text) {
            // Ends because "<root>" does not contain the path it replaces.
            for (std::size_t at; (at = text.find(root)) != std::string::npos;)
                text.replace(at, root.size(), "<root>");
            return text;
        };
        // Ahead, the next file's Midicsv.exe may note its call before Csvmidi.exe does.
        std::vector<std::string> calls;
        std::istringstream lines(anywhere(t.calls()));
        for (std::string line; std::getline(lines, line);)
            calls.push_back(line);
        // Only the calls are sorted, since two programs running at once may write their records in
        // either order. The log is compared as it stands, so its order must not depend on
        // startsAhead.
        std::sort(calls.begin(), calls.end());
        Seen s{{}, calls, filesBelow(t.out)};
        for (const std::string& line : t.logLines())
            s.log.push_back(anywhere(line));
        for (const std::string& f : s.files)
            EXPECT_EQ(readText(t.out / f), kSongMapped) << f;
        seen.push_back(s);
    }
    EXPECT_EQ(seen[0].log, seen[1].log);
    EXPECT_EQ(seen[0].calls, seen[1].calls);
    EXPECT_EQ(seen[0].files, (std::vector<std::string>{"a_x.mid", "b_x.mid", "c_x.mid"}));
    EXPECT_EQ(seen[1].files, seen[0].files);
}

// The counterpart of the failure after writing: here Csvmidi.exe ends with 3 before it writes. An
// a_x.mid from an earlier run must then stay, so the clean-up may not simply delete whatever lies
// at the output path.
TEST(Run, FailedCsvToMidiKeepsAnEarlierOutputItDidNotTouch) {
    StandInRun t;
    t.single("a.mid", kSong + "FAIL:Csvmidi.exe\n");
    writeText(t.out / "a_x.mid", "earlier output");
    t.run.Button1Click();
    EXPECT_EQ(readText(t.out / "a_x.mid"), "earlier output");
    EXPECT_TRUE(fs::exists(t.out / "a_x.csv"));
    EXPECT_NE(t.logLines().back().find("exit code 3"), std::string::npos);
}

TEST(Run, NeverWritesOverItsSource) {
    struct Row {
        const char* name;
        std::function<void(StandInRun&)> setup;
    } rows[] = {
        {"EmptySuffixSameFolder",
         [](StandInRun& t) {
             // With an empty suffix and the same folder, a.mid would be written to a.mid.
             t.folder({{"a.mid", kSong}, {"b.mid", kSong}}, false, true);
             t.page.Edit3 = "";
         }},
        {"EmptySuffixSameFolderWithSubFolders",
         [](StandInRun& t) {
             t.folder({{"a.mid", kSong}, {"s/b.mid", kSong}}, true, true);
             t.page.Edit3 = "";
         }},
        {"OtherTargetSpelledDifferently",
         [](StandInRun& t) {
             t.folder({{"a.mid", kSong}, {"b.mid", kSong}}, false, false);
             t.page.Edit3 = "";
             // The added "/./" names the source folder by a different text, so comparing Edit1
             // with Edit2 as strings would miss it.
             t.page.Edit2 = t.src.string() + "/./";
         }},
        {"OutputWouldBeAnotherSourceOfTheRun",
         [](StandInRun& t) {
             // Neither file would overwrite itself: a.mid gives a_x.mid, which is the other
             // source. Each output has to be compared with all the sources of the run.
             t.folder({{"a.mid", kSong}, {"a_x.mid", kSong}}, false, true);
             t.page.Edit3 = "_x";
         }},
        {"CsvFileWouldBeTheSource",
         [](StandInRun& t) {
             // src must change before single() is called, because the source path is built from
             // it, and filesBelow(t.src) below then follows. The source tune.csv with an empty
             // suffix gives the intermediate file the same path, tune.csv.
             t.src = t.root.path() / "songs.mid";
             t.single("tune.csv", kSong);
             t.page.Edit2 = t.src.string();
             t.page.Edit3 = "";
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StandInRun t;
        row.setup(t);
        // Taken after the row's setup, so the comparison shows only what the run did.
        const auto before = filesBelow(t.src);
        t.run.Button1Click();
        ASSERT_EQ(t.dialogs.boxes.size(), 1u);
        EXPECT_EQ(t.dialogs.boxes[0].kind, BoxKind::Error);
        EXPECT_EQ(t.logLines().back().rfind("Fail - The new file would overwrite a source file", 0),
                  0u);
        EXPECT_FALSE(fs::exists(t.app / "calls.txt"));
        EXPECT_EQ(filesBelow(t.src), before);
        for (const auto& f : before)
            EXPECT_EQ(readText(t.src / f), kSong);
        EXPECT_EQ(t.setupText(), kSetupText);
        EXPECT_FALSE(t.run.FileList.has_value());
    }
}

TEST(Run, AStaleCsvFileIsNeverTakenForANewOne) {
    // A CSV file an earlier run left behind stops the run before anything is converted.
    StandInRun t;
    // The stale file belongs to b.mid, yet a.mid is not converted either: the CSV paths of all
    // files are checked before work begins.
    t.folder({{"a.mid", kSong}, {"b.mid", kSong}}, false, false);
    writeText(t.out / "b_x.csv", "stale");
    t.run.Button1Click();
    EXPECT_FALSE(fs::exists(t.app / "calls.txt"));
    EXPECT_EQ(readText(t.out / "b_x.csv"), "stale");
}

TEST(Run, ConverterFailuresSayWhy) {
    // The "Error - " line says how the converter ended; the converter's own first error line
    // follows it, or the system's reason when the converter did not start.
    const auto midicsvError = [](StandInRun& t, const std::string& how) {
        return "Error - Midicsv.exe could not convert " + (t.src / "a.mid").string() + " (" + how +
               ")";
    };
    struct Row {
        const char* name;
        std::string content;
        bool removeMidicsv;
        std::function<std::vector<std::string>(StandInRun&)> lastLines;
    } rows[] = {
        {"MidicsvSaysWhy", kSong + "SAY:Midicsv.exe\n", false,
         [&](StandInRun& t) {
             return std::vector<std::string>{midicsvError(t, "exit code 5"),
                                             "Midicsv.exe: " + (t.src / "a.mid").string() +
                                                 ": stand-in refused"};
         }},
        {"CsvmidiSaysWhy", kSong + "SAY:Csvmidi.exe\n", false,
         [](StandInRun& t) {
             const std::string csv = (t.out / "a_x.csv").string();
             return std::vector<std::string>{"Error - Csvmidi.exe could not convert " + csv +
                                                 " into " + (t.out / "a_x.mid").string() +
                                                 " (exit code 5); the csv file is kept",
                                             "Csvmidi.exe: " + csv + ": stand-in refused"};
         }},
#ifndef _WIN32
        {"EndedBySignal", kSong + "KILL:Midicsv.exe\n", false,
         [&](StandInRun& t) {
             // A killed converter has written no reason. Expecting the verbose line just before
             // the error shows that the error is the last line and nothing was added after it.
             return std::vector<std::string>{"Completed preparation. Starting...",
                                             midicsvError(t, "ended by signal 9")};
         }},
#endif
        {"DidNotStart", kSong, true,
         [&](StandInRun& t) {
             // strerror supplies the wording, so the expectation follows the text of the
             // platform's own library.
             return std::vector<std::string>{midicsvError(t, "it did not start"),
                                             "Midicsv.exe: cannot start " +
                                                 (t.app / "Midicsv.exe").string() + ": " +
                                                 std::strerror(ENOENT)};
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StandInRun t;
        // The signal row expects a line that is logged only in verbose mode.
        t.log.setVerbose(true);
        t.single("a.mid", row.content);
        if (row.removeMidicsv)
            fs::remove(t.app / "Midicsv.exe");
        t.run.Button1Click();
        ASSERT_EQ(t.dialogs.boxes.size(), 1u);
        EXPECT_EQ(t.dialogs.boxes[0].kind, BoxKind::Error);
        const auto expected = row.lastLines(t);
        const auto& log = t.logLines();
        // Without this check a short log would put the start of the range below before
        // log.begin().
        ASSERT_GE(log.size(), expected.size());
        EXPECT_EQ(
            std::vector<std::string>(log.end() - static_cast<long>(expected.size()), log.end()),
            expected);
    }
}

TEST(Run, AFileTheConverterReadAroundGetsOneWarningLine) {
    // Midicsv.exe converts a damaged file as far as it goes and says so on its standard error;
    // the log tells its first warning before the file's other lines, and the run goes on. Both
    // files of the folder are alike, so that the first converter call and the one started
    // ahead are both seen, in whatever order the folder lists them.
    struct Row {
        const char* name;
        std::string content;
        std::function<std::string(const std::string& input)> warning; // "" for none
    } rows[] = {
        {"Clean", kSong, [](const std::string&) { return std::string(); }},
        {"ReadAround", kSong + "WARN:Midicsv.exe\n",
         [](const std::string& input) {
             return "Warning - " + input + ": byte 14: stand-in read around";
         }},
        {"AnotherForm", kSong + "MUTTER:Midicsv.exe\n",
         [](const std::string& input) { return "Warning - " + input + ": stand-in muttered"; }},
        // Only Midicsv.exe reads MIDI files.
        {"CsvmidiWarns", kSong + "WARN:Csvmidi.exe\n",
         [](const std::string&) { return std::string(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StandInRun t;
        t.folder({{"a.mid", row.content}, {"b.mid", row.content}}, false, false);
        t.run.Button1Click();
        const auto& log = t.logLines();
        for (const char* name : {"a", "b"}) {
            const std::string created =
                "New csv file created: " + (t.out / (std::string(name) + "_x.csv")).string();
            const auto at = std::find(log.begin(), log.end(), created);
            // The three assertions keep at[1] and at[-1] within the log.
            ASSERT_NE(at, log.end()) << created;
            ASSERT_NE(at, log.begin());
            ASSERT_NE(at + 1, log.end());
            EXPECT_EQ(at[1], "Done - changed midi 2 times.");
            const std::string warning =
                row.warning((t.src / (std::string(name) + ".mid")).string());
            if (!warning.empty()) {
                // The warning stands directly before the file's first line, so it can be matched
                // to its file even when the converter ran ahead.
                EXPECT_EQ(at[-1], warning);
            }
        }
        const auto warnings = std::count_if(log.begin(), log.end(), [](const std::string& line) {
            return line.rfind("Warning - ", 0) == 0;
        });
        // The argument does not matter here; only whether the row gives a text at all.
        const bool warned = !row.warning("x").empty();
        EXPECT_EQ(warnings, warned ? 2 : 0);
        // Six lines are the opening count, two lines for each of the two files and the closing
        // line; a warning for each file makes eight.
        EXPECT_EQ(log.size(), warned ? 8u : 6u);
        EXPECT_EQ(log.front(), "Number of files to convert = 2");
        EXPECT_EQ(log.back(), "Finished with 2 midi files.");
        EXPECT_TRUE(t.dialogs.boxes.empty());
    }
}

// The two sources do not overwrite each other, but both lead to one output, so the second result
// would replace the first. The error line has to name both files and the shared path.
TEST(Run, TwoSourcesWithOneNewFileAreRefused) {
    // Names that differ only in letter case are two files here, and would both make one new
    // file; so would two spellings of one folder. Nothing is converted.
    if (foldsLetterCase(TempFolder().path().string()))
        GTEST_SKIP() << "this file system takes names that differ in letter case for one name";
    struct Row {
        const char* name;
        std::function<void(StandInRun&)> setup;
        std::pair<std::string, std::string> sources;
        std::string shared;
    } rows[] = {
        {"SameFolder",
         [](StandInRun& t) {
             t.folder({{"Groove.mid", kSong}, {"Groove.MID", kSong}}, false, true);
         },
         {"src/Groove.mid", "src/Groove.MID"},
         "src/Groove_x.mid"},
        {"OtherTargetFolder",
         [](StandInRun& t) {
             t.folder({{"Groove.mid", kSong}, {"Groove.MID", kSong}, {"c.mid", kSong}}, false,
                      false);
         },
         {"src/Groove.mid", "src/Groove.MID"},
         "out/Groove_x.mid"},
        {"SubFolder",
         [](StandInRun& t) {
             // The clash lies in a subfolder and a.mid is unaffected, yet the whole run is
             // refused.
             t.folder({{"a.mid", kSong}, {"deep/Groove.Mid", kSong}, {"deep/Groove.mid", kSong}},
                      true, true);
         },
         {"src/deep/Groove.Mid", "src/deep/Groove.mid"},
         "src/deep/Groove_x.mid"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StandInRun t;
        row.setup(t);
        // The listing covers the whole root, the application folder included, so a run.bat written
        // by the refused run would show as well.
        const auto before = filesBelow(t.root.path());
        t.run.Button1Click();
        ASSERT_EQ(t.dialogs.boxes.size(), 1u);
        EXPECT_EQ(t.dialogs.boxes[0].kind, BoxKind::Error);
        EXPECT_EQ(t.dialogs.boxes[0].text,
                  " Same new file!  \r\r Fail - Two source files would make the same new file... ");
        // The listing order decides which of the two is named first.
        const std::string& last = t.logLines().back();
        const std::string a = (t.root.path() / row.sources.first).string();
        const std::string b = (t.root.path() / row.sources.second).string();
        const std::string shared = (t.root.path() / row.shared).string();
        EXPECT_TRUE(last == "Fail - The source files " + a + " and " + b + " would both make " +
                                shared + " - rename one of them..." ||
                    last == "Fail - The source files " + b + " and " + a + " would both make " +
                                shared + " - rename one of them...")
            << last;
        EXPECT_FALSE(fs::exists(t.app / "calls.txt"));
        EXPECT_EQ(filesBelow(t.root.path()), before);
        EXPECT_EQ(t.setupText(), kSetupText);
    }
}

// The reverse of the test above: outputs that differ in case must not be taken for a clash where
// the file system keeps them apart.
TEST(Run, NamesThatDifferInLetterCaseOnlyRunWhereTheFileSystemTellsThemApart) {
    // Two new files whose names differ in letter case only are two files on this file system.
    StandInRun t;
    if (foldsLetterCase(t.root.path().string()))
        GTEST_SKIP() << "this file system takes names that differ in letter case for one name";
    t.folder({{"groove.mid", kSong}, {"Groove.mid", kSong}}, false, false);
    t.run.Button1Click();
    EXPECT_EQ(t.logLines().back(), "Finished with 2 midi files.");
    // Upper-case letters come before lower-case ones in byte order.
    EXPECT_EQ(filesBelow(t.out), (std::vector<std::string>{"Groove_x.mid", "groove_x.mid"}));
}

TEST(Run, NamesThatAreNoUtf8KeepTheirWholeBaseName) {
    // A file name is bytes. Each new file lands beside its source under the source's full base
    // name: Ren<E9>.mid does not become Re, and drums/<E9>.mid stays in drums.
#ifdef _WIN32
    GTEST_SKIP() << "names there are UTF-16: a name that is no UTF-8 cannot be made";
#endif
    StandInRun t;
    // Re.mid is there on purpose: a name cut at the byte E9 would turn Ren<E9>.mid into Re and
    // land on the output of Re.mid. In the literals the escape ends at the first character that is
    // no hex digit, here a dot or an underscore.
    t.folder({{"Re.mid", kSong}, {"Ren\xE9.mid", kSong}, {"drums/\xE9.mid", kSong}}, true, true);
    t.run.Button1Click();
    EXPECT_EQ(t.logLines().back(), "Finished with 3 midi files.");
    EXPECT_EQ(filesBelow(t.src),
              (std::vector<std::string>{"Re.mid", "Re_x.mid", "Ren\xE9.mid", "Ren\xE9_x.mid",
                                        "drums/\xE9.mid", "drums/\xE9_x.mid"}));
    for (const char* made : {"Re_x.mid", "Ren\xE9_x.mid", "drums/\xE9_x.mid"})
        EXPECT_EQ(readText(t.src / made), kSongMapped) << made;

    // A second harness while t still lives takes t's application folder as its previous folder.
    // They are destroyed in reverse order, so the working folder goes back step by step to where
    // it was.
    StandInRun folder;
    folder.folder({{"Re.mid", kSong}, {"Ren\xE9.mid", kSong}}, false, false);
    folder.run.Button1Click();
    EXPECT_EQ(filesBelow(folder.out), (std::vector<std::string>{"Re_x.mid", "Ren\xE9_x.mid"}));
}

// Every row puts something at a CSV path the run would use, while the MIDI output path is free.
// The refusal therefore comes from the CSV file alone.
TEST(Run, AFileOfTheUsersAtTheCsvPathIsNeverReplaced) {
    // The converter writes the CSV file and the run deletes it afterwards: a file already at
    // that path refuses the run before anything is converted, whatever it is.
    struct Row {
        const char* name;
        std::function<void(StandInRun&)> setup;
        std::string existing; // relative to the root
        bool link = false;
    } rows[] = {
        {"SingleFile",
         [](StandInRun& t) {
             t.single("song.mid", kSong);
             // With an empty suffix the CSV path becomes out/song.csv. The target differs from the
             // source folder, so the check against overwriting a source does not step in.
             t.page.Edit3 = "";
             writeText(t.out / "song.csv", "the user's own table");
         },
         "out/song.csv"},
        {"SecondFileOfAFolder",
         [](StandInRun& t) {
             t.folder({{"a.mid", kSong}, {"b.mid", kSong}}, false, true);
             writeText(t.src / "b_x.csv", "the user's own table");
         },
         "src/b_x.csv"},
        {"SubFolder",
         [](StandInRun& t) {
             t.folder({{"a.mid", kSong}, {"deep/b.mid", kSong}}, true, true);
             writeText(t.src / "deep/b_x.csv", "the user's own table");
         },
         "src/deep/b_x.csv"},
        {"DanglingLink",
         [](StandInRun& t) {
             t.single("song.mid", kSong);
             // The link points to nothing, so a test that follows links would report no file
             // there, and the converter would then write through it. The check has to look at the
             // link itself.
             fs::create_symlink(t.root.path() / "nowhere.csv", t.out / "song_x.csv");
         },
         "out/song_x.csv", true},
    };
    bool leftOutLinks = false;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StandInRun t;
        // A row left out is only noted, so the other rows still run; the skip is reported after
        // the loop.
        if (row.link && !testing_support::canMakeLinks(t.root.path())) {
            leftOutLinks = true;
            continue;
        }
        row.setup(t);
        const auto before = filesBelow(t.root.path());
        t.run.Button1Click();
        ASSERT_EQ(t.dialogs.boxes.size(), 1u);
        EXPECT_EQ(t.dialogs.boxes[0].kind, BoxKind::Error);
        EXPECT_EQ(t.dialogs.boxes[0].text,
                  " File exists!  \r\r Fail - The csv file already exists... ");
        EXPECT_EQ(t.logLines().back(),
                  "Fail - The csv file " +
                      (t.root.path() / row.existing).make_preferred().string() +
                      " already exists - move it away or choose another "
                      "description to append...");
        EXPECT_FALSE(fs::exists(t.app / "calls.txt"));
        EXPECT_EQ(filesBelow(t.root.path()), before);
        // The link is tested first because it has no content to read; for the other rows the
        // user's text must be unchanged.
        EXPECT_TRUE(fs::is_symlink(t.root.path() / row.existing) ||
                    readText(t.root.path() / row.existing) == "the user's own table");
        EXPECT_EQ(t.setupText(), kSetupText);
    }
    if (leftOutLinks)
        GTEST_SKIP() << "this user cannot make symbolic links here: the dangling link was left out";
}

#ifndef _WIN32 // named pipes are POSIX
TEST(Run, ASingleSourceThatIsNoRegularFileIsRefused) {
    // A pipe would leave the converter, and the window, waiting for ever.
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "link to a pipe" : "pipe");
        StandInRun t;
        // No song is written in this test, so the source folder has to be made by hand.
        fs::create_directories(t.src);
        ASSERT_EQ(::mkfifo((t.src / "pipe.mid").c_str(), 0600), 0);
        if (link)
            fs::create_symlink(t.src / "pipe.mid", t.src / "link.mid");
        // A link to a pipe must be refused like the pipe, so the check has to follow the link to
        // what it names.
        t.page.Edit1 = (t.src / (link ? "link.mid" : "pipe.mid")).string();
        t.page.Edit2 = t.out.string();
        t.run.Button1Click();
        ASSERT_EQ(t.dialogs.boxes.size(), 1u);
        EXPECT_EQ(t.dialogs.boxes[0].text,
                  " Not a file!  \r\r Fail - Source is not a regular file... ");
        EXPECT_EQ(t.logLines().back(),
                  "Fail - Source " + t.page.Edit1 + " is not a regular file...");
        EXPECT_FALSE(fs::exists(t.app / "calls.txt"));
    }
}
#endif

#ifndef _WIN32 // named pipes are POSIX
TEST(Run, AFolderRunSkipsWhatIsNoRegularFile) {
    StandInRun t;
    t.folder({{"a.mid", kSong}, {"b.mid", kSong}}, false, false);
    // The name ends in .mid, so only its file type can keep it out. The count of 2 in the first
    // log line shows that it is left out when the files are gathered, not when they are converted.
    ASSERT_EQ(::mkfifo((t.src / "pipe.mid").c_str(), 0600), 0);
    t.run.Button1Click();
    EXPECT_EQ(t.logLines().front(), "Number of files to convert = 2");
    EXPECT_EQ(t.logLines().back(), "Finished with 2 midi files.");
}
#endif

TEST(Run, AnAppFolderThatTakesNoNewFileStillGetsRunBatAndTheSetupFile) {
    // The user may write run.bat and setup.txt but not the folder that holds them: both are
    // rewritten in place. Run as another user when this is root.
    StandInRun t;
    t.single("a.mid", kSong);
    // The file must exist beforehand, since the folder will accept no new one.
    writeText(t.app / "run.bat", "old\r\n");
    const auto all = fs::perms::all;
    // The run may take place under another user, who needs access to all folders it passes through
    // or writes in.
    for (const fs::path& p : {t.root.path(), t.src, t.out, t.app / "transposer"})
        fs::permissions(p, all);
    for (const char* f : {"run.bat", "setup.txt", "transposer/map.txt"})
        fs::permissions(t.app / f, all);
    // Without write permission on the folder no entry can be created or renamed in it. Saving by
    // way of a temporary file beside the target would fail here, while writing into the existing
    // files works.
    fs::permissions(
        t.app, all & ~(fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write));
    // The verdict on log and boxes is returned by the lambda, which runs in the child; the checks
    // after it read files on disk.
    const auto outcome = testing_support::inChild(
        [&] {
            t.run.Button1Click();
            return t.logLines().back() == "Finished with 1 midi file." && t.dialogs.boxes.empty();
        },
        10, true);
    // Restored before the checks, because files in a folder without write permission cannot be
    // removed when the harness is cleaned up.
    fs::permissions(t.app, all);
    EXPECT_TRUE(outcome.passed) << outcome.what();
    EXPECT_EQ(readText(t.out / "a_x.mid"), kSongMapped);
    EXPECT_EQ(readText(t.app / "run.bat"), "\"" + (t.app / "Csvmidi.exe").string() + "\" \"" +
                                               (t.out / "a_x.csv").string() + "\" \"" +
                                               (t.out / "a_x.mid").string() + "\"\r\n");
    EXPECT_EQ(t.setupText(), "<MIDIFILE>\r\nmap.txt\r\n<MIDIFILE\\>\r\n<LASTM>map.txt\r\n");
}

} // namespace
