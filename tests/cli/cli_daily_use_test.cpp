// tonalis-cli in daily use: maps by name from the working folder, the maps listing, the report
// against its schema, the shell's conventions (help, version, quiet and verbose, standard
// input and output, the nearest word for a mistyped one) and the shell completions.

#include "cli_support.h"

#include "map_file.h"
#include "map_summary.h"
#include "suggest.h"
#include "work_folder.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <map>
#include <optional>

namespace {

namespace fs = std::filesystem;
using namespace clitest;
using nlohmann::json;

// Drums on channel 10 and a melody on channel 1, both using notes 36 and 38, with key pressure
// on channel 10's note 36.
const std::string kTwoChannels = "0, 0, Header, 1, 2, 96\n"
                                 "1, 0, Start_track\n"
                                 "1, 0, Tempo, 500000\n"
                                 "1, 0, End_track\n"
                                 "2, 0, Start_track\n"
                                 "2, 0, Note_on_c, 9, 36, 100\n"
                                 "2, 0, Note_on_c, 0, 36, 70\n"
                                 "2, 10, Poly_aftertouch_c, 9, 36, 20\n"
                                 "2, 12, Poly_aftertouch_c, 9, 40, 20\n"
                                 "2, 20, Note_off_c, 9, 36, 0\n"
                                 "2, 24, Note_on_c, 9, 38, 100\n"
                                 "2, 24, Note_on_c, 0, 38, 60\n"
                                 "2, 30, Note_on_c, 9, 40, 100\n"
                                 "2, 40, Note_off_c, 9, 38, 0\n"
                                 "2, 40, Note_off_c, 9, 40, 0\n"
                                 "2, 48, Note_off_c, 0, 36, 0\n"
                                 "2, 48, Note_off_c, 0, 38, 0\n"
                                 "2, 96, End_track\n"
                                 "0, 0, End_of_file\n";

// A transposer file with the given comment after its END line.
std::string mapText(const std::vector<std::string>& core, const std::string& comment) {
    // The cut is at the last "END", so an earlier one inside the text does no harm. Whatever
    // transposerText put after it is dropped, and the comment starts on the line after the new
    // END.
    const std::string text = transposerText(core);
    return text.substr(0, text.rfind("END")) + "END\r\n" + comment;
}

// Sets an environment variable for the programs a test starts, and restores it.
class ScopedVariable {
public:
    // The pointer is kept rather than a copy of the name, so the name must outlive the object; a
    // string literal does. The old value is copied into a string before set() runs, because
    // changing the environment can invalidate what getenv returned.
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        set(value);
    }
    // An empty old_ means that the variable was not set before, and set() then removes it again
    // instead of leaving it with an empty value.
    ~ScopedVariable() { set(old_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void set(const std::optional<std::string>& value) {
#ifdef _WIN32
        // On Windows an empty value removes the variable, so there "set to nothing" and "not set"
        // are the same.
        _putenv_s(name_, value ? value->c_str() : "");
#else
        if (value)
            setenv(name_, value->c_str(), 1);
        else
            unsetenv(name_);
#endif
    }
    const char* name_;
    std::optional<std::string> old_;
};

// A working folder with maps in its transposer/ folder, and a folder to work in.
struct WorkSetup {
    // The order of the members matters. The paths are built from t, and variable takes its value
    // from work. Destruction runs backwards, so the environment is restored before the temporary
    // folder goes.
    TempFolder t;
    fs::path work = t.path() / "work folder";
    fs::path here = t.path() / "here";
    ScopedVariable variable{"TONALIS_WORKFOLDER", work.string()};
    WorkSetup() {
        fs::create_directories(work / "transposer");
        fs::create_directories(here / "src");
        // The two lines exchange notes 36 and 38; the other 126 of the 128 MIDI notes have no line
        // and count as removed. The comment has a colon and a second line so that the listing test
        // can show that neither appears in a map's summary.
        writeText(work / "transposer" / "swap.txt", mapText({mapLine(36, 38), mapLine(38, 36)},
                                                            "Swaps kick and snare:\nmore words\n"));
        // Many counts below rest on this one file. It has five notes: 36, 38 and 40 on channel 10,
        // and 36 and 38 on channel 1. Under swap.txt four of them move and note 40 is removed.
        midiFromCsv(here / "src" / "a.mid", kTwoChannels);
    }
    // The program starts with here as its current folder, so relative arguments such as "src" or
    // "r.json" are looked up there. It inherits the variable set above, which is how it finds the
    // maps. Input becomes its standard input.
    RunResult run(const std::vector<std::string>& args, std::string_view input = {}) const {
        return convtest::run(cliProgram(), args, here, input);
    }
};

// A path of a report in the form with "/" ("src\\a.mid" on Windows is "src/a.mid").
std::string generic(const json& path) {
    return fs::path(path.get<std::string>()).generic_string();
}

// Compares whole lines, so a text that merely contains the wanted words within a longer line does
// not count.
bool hasLine(const std::string& text, const std::string& line) {
    const auto all = lines(text);
    return std::find(all.begin(), all.end(), line) != all.end();
}

TEST(WorkFolder, TheLaunchersRule) {
#ifdef _WIN32
    GTEST_SKIP() << "the rows are POSIX paths (\"/x\" is no absolute path there)";
#endif
    // The rows are in order of precedence. TONALIS_WORKFOLDER wins and is taken as it stands, even
    // when relative. XDG_DATA_HOME counts if it is an absolute path; a relative one is passed over
    // for the folder under HOME. With none of them set there is no work folder.
    struct Row {
        std::map<std::string, std::string> variables;
        std::optional<std::string> folder;
    } rows[] = {
        {{{"TONALIS_WORKFOLDER", "/w"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/w"},
        {{{"TONALIS_WORKFOLDER", "rel"}, {"HOME", "/h"}}, "rel"},
        {{{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/x/tonalis"},
        {{{"XDG_DATA_HOME", "relative"}, {"HOME", "/h"}}, "/h/.local/share/tonalis"},
        {{{"HOME", "/h"}}, "/h/.local/share/tonalis"},
        {{}, std::nullopt},
    };
    for (const Row& r : rows) {
        // The lookup reads the row instead of the real environment, so the test does not depend on
        // the machine it runs on. A variable that is not set is given as an empty string.
        const auto got = tonalis::workFolderFrom([&](const std::string& name) {
            const auto at = r.variables.find(name);
            return at == r.variables.end() ? std::string() : at->second;
        });
        SCOPED_TRACE(r.folder.value_or("none"));
        // Checks first that both sides agree on whether there is a folder. After that, a value in
        // got means that r.folder can be dereferenced too.
        ASSERT_EQ(got.has_value(), r.folder.has_value());
        if (got) {
            EXPECT_EQ(got->generic_string(), *r.folder);
        }
    }
}

TEST(Suggest, TheNearestKnownWord) {
    const std::vector<std::string> commands = {"remap", "macro", "check", "maps", "help"};
    const std::vector<std::string> options = {"--map", "--suffix",  "--out",     "--recursive",
                                              "-r",    "--channel", "--dry-run", "--report"};
    // The rows cover an extra letter, a missing one, two swapped ones and a word cut short.
    // "--rec" is three changes from "--map" but six letters short of "--recursive", so the start
    // of a word must count for more than the number of changes. "--" is one change from "-r" and
    // the start of most options, yet must suggest nothing.
    struct Row {
        const char* word;
        // A reference to one of the two lists above, which must therefore be declared before the
        // table and outlive it.
        const std::vector<std::string>& candidates;
        const char* nearest;
    } rows[] = {
        {"remapp", commands, "remap"},
        {"rmap", commands, "remap"},
        {"chekc", commands, "check"},
        {"mpas", commands, "maps"},
        {"frobnicate", commands, ""},
        {"--recursiv", options, "--recursive"},
        {"--rec", options, "--recursive"},
        {"--chanel", options, "--channel"},
        {"--dryrun", options, "--dry-run"},
        {"--reprot", options, "--report"},
        {"--x", options, ""},
        {"--", options, ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(tonalis::cli::nearest(r.word, r.candidates), r.nearest) << r.word;
}

TEST(MapSummary, OneLineWithTheFirstLineOfTheComment) {
    TempFolder t;
    // Notes 36 and 38 go to other notes and are moved, 42 goes to itself and is kept, and the
    // remaining 128 - 3 = 125 are removed. The comment begins with an empty line and has spaces
    // and a colon around its text, all of which the summary must leave out.
    writeText(t / "m.txt", mapText({"36   38", "38   36", "42   42"},
                                   "\n  General MIDI onto the kit:  \nsecond line\n"));
    // Without a comment the summary ends after the counts, with no colon.
    writeText(t / "bare.txt", mapText({"36   38"}, ""));
    for (const auto& [name, expected] : std::vector<std::pair<std::string, std::string>>{
             {"m.txt", "2 moved, 1 kept, 125 removed: General MIDI onto the kit"},
             {"bare.txt", "1 moved, 0 kept, 127 removed"}}) {
        // The same file is loaded twice: core through the check for a valid map, whole as the
        // plain file. The summary needs both.
        tonalis::LineBuffer core, whole;
        const auto failure = tonalis::cli::loadTransposerFile((t / name).string(), core);
        // A map that fails to load ends the test here with the reason, since a summary of it would
        // mean nothing.
        ASSERT_FALSE(failure) << tonalis::cli::mapFailureText(*failure);
        whole.load((t / name).string());
        EXPECT_EQ(tonalis::cli::describeMapInOneLine(core, whole), expected);
    }
}

TEST(DailyUse, AMapByNameComesFromTheWorkingFoldersTransposerFolder) {
    WorkSetup s;
    // Found there by its bare name: the kick and snare swap.
    const RunResult r =
        s.run({"remap", "--map", "swap.txt", "--suffix", "_x", "--report", "r.json", "src"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(s.here / "src" / "a_x.mid"));
    // The report names the file that was found, with its full path, and not the bare name given on
    // the command line.
    EXPECT_EQ(json::parse(readText(s.here / "r.json"))["map"],
              (s.work / "transposer" / "swap.txt").string());
    EXPECT_EQ(s.run({"check", "--map", "swap.txt"}).status, 0);
    EXPECT_EQ(s.run({"macro", "--map", "swap.txt", "--title", "T"}).status, 0);

    // A file of that name in the current folder wins; a name with a folder part is taken as
    // it is.
    writeText(s.here / "swap.txt", transposerText({mapLine(36, 40)}));
    // The local file sends 36 to 40 while the one in the working folder sends it to 38, so this
    // line shows which of the two was read.
    const RunResult here = s.run({"check", "--map", "swap.txt"});
    EXPECT_TRUE(hasLine(here.out, "36 \"Bass Drum 1\" -> 40 \"Electric Snare\"")) << here.out;
    // With the local file gone, swap.txt exists just in the transposer folder. The failure of
    // "./swap.txt" then proves that a name with a folder part is not looked up there.
    fs::remove(s.here / "swap.txt");
    const RunResult withFolder = s.run({"check", "--map", "./swap.txt"});
    EXPECT_EQ(withFolder.status, 2);
    EXPECT_TRUE(hasLine(withFolder.err, "tonalis-cli: ./swap.txt: no such file")) << withFolder.err;

    // Found nowhere: both places are named.
    const RunResult none = s.run({"check", "--map", "none.txt"});
    EXPECT_EQ(none.status, 2);
    // The second line appears for a bare name, which was looked for in two places. The error for
    // "./swap.txt" above comes from one place.
    EXPECT_EQ(none.err, "tonalis-cli: none.txt: no such file\n"
                        "tonalis-cli: none.txt is neither in the current folder nor in " +
                            (s.work / "transposer").string() + "\n");
}

TEST(DailyUse, MapsListsTheMapsOfTheWorkingFolder) {
    WorkSetup s;
    // Two lines with source 36 make the map invalid. It must still be listed, with the reason in
    // place of the counts, and must not make the command fail.
    writeText(s.work / "transposer" / "bad.txt",
              transposerText({mapLine(36, 38), mapLine(36, 40)}));
    // A file without the .txt ending; the exact outputs below show that it is left out of both
    // listings.
    writeText(s.work / "transposer" / "notes.md", "not a map");
    const RunResult r = s.run({"maps"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The listing is sorted by name, and the names are padded to the longest one, so that
    // "bad.txt" gets three spaces after it and "swap.txt" two.
    EXPECT_EQ(r.out, "Maps in " + (s.work / "transposer").string() +
                         ":\n"
                         "  bad.txt   not a valid map: Error - Source 36 duplicated in another "
                         "line\n"
                         "  swap.txt  2 moved, 0 kept, 126 removed: Swaps kick and snare\n");
    // The bare names include the invalid map, one to a line with no heading.
    EXPECT_EQ(s.run({"maps", "--names"}).out, "bad.txt\nswap.txt\n");

    // Removes the folder that the variable still points to, so the listing has nowhere to look.
    // That is an error with status 2, not an empty list.
    fs::remove_all(s.work);
    const RunResult missing = s.run({"maps"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot list the maps"), std::string::npos) << missing.err;
}

TEST(DailyUse, ReportsFollowTheirSchema) {
    WorkSetup s;
    // Its single note, 50, has no line in the map. The file therefore ends with no notes at all,
    // which is a status of its own and gives no new file.
    midiFromCsv(s.here / "src" / "only_removed.mid",
                "0, 0, Header, 0, 1, 96\n1, 0, Start_track\n1, 0, Note_on_c, 9, 50, 100\n"
                "1, 10, Note_off_c, 9, 50, 0\n1, 20, End_track\n0, 0, End_of_file\n");
    // Four bytes are not even a whole header, so this file fails. It is the reason that a run over
    // src ends with status 1.
    writeText(s.here / "src" / "damaged.mid", "MThd");
    // A track that claims more bytes than the file has: read around, with a warning.
    writeText(s.here / "src" / "cut.mid",
              std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\x64\0\x99\x24\x64", 26));
    const std::string map = (s.work / "transposer" / "swap.txt").string();
    // The name serves as the name of the report file and as the key for the checks further down.
    // Channel 10 is given twice on purpose: the report must list it once. Channel 3 has no notes
    // in a.mid.
    struct Row {
        const char* name;
        std::vector<std::string> args;
    } rows[] = {
        {"real", {"--out", "out", "src"}},
        {"dry", {"--dry-run", "src"}},
        {"channel", {"--dry-run", "--channel", "10", "--channel", "10", "src/a.mid"}},
        {"none", {"--dry-run", "--channel", "3", "src/a.mid"}},
    };
    // The arguments of the validating script: the script itself, the schema, and then each report
    // as it is written, so that one run checks them all.
    std::vector<std::string> validate = {
        (fs::path(TONALIS_SOURCE_DIR) / "tests/cli/validate_report.py").string(),
        (fs::path(TONALIS_SOURCE_DIR) / "docs/remap-report.schema.json").string()};
    std::map<std::string, json> reports;
    for (const Row& r : rows) {
        std::vector<std::string> args = {"remap", "--map", map, "--report",
                                         std::string(r.name) + ".json"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        const RunResult run = s.run(args);
        // Status 1 is expected where damaged.mid is among the sources. Status 2 would mean that
        // the command line was refused and there is no report to read.
        EXPECT_LE(run.status, 1) << r.name << run.err;
        validate.push_back((s.here / (std::string(r.name) + ".json")).string());
        reports[r.name] = json::parse(readText(validate.back()));
    }
    // A report of standard input.
    const RunResult piped =
        s.run({"remap", "--map", map, "--report", "piped.json", "-"},
              std::string(reinterpret_cast<const char*>(readBytes(s.here / "src" / "a.mid").data()),
                          readBytes(s.here / "src" / "a.mid").size()));
    EXPECT_EQ(piped.status, 0) << piped.err;
    validate.push_back((s.here / "piped.json").string());
#ifndef _WIN32 // python3-jsonschema
    const RunResult checked = convtest::run("/usr/bin/python3", validate, s.here);
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
#endif

    const json& real = reports["real"];
    EXPECT_EQ(real["version"], 1);
    // Without --channel the report lists all sixteen channels, counted from 1.
    EXPECT_EQ(real["channels"], json::parse("[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16]"));
    EXPECT_EQ(real["foldersNotSearched"], json::array());
    // The sources are a.mid, cut.mid, damaged.mid and only_removed.mid. The first two are written;
    // "damaged" counts cut.mid, which was read in spite of its fault, and "failed" counts
    // damaged.mid. Moved notes are 4 from a.mid and 1 from cut.mid; removed ones are note 40 of
    // a.mid and note 50 of only_removed.mid. Key pressure follows its note: 36 moves, 40 is
    // removed.
    EXPECT_EQ(real["summary"], json::parse(R"({"read": 4, "written": 2, "unchanged": 0,
        "allNotesRemoved": 1, "failed": 1, "damaged": 1, "notesMoved": 5, "notesRemoved": 2,
        "notesKept": 0, "notesOnOtherChannels": 0, "keyPressureMoved": 1,
        "keyPressureRemoved": 1, "keyPressureKept": 0})"));
    // Channels and notes are keys and so are strings. The CSV text counts channels from 0, which
    // makes its channel 9 the "10" here.
    EXPECT_EQ(real["files"][0]["channels"]["10"]["36"],
              json::parse(R"({"notes": 1, "keyPressure": 1, "movedTo": 38})"));
    EXPECT_EQ(real["files"][0]["channels"]["10"]["40"],
              json::parse(R"({"notes": 1, "keyPressure": 1, "removed": true})"));
    // Files are in order of their paths, so the indexes here depend on the names chosen above.
    // Adding a source to src can shift them.
    EXPECT_EQ(generic(real["files"][1]["source"]), "src/cut.mid");
    // cut.mid has 26 bytes: 14 of header, 8 that open the track, and 4 of the 100 the track
    // claims. Those four are one whole event, a note-on for note 36 on channel 10, which is still
    // converted.
    EXPECT_EQ(real["files"][1]["warnings"].size(), 2u);
    EXPECT_EQ(generic(real["files"][3]["source"]), "src/only_removed.mid");
    EXPECT_EQ(real["files"][3]["status"], "all notes removed");
    // The key is present with null, not left out, when no new file was made.
    EXPECT_EQ(real["files"][3]["output"], nullptr);

    // A dry run counts what it would write.
    EXPECT_EQ(reports["dry"]["summary"]["wouldBeWritten"], 2);
    EXPECT_FALSE(reports["dry"]["summary"].contains("written"));
    // A channel filter: its channels, and the notes it leaves alone counted by channel.
    const json& channel = reports["channel"];
    EXPECT_EQ(channel["channels"], json::parse("[10]"));
    // These are the two notes of a.mid on channel 1, which the filter leaves as they are.
    EXPECT_EQ(channel["summary"]["notesOnOtherChannels"], 2);
    EXPECT_EQ(channel["files"][0]["otherChannels"], json::parse(R"({"1": 2})"));
    EXPECT_EQ(reports["none"]["files"][0]["status"], "unchanged");
    // With no note on channel 3, all five notes of a.mid are on other channels: three on channel
    // 10 and two on channel 1.
    EXPECT_EQ(reports["none"]["summary"]["notesOnOtherChannels"], 5);
}

TEST(DailyUse, AMistypedWordIsNamedWithTheNearestKnownOne) {
    WorkSetup s;
    // The messages are compared whole, so a change of wording, or a new command in the list of
    // commands, must be made here too. Suggested commands stand in quotes and suggested options do
    // not. A surplus argument gets no suggestion, since it is not a mistyped option.
    struct Row {
        std::vector<std::string> args;
        std::string err;
    } rows[] = {
        {{"remapp"},
         "tonalis-cli: unknown command \"remapp\"; did you mean \"remap\"? (tonalis-cli --help "
         "lists the commands)\n"},
        {{"help", "chekc"},
         "tonalis-cli: unknown command \"chekc\"; did you mean \"check\"? (tonalis-cli --help "
         "lists the commands)\n"},
        {{"remap", "--map", "swap.txt", "--recursiv", "src"},
         "tonalis-cli: remap: unknown option \"--recursiv\"; did you mean --recursive?\n"},
        {{"remap", "--map", "swap.txt", "--quite", "src"},
         "tonalis-cli: remap: unknown option \"--quite\"; did you mean --quiet?\n"},
        {{"--verbos", "maps"},
         "tonalis-cli: unknown option \"--verbos\"; did you mean --verbose?\n"},
        {{"check", "--map", "swap.txt", "extra"},
         "tonalis-cli: check: unexpected argument \"extra\"\n"},
        {{},
         "tonalis-cli: a command is required: remap, macro, check, maps, layouts, map, learn or "
         "help (tonalis-cli --help tells more)\n"},
        {{"-q", "maps", "-v"}, "tonalis-cli: --quiet and --verbose exclude each other\n"},
    };
    for (const Row& r : rows) {
        const RunResult got = s.run(r.args);
        EXPECT_EQ(got.status, 2) << r.err;
        EXPECT_EQ(got.err, r.err);
        // Errors of usage leave standard output empty, so that a program reading it never takes a
        // message for a result.
        EXPECT_EQ(got.out, "");
    }
}

TEST(DailyUse, HelpAndVersion) {
    WorkSetup s;
    const RunResult help = s.run({"help"});
    EXPECT_EQ(help.status, 0);
    // The two ways to ask for help must print the same text, for the program as a whole and, in
    // the loop below, for each command.
    EXPECT_EQ(help.out, s.run({"--help"}).out);
    for (const char* command : {"remap", "macro", "check", "maps", "map", "learn"}) {
        SCOPED_TRACE(command);
        // The line break, the two spaces and the space after the name tie the match to an entry of
        // the list. Without that last space "map" would be found in the entry for "maps".
        EXPECT_NE(help.out.find("\n  " + std::string(command) + " "), std::string::npos);
        const RunResult one = s.run({"help", command});
        EXPECT_EQ(one.status, 0);
        EXPECT_EQ(one.out, s.run({command, "--help"}).out);
        EXPECT_NE(one.out.find("Usage: tonalis-cli " + std::string(command)), std::string::npos)
            << one.out;
    }
    for (const char* flag : {"--version", "-V"}) {
        const RunResult v = s.run({flag});
        EXPECT_EQ(v.status, 0);
        // rfind from position 0 can match at the very start and nowhere else, so this tests for a
        // prefix. The rest of the version is left open.
        EXPECT_EQ(v.out.rfind("tonalis-cli 2.", 0), 0u) << v.out;
        EXPECT_EQ(lines(v.out).size(), 1u);
    }
}

TEST(DailyUse, QuietAndVerbose) {
#ifdef _WIN32
    GTEST_SKIP() << "the messages name sources with \"/\"";
#endif
    WorkSetup s;
    // A second file with the same notes, so that the totals below are sums: 4 + 4 moved and 1 + 1
    // removed.
    midiFromCsv(s.here / "src" / "b.mid", kTwoChannels);
    writeText(s.here / "src" / "damaged.mid", "MThd");
    const std::vector<std::string> remap = {"remap", "--map", "swap.txt", "--dry-run", "src"};

    std::vector<std::string> args = remap;
    // The option goes after the command here and before it in the verbose run; both places must
    // work.
    args.insert(args.begin() + 1, "--quiet");
    const RunResult quiet = s.run(args);
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.out, "");
    // Of the three sources just the one that failed is named. Quiet drops the summary and the
    // lines of progress but not the errors, and the exit status stays 1.
    ASSERT_EQ(lines(quiet.err).size(), 1u) << quiet.err;
    EXPECT_EQ(quiet.err.rfind("tonalis-cli: src/damaged.mid: byte 0: ", 0), 0u) << quiet.err;

    args = remap;
    args.insert(args.begin(), "-v");
    const RunResult verbose = s.run(args);
    EXPECT_EQ(verbose.status, 1);
    EXPECT_EQ(verbose.out,
              "src/a.mid -> src/a_converted_to_XXX.mid: would be written; notes 4 moved, 1 "
              "removed, 0 kept\n"
              "src/b.mid -> src/b_converted_to_XXX.mid: would be written; notes 4 moved, 1 "
              "removed, 0 kept\n"
              "src/damaged.mid: failed\n"
              "Files: 3 read, 2 to write (dry run: nothing written), 0 unchanged, 1 failed. "
              "Notes: 8 moved, 2 removed, 0 kept.\n");

    // Quiet check: the exit status alone; quiet macro: no warnings.
    EXPECT_EQ(s.run({"check", "-q", "--map", "swap.txt"}).out, "");
    const RunResult macro = s.run({"macro", "-q", "--map", "swap.txt", "--title", "T"});
    EXPECT_EQ(macro.err, "");
    // The same command without -q does write warnings, which shows that the empty text above is
    // the work of the option.
    EXPECT_NE(s.run({"macro", "--map", "swap.txt", "--title", "T"}).err, "");
}

// Passes the size along, because MIDI data contains zero bytes and a string made from the pointer
// alone would stop at the first.
std::string asText(const Bytes& b) {
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

TEST(DailyUse, StandardInputToStandardOutputGivesTheFilesNewFile) {
    WorkSetup s;
    std::vector<fs::path> files = {s.here / "src" / "a.mid"};
    const auto real = debianMidiFiles();
    // Takes at most eight of the files that are found. Where there are none, the test runs with
    // a.mid alone.
    for (std::size_t i = 0; i < real.size() && i < 8; ++i)
        files.push_back(real[i]);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        // Clears what the round before left, so that a file found in out afterwards was written by
        // this round.
        fs::remove_all(s.here / "out");
        // The empty suffix keeps the file's own name, which is why the new file can be looked up
        // under file.filename() below.
        const RunResult byPath =
            s.run({"remap", "--map", "swap.txt", "--out", "out", "--suffix", "", file.string()});
        ASSERT_EQ(byPath.status, 0) << byPath.err;
        const RunResult piped = s.run({"remap", "--map", "swap.txt", "-"}, asText(readBytes(file)));
        ASSERT_EQ(piped.status, 0) << piped.err;
        const fs::path written = s.here / "out" / file.filename();
        if (fs::exists(written))
            EXPECT_TRUE(piped.out == asText(readBytes(written)));
        else
            EXPECT_EQ(piped.out, ""); // no note changed: no new file, nothing written
        // The summary goes to standard error, out of the MIDI file's way.
        EXPECT_NE(piped.err.find("Files: 1 read"), std::string::npos) << piped.err;
    }
    // A dry run writes nothing; damage fails with its place.
    EXPECT_EQ(s.run({"remap", "--map", "swap.txt", "-n", "-"},
                    asText(readBytes(s.here / "src" / "a.mid")))
                  .out,
              "");
    // Standard input goes by the name "-" in messages. Damaged data gives status 1, as for a file,
    // while the wrong uses of "-" below give status 2.
    const RunResult damaged = s.run({"remap", "--map", "swap.txt", "-"}, "MThd");
    EXPECT_EQ(damaged.status, 1);
    EXPECT_EQ(damaged.out, "");
    EXPECT_EQ(damaged.err.rfind("tonalis-cli: -: byte 0: ", 0), 0u) << damaged.err;
    // "-" stands alone, and cannot share standard output with the report.
    EXPECT_EQ(s.run({"remap", "--map", "swap.txt", "-", "src"}).status, 2);
    EXPECT_EQ(s.run({"remap", "--map", "swap.txt", "--out", "o", "-"}).status, 2);
    EXPECT_EQ(s.run({"remap", "--map", "swap.txt", "--report", "-", "-"}).status, 2);
}

// A large file on standard input waits for its end outside memory and goes out whole, the same
// bytes as its new file by name; nothing goes out when no note changed, the file is damaged
// under --strict, or in a dry run.
TEST(DailyUse, ALargeFileOnStandardInputGoesOutWholeOrNotAtAll) {
    WorkSetup s;
    const Bytes large = drumRun(400000); // above the size held in memory
    // Two bytes short of the whole file. A file that is cut off is normally read around with a
    // warning; --strict turns that into a failure, which must come before any output.
    Bytes cut(large.begin(), large.end() - 2);
    writeBytes(s.here / "large.mid", large);
    // Must run before the table below is built, because its first row reads large_x.mid for the
    // expected bytes.
    const RunResult byPath = s.run({"remap", "--map", "swap.txt", "--suffix", "_x", "large.mid"});
    ASSERT_EQ(byPath.status, 0) << byPath.err;
    writeText(s.work / "transposer" / "same.txt", mapText({mapLine(40, 41)}, "No note here\n"));
    const struct Row {
        const char* name;
        std::vector<std::string> args;
        // A reference, so the large data is not copied for each row; large and cut live until the
        // end of the test.
        const Bytes& input;
        int status;
        std::string out;
    } rows[] = {
        {"written", {"--map", "swap.txt"}, large, 0, asText(readBytes(s.here / "large_x.mid"))},
        {"unchanged", {"--map", "same.txt"}, large, 0, ""},
        {"dry run", {"--map", "swap.txt", "--dry-run"}, large, 0, ""},
        {"damaged, strict", {"--map", "swap.txt", "--strict"}, cut, 1, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> args = {"remap"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        args.push_back("-");
        const RunResult piped = s.run(args, asText(r.input));
        EXPECT_EQ(piped.status, r.status) << piped.err;
        // The sizes are compared on their own to give a readable message. The contents are
        // compared as a plain true or false, so that a failure does not print the whole file.
        EXPECT_EQ(piped.out.size(), r.out.size());
        EXPECT_TRUE(piped.out == r.out);
        EXPECT_NE(piped.err.find("Files: 1 read"), std::string::npos) << piped.err;
    }
}

#ifndef _WIN32 // a limit on the size of the files a process writes is POSIX
// A large new file that cannot be held whole until its end fails, and nothing of it goes out.
TEST(DailyUse, ALargeFileThatCannotBeHeldWritesNothingToStandardOutput) {
    // In the shell command, "$0" is the path of the program, passed after the script. The limit
    // and the ignored signal both survive exec, so they apply to the program itself: a write past
    // the limit returns an error to it instead of ending it.
    WorkSetup s;
    // Writes past 256 blocks fail (the signal that would end the program is ignored).
    const RunResult r = convtest::run(
        "/bin/sh",
        {"-c", "trap '' XFSZ; ulimit -f 256; exec \"$0\" remap --map swap.txt -", cliProgram()},
        s.here, asText(drumRun(400000)));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Just the start is compared, as the system's own reason follows.
    EXPECT_EQ(r.err.rfind("tonalis-cli: -: cannot write standard output: temporary file: ", 0), 0u)
        << r.err;
}
#endif

TEST(DailyUse, TheReportOnStandardOutput) {
    WorkSetup s;
    const RunResult toFile =
        s.run({"remap", "--map", "swap.txt", "-n", "--report", "r.json", "src"});
    const RunResult toStdout = s.run({"remap", "--map", "swap.txt", "-n", "--report", "-", "src"});
    ASSERT_EQ(toStdout.status, 0) << toStdout.err;
    // The two reports must be equal byte for byte, so a report cannot hold anything that differs
    // from run to run, such as the time or the place it is written to.
    EXPECT_EQ(toStdout.out, readText(s.here / "r.json"));
    // The summary went to standard error instead.
    EXPECT_EQ(toFile.out.substr(0, 6), "Files:");
    EXPECT_TRUE(hasLine(toStdout.err, lines(toFile.out).back())) << toStdout.err;
}

#ifndef _WIN32
// The completions are installed by the Linux package.
TEST(Completion, BashAndZshKnowEveryCommandAndOption) {
    WorkSetup s;
    const fs::path folder = fs::path(TONALIS_SOURCE_DIR) / "packaging" / "completion";
    const std::string bash = readText(folder / "tonalis-cli.bash");
    const std::string zsh = readText(folder / "_tonalis-cli");
    // Every long option that a command's help names.
    for (const char* command : {"remap", "macro", "check", "maps", "map", "learn"}) {
        // The help text is the list to check against. An option added to a command's help must
        // therefore be added to both completion scripts as well.
        const std::string help = s.run({command, "--help"}).out;
        for (std::size_t at = help.find("--"); at != std::string::npos;
             at = help.find("--", at + 2)) {
            // The name ends at the first character that is neither a small letter nor a hyphen. At
            // the end of the text this is npos, and substr then takes what is left.
            const std::size_t end = help.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
            const std::string option = help.substr(at, end - at);
            // Skips a bare "--", which names no option.
            if (option.size() < 3)
                continue;
            EXPECT_NE(bash.find(option), std::string::npos) << command << " " << option;
            EXPECT_NE(zsh.find(option), std::string::npos) << command << " " << option;
        }
    }
    // Bash, as the shell calls it: commands, options, map names of the working folder, channels.
    const std::string bin = fs::path(cliProgram()).parent_path().string();
    // The last word is the one being completed. The expected names are in the order in which the
    // script offers them, which is not alphabetical: "maps" comes before "map".
    struct Row {
        std::vector<std::string> words;
        std::string expected;
    } rows[] = {
        {{"tonalis-cli", "ma"}, "macro\nmaps\nmap\n"},
        {{"tonalis-cli", "-q", "remap", "--rec"}, "--recursive\n"},
        {{"tonalis-cli", "remap", "--map", "sw"}, "swap.txt\n"},
        {{"tonalis-cli", "remap", "--channel", "1"}, "1\n10\n11\n12\n13\n14\n15\n16\n"},
        {{"tonalis-cli", "help", "c"}, "check\n"},
    };
    for (const Row& r : rows) {
        // After the script text, "bash" becomes $0, the program's folder $1 and the completion
        // file $2. Once shift has dropped the last two, the words of the row remain. COMP_CWORD
        // counts from 0, so for "tonalis-cli ma" it is 2 - 1 = 1, the word "ma". The function
        // leaves its answers in COMPREPLY, printed one to a line.
        std::vector<std::string> args = {
            "-c",
            "PATH=\"$1:$PATH\"; source \"$2\"; shift 2; COMP_WORDS=(\"$@\"); "
            "COMP_CWORD=$(($# - 1)); _tonalis_cli; printf '%s\\n' \"${COMPREPLY[@]}\"",
            "bash", bin, (folder / "tonalis-cli.bash").string()};
        args.insert(args.end(), r.words.begin(), r.words.end());
        const RunResult got = convtest::run("/bin/bash", args, s.here);
        EXPECT_EQ(got.out, r.expected) << r.words.back() << got.err;
    }
    const RunResult zshSyntax =
        convtest::run("/usr/bin/zsh", {"-n", (folder / "_tonalis-cli").string()}, s.here);
    // With -n zsh parses the script without running it, so this covers its syntax and not what it
    // offers.
    EXPECT_EQ(zshSyntax.status, 0) << zshSyntax.err;
}

#endif

} // namespace
