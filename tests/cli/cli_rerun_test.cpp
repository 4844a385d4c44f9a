// tonalis-cli run again over its own new files: an interrupted run resumed with --skip-existing,
// new files replaced with --overwrite (never a source), and a dry run that shows the conflicts
// of a refused run in its report.

#include "cli_support.h"

#include <nlohmann/json.hpp>

#include <map>

namespace {

namespace fs = std::filesystem;
using namespace clitest;
using nlohmann::json;

// A groove on channel 10 whose notes 36 and 38 the map swaps; `variant` makes each file's
// bytes its own.
std::string groove(int variant) {
    // The variant ends up as the velocity of notes 36 and 38: groove(1) plays both at 61,
    // groove(4) at 64. A variant above 67 would pass the MIDI limit of 127. Note 42 keeps velocity
    // 90 and is not in the map, so each groove gives two moved notes and one removed note.
    const std::string v = std::to_string(60 + variant);
    return "0, 0, Header, 0, 1, 96\n"
           "1, 0, Start_track\n"
           "1, 0, Note_on_c, 9, 36, " +
           v + "\n1, 20, Note_off_c, 9, 36, 0\n1, 24, Note_on_c, 9, 38, " + v +
           "\n1, 40, Note_off_c, 9, 38, 0\n1, 48, Note_on_c, 9, 42, 90\n"
           "1, 60, Note_off_c, 9, 42, 0\n1, 96, End_track\n0, 0, End_of_file\n";
}

// Only a note the map does not list: every note removed, no new file.
const std::string kOnlyRemoved = "0, 0, Header, 0, 1, 96\n1, 0, Start_track\n"
                                 "1, 0, Note_on_c, 9, 50, 100\n1, 10, Note_off_c, 9, 50, 0\n"
                                 "1, 20, End_track\n0, 0, End_of_file\n";

// A file of the user's, in a folder made for it.
void place(const fs::path& p, std::string_view text) {
    fs::create_directories(p.parent_path());
    writeText(p, text);
}

// A path of the messages and reports from its '/' form.
std::string shownPath(const std::string& generic) {
    // make_preferred turns '/' into '\' on Windows and leaves the text alone elsewhere, so one
    // expected message serves both. Names from files() stay in the '/' form and must not go
    // through here.
    return fs::path(generic).make_preferred().string();
}

// A fresh folder with the map and five sources, four directly in src and one in src/sub. Each
// Library has its own TempFolder, so a test can compare two runs by building two of them from the
// same bytes. `t` must stay declared before `root`, which is initialised from it.
struct Library {
    TempFolder t;
    fs::path root = t.path();
    Library() {
        writeText(root / "map.txt", transposerText({mapLine(36, 38), mapLine(38, 36)}));
        midiFromCsv(root / "src" / "a.mid", groove(1));
        midiFromCsv(root / "src" / "b.mid", groove(2));
        midiFromCsv(root / "src" / "c.mid", groove(3));
        midiFromCsv(root / "src" / "removed.mid", kOnlyRemoved);
        midiFromCsv(root / "src" / "sub" / "d.mid", groove(4));
    }
    // The working directory is the library's root, so tests pass relative paths such as "src" and
    // the expected messages hold relative paths too.
    RunResult remap(const std::vector<std::string>& args) const {
        std::vector<std::string> all = {"remap", "--map", "map.txt", "--suffix", "_x"};
        all.insert(all.end(), args.begin(), args.end());
        return cli(all, root);
    }
    // Every file below the root but the map, with its bytes.
    std::map<std::string, Bytes> files() const {
        // Two of these maps compare equal only if both the names and the bytes match, which is how
        // the tests show that a run touched nothing.
        std::map<std::string, Bytes> out;
        for (const std::string& name : filesBelow(root))
            if (name != "map.txt")
                out[name] = readBytes(root / name);
        return out;
    }
};

std::vector<std::string> names(const std::map<std::string, Bytes>& files) {
    std::vector<std::string> out;
    for (const auto& [name, bytes] : files)
        out.push_back(name);
    return out;
}

TEST(Rerun, AnInterruptedRunResumedEndsWithTheFilesOfAnUninterruptedOne) {
    // Each row gives the place of the new files and the state an interrupted run left behind.
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> left; // the new files the interrupted run had written
        std::string refusal;           // the first line of a plain second run
        // Both rows come to 2 by different ways. With --out, a.mid and sub/d.mid are skipped, as
        // their new files exist. Beside the sources, b.mid is skipped, and so is b_x.mid, which
        // the search of src finds as well.
        std::size_t skipped;           // the sources of those new files, and those found as sources
    } rows[] = {
        {"into an output folder",
         {"--out", "out"},
         {"out/a_x.mid", "out/sub/d_x.mid"},
         "tonalis-cli: " + shownPath("out/a_x.mid") + ": the new file of " +
             shownPath("src/a.mid") + " would replace a file that exists",
         2},
        {"beside the sources",
         {},
         {"src/b_x.mid"},
         "tonalis-cli: " + shownPath("src/b_x.mid") + ": the new file of " +
             shownPath("src/b.mid") + " would replace a source file",
         2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args = row.args;
        // --recursive brings in src/sub/d.mid; without it the first row's out/sub/d_x.mid would
        // not be among the expected files.
        args.insert(args.end(), {"--recursive", "src"});
        Library whole;
        ASSERT_EQ(whole.remap(args).status, 0);
        // Both libraries start from identical sources, so the files of this full run can be copied
        // into the other one and later serve as its expected end state.
        const auto expected = whole.files();

        // An interrupted run: some new files there, complete (each is written whole).
        Library resumed;
        // Taken before the new files are put in, so it holds just the original sources for the
        // last check of the loop.
        const auto sources = resumed.files();
        for (const std::string& name : row.left) {
            fs::create_directories((resumed.root / name).parent_path());
            writeBytes(resumed.root / name, expected.at(name));
        }
        // Without --skip-existing the run is refused as a whole. The skipped count below relies on
        // that: had this run written c_x.mid, the resumed run would skip more than 2.
        const RunResult plain = resumed.remap(args);
        EXPECT_EQ(plain.status, 2);
        EXPECT_EQ(lines(plain.err).at(0), row.refusal) << plain.err;

        std::vector<std::string> skipping = args;
        skipping.push_back("--skip-existing");
        const RunResult r = resumed.remap(skipping);
        ASSERT_EQ(r.status, 0) << r.err;
        // The leading ", " keeps a count such as 12 from matching as 2.
        EXPECT_NE(r.out.find(", " + std::to_string(row.skipped) + " skipped."), std::string::npos)
            << r.out;
        const auto got = resumed.files();
        // An ASSERT, because the loop below calls got.at(name), which throws for a name that is
        // missing.
        ASSERT_EQ(names(got), names(expected));
        for (const auto& [name, bytes] : expected)
            EXPECT_TRUE(got.at(name) == bytes) << name;

        // Again: everything is done, nothing is read or written.
        const RunResult again = resumed.remap(skipping);
        EXPECT_EQ(again.status, 0) << again.err;
        // The one file read is removed.mid: it yields no new file that could mark it as done, so
        // each run reads it again.
        EXPECT_NE(again.out.find("Files: 1 read, 0 written"), std::string::npos) << again.out;
        EXPECT_TRUE(resumed.files() == got);
        for (const auto& [name, bytes] : sources)
            EXPECT_TRUE(got.at(name) == bytes) << name;
    }
}

TEST(Rerun, OverwriteReplacesANewFileWholeAndNeverASource) {
    Library fresh;
    // A run into an empty place gives the bytes that a replaced file must have, here and in the
    // link case further down.
    ASSERT_EQ(fresh.remap({"--out", "out", "src/a.mid"}).status, 0);
    const Bytes newFile = readBytes(fresh.root / "out" / "a_x.mid");

    Library lib;
    place(lib.root / "out" / "a_x.mid", "an older new file");
    const RunResult r = lib.remap({"--out", "out", "--overwrite", "src/a.mid", "src/b.mid"});
    ASSERT_EQ(r.status, 0) << r.err;
    // rfind with position 0 matches only at the start of the output. b.mid has no older new file,
    // so two are written but just one replaces a file.
    EXPECT_EQ(r.out.rfind("Files: 2 read, 2 written (1 replaced a file),", 0), 0u) << r.out;
    EXPECT_TRUE(readBytes(lib.root / "out" / "a_x.mid") == newFile);
    // No temporary file is left beside it.
    EXPECT_EQ(filesBelow(lib.root / "out"), (std::vector<std::string>{"a_x.mid", "b_x.mid"}));

    // What stays refused with --overwrite, each touching nothing.
    struct Row {
        const char* name;
        std::function<void(const fs::path& root)> make;
        std::vector<std::string> args;
        // Without the "tonalis-cli: " prefix, which the loop adds before it compares.
        std::string err; // a line of standard error
    };
    std::vector<Row> rows = {
        {"a source that is another source's new file",
         [](const fs::path& root) {
             // With no --out the new file of a.mid goes to src/a_x.mid, and the run over the
             // folder src finds that same file as a source.
             fs::copy_file(root / "src" / "a.mid", root / "src" / "a_x.mid");
         },
         {"src"},
         shownPath("src/a_x.mid") + ": the new file of " + shownPath("src/a.mid") +
             " would replace a source file"},
        {"two sources of one new file",
         [](const fs::path& root) {
             // The same file name in two folders, given without --recursive, leads to one path,
             // out/a_x.mid. The file placed there shows that leave to replace an existing file
             // does not settle which source wins.
             midiFromCsv(root / "other" / "a.mid", groove(9));
             place(root / "out" / "a_x.mid", "an older new file");
         },
         {"--out", "out", "src", "other"},
         shownPath("other/a.mid") + " and " + shownPath("src/a.mid") +
             " would both be written to " + shownPath("out/a_x.mid")},
    };
#ifndef _WIN32 // links
    rows.push_back({"a link to a source where a new file goes",
                    [](const fs::path& root) {
                        fs::create_directories(root / "out");
                        // A link's relative target counts from the folder that holds the link, so
                        // from out this reaches src/b.mid. Writing through the link would destroy
                        // that source although the output path itself lies outside src.
                        fs::create_symlink("../src/b.mid", root / "out" / "a_x.mid");
                    },
                    {"--out", "out", "src"},
                    "out/a_x.mid: the new file of src/a.mid would replace a source file"});
#endif
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Library refused;
        row.make(refused.root);
        // Taken after make(), so the files a row adds belong to the state that must survive.
        const auto before = refused.files();
        std::vector<std::string> args = row.args;
        args.push_back("--overwrite");
        const RunResult got = refused.remap(args);
        EXPECT_EQ(got.status, 2);
        const auto errLines = lines(got.err);
        // Looks for the whole line anywhere in standard error, since other lines may stand around
        // it.
        EXPECT_NE(std::find(errLines.begin(), errLines.end(), "tonalis-cli: " + row.err),
                  errLines.end())
            << got.err;
        // This covers the link row too: filesBelow resolves links, so the link is listed as
        // src/b.mid, and a regular file put in its place would show up as the extra name
        // out/a_x.mid.
        EXPECT_TRUE(refused.files() == before);
    }

#ifndef _WIN32 // links
    // A link to a file of the user's: written through, as every replacing write is; the link
    // stays.
    Library linked;
    place(linked.root / "mine" / "kept.mid", "the user's file");
    fs::create_directories(linked.root / "out");
    fs::create_symlink("../mine/kept.mid", linked.root / "out" / "a_x.mid");
    ASSERT_EQ(linked.remap({"--out", "out", "--overwrite", "src/a.mid"}).status, 0);
    EXPECT_TRUE(fs::is_symlink(linked.root / "out" / "a_x.mid"));
    EXPECT_TRUE(readBytes(linked.root / "mine" / "kept.mid") == newFile);
#endif

    // The two options together are a wrong command line.
    Library both;
    const RunResult wrong = both.remap({"--skip-existing", "--overwrite", "src"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.err, "tonalis-cli: --skip-existing and --overwrite exclude each other\n");
    EXPECT_EQ(filesBelow(both.root / "src"),
              (std::vector<std::string>{"a.mid", "b.mid", "c.mid", "removed.mid", "sub/d.mid"}));
}

// Three dry runs over one library in which a and b already have new files. They can share it
// because none of them may change it, which is checked after each run.
TEST(Rerun, ADryRunShowsEachConflictInItsReport) {
    Library lib;
    place(lib.root / "out" / "a_x.mid", "mine");
    place(lib.root / "out" / "b_x.mid", "mine too");
    const auto before = lib.files();
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int status;
    } rows[] = {
        {"refused", {}, 2},
        {"skip", {"--skip-existing"}, 0},
        {"overwrite", {"--overwrite"}, 0},
    };
    // The arguments of a single Python run: the script, the schema, then the report paths that the
    // loop appends.
    std::vector<std::string> validate = {
        (fs::path(TONALIS_SOURCE_DIR) / "tests/cli/validate_report.py").string(),
        (fs::path(TONALIS_SOURCE_DIR) / "docs/remap-report.schema.json").string()};
    std::map<std::string, json> reports;
    std::map<std::string, RunResult> runs;
    // The reports go elsewhere, so that the library shows what the runs wrote.
    TempFolder reportFolder;
    auto report = [&reportFolder](const std::string& name) {
        return (reportFolder / (name + ".json")).string();
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args = {"--dry-run", "--out", "out", "--report", report(row.name)};
        args.insert(args.end(), row.args.begin(), row.args.end());
        args.push_back("src");
        runs[row.name] = lib.remap(args);
        EXPECT_EQ(runs[row.name].status, row.status) << runs[row.name].err;
        validate.push_back(report(row.name));
        // validate.back() is the report path pushed just before.
        reports[row.name] = json::parse(readText(validate.back()));
        EXPECT_TRUE(lib.files() == before); // a dry run writes nothing but its report
    }
#ifndef _WIN32 // python3-jsonschema
    const RunResult checked = convtest::run("/usr/bin/python3", validate, lib.root);
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
#endif

    // The files a: conflict, b: conflict, c: would be written, removed: no new file.
    const json& refused = reports["refused"];
    // Compares the whole object, so an extra key fails as well. The channels are empty because a
    // file in conflict is not read.
    EXPECT_EQ(refused["files"][0],
              json({{"source", shownPath("src/a.mid")},
                    {"status", "conflict"},
                    {"output", shownPath("out/a_x.mid")},
                    {"conflict", "the new file would replace a file that exists"},
                    {"channels", json::object()},
                    {"otherChannels", json::object()}}));
    EXPECT_EQ(refused["files"][1]["status"], "conflict");
    EXPECT_EQ(refused["files"][2]["status"], "would be written");
    EXPECT_EQ(refused["summary"]["conflicts"], 2);
    // Only c.mid and removed.mid are read; sub/d.mid is not among the sources without --recursive.
    EXPECT_EQ(refused["summary"]["read"], 2);
    EXPECT_EQ(refused["summary"]["wouldBeWritten"], 1);
    // The note counts come from the two files read: c.mid has 36 and 38 moved and 42 removed,
    // removed.mid has 50 removed, which makes 2 moved and 2 removed.
    EXPECT_EQ(runs["refused"].out,
              "Files: 2 read, 1 to write (dry run: nothing written), 0 unchanged, 1 with all "
              "notes removed (no new file), 0 failed, 2 in conflict (a real run is refused). "
              "Notes: 2 moved, 2 removed, 0 kept.\n");
    const auto errLines = lines(runs["refused"].err);
    EXPECT_NE(std::find(errLines.begin(), errLines.end(),
                        "tonalis-cli: a real run would be refused: no file would be written; "
                        "choose another suffix (--suffix) or output folder (--out), or leave "
                        "the files that exist (--skip-existing) or replace them (--overwrite)"),
              errLines.end())
        << runs["refused"].err;

    const json& skip = reports["skip"];
    EXPECT_EQ(skip["files"][0]["status"], "skipped");
    EXPECT_EQ(skip["files"][0]["skipped"], "output exists");
    EXPECT_EQ(skip["files"][0]["output"], shownPath("out/a_x.mid"));
    EXPECT_EQ(skip["summary"]["skipped"], 2);
    EXPECT_EQ(skip["summary"]["wouldBeWritten"], 1);
    EXPECT_EQ(skip["summary"]["conflicts"], 0);

    const json& overwrite = reports["overwrite"];
    EXPECT_EQ(overwrite["files"][0]["status"], "would be written");
    EXPECT_EQ(overwrite["files"][0]["replacing"], true);
    // A file that replaces nothing has no "replacing" key at all, rather than one set to false.
    EXPECT_FALSE(overwrite["files"][2].contains("replacing"));
    EXPECT_EQ(overwrite["summary"]["replacing"], 2);
    // a, b and c; the first two are the ones counted as replacing.
    EXPECT_EQ(overwrite["summary"]["wouldBeWritten"], 3);
}

} // namespace
