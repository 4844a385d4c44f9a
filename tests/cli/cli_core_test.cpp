// The pieces of tonalis-cli in process: the note rules, the remapping of a file's events, the
// plan of which files are read and written, and writing a new file.

#include "cli_support.h"
#include "commands.h"
#include "file_plan.h"
#include "files.h"
#include "map_file.h"
#include "map_summary.h"
#include "new_file.h"
#include "note_rules.h"
#include "progress.h"
#include "remap_run.h"

#include "../support/child_process.h"

#include "csv_writer.h"
#include "smf_reader.h"

#include <algorithm>
#include <functional>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace tonalis;
using namespace tonalis::cli;
using namespace clitest;

namespace {

LineBuffer core(const std::vector<std::string>& lines) {
    LineBuffer b;
    for (const auto& l : lines)
        b.add(l);
    return b;
}

TEST(MapFile, TheWindowsValidationAndMessagesWithTheLineThatFailed) {
    TempFolder t;
    struct Row {
        const char* name;
        std::string text;
        std::string error;
        std::optional<std::uint64_t> line;
    } rows[] = {
        {"duplicate", transposerText({"36   38", "36   40"}),
         "Error - Source 36 duplicated in another line", 2},
        {"no footer", "1234567890\r\n36   38\r\n", "Error - check Header or Footer in Trans file",
         std::nullopt},
        {"no header", "12345678\r\n36   38\r\nEND\r\n",
         "Error - check Header or Footer in Trans file", 1},
        {"a second footer", "123456789\r\n36   38\r\nEND\r\nfree\r\nENDING\r\n",
         "Error - check Header or Footer in Trans file", 5},
        {"target", transposerText({"36   200"}), "Error - Target 200 out of index...", 2},
        {"the lowest faulty line", transposerText({"36   38", "3x   40", "40   41", "x    38"}),
         "Error - Source x is not an Integer...", 5},
        {"empty line", transposerText({"36   38", "", "40   41"}),
         "Error - Empty lines in core code...", 3},
        {"range", transposerText({"49   57   DEL", "50   40"}),
         "Error - RANGE from 49 contains a source in another line", 2},
        {"range below", transposerText({"50   40", "49   57   DEL"}),
         "Error - RANGE from 49 contains a source in another line", 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        writeText(t / "map.txt", r.text);
        LineBuffer lines;
        const auto failure = loadTransposerFile((t / "map.txt").string(), lines);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(mapFailureText(*failure), r.error);
        EXPECT_EQ(failure->what, Failure::What::Invalid);
        EXPECT_EQ(failure->file, (t / "map.txt").string());
        EXPECT_EQ(failure->line, r.line);
    }
    // Failures to open the file come back through the same Failure type as invalid content, but
    // with their own texts. A folder must be told apart from a missing file.
    LineBuffer lines;
    const auto missing = loadTransposerFile((t / "missing.txt").string(), lines);
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(mapFailureText(*missing), "no such file");
    const auto folder = loadTransposerFile(t.path().string(), lines);
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(mapFailureText(*folder), "not a regular file");
}

// Channel 10 drums and a channel 1 melody with key pressure, a text event that names a record
// type, and notes the map does not list.
const std::string kMixed = "0, 0, Header, 1, 2, 96\n"
                           "1, 0, Start_track\n"
                           "1, 0, Text_t, \"Note_on_c, 1, 36, 100 DELETE_ME\"\n"
                           "1, 0, End_track\n"
                           "2, 0, Start_track\n"
                           "2, 0, Note_on_c, 9, 36, 100\n"
                           "2, 0, Note_on_c, 0, 36, 80\n"
                           "2, 10, Poly_aftertouch_c, 9, 36, 50\n"
                           "2, 10, Poly_aftertouch_c, 0, 36, 50\n"
                           "2, 20, Note_off_c, 9, 36, 0\n"
                           "2, 20, Note_on_c, 0, 36, 0\n"
                           "2, 30, Note_on_c, 9, 40, 90\n"
                           "2, 30, Note_on_c, 9, 0, 90\n"
                           "2, 40, Note_off_c, 9, 40, 0\n"
                           "2, 40, Note_off_c, 9, 0, 0\n"
                           "2, 50, Control_c, 9, 7, 100\n"
                           "2, 96, End_track\n"
                           "0, 0, End_of_file\n";

// Turns MIDI bytes back into CSV so that results can be compared as readable text. A reader error
// is recorded as a test failure but does not stop the caller; warnings of the reader are not
// looked at here.
std::string csvOf(std::string_view midi) {
    const auto r = conv::readSmf({reinterpret_cast<const std::uint8_t*>(midi.data()), midi.size()});
    EXPECT_FALSE(r.error.has_value());
    return conv::writeCsv(r.smf);
}

// Builds the input bytes from CSV, the reverse of csvOf. Errors of the CSV reader are not checked,
// so the text passed in has to be well formed.
Bytes midiOf(const std::string& csv) {
    return conv::writeSmf(conv::readCsv(csv).smf);
}

// Channels count from 0 in these records, so 9 is the drum channel 10. Source 36 moves to 38 on
// both channels, and the notes 40 and 0, which no line lists, lose their note-on and note-off
// alike. The text event survives untouched although it contains a record name and a note number,
// because the rules work on events and not on text.
TEST(RemapBytes, MovesNotesAndTheirKeyPressureAndDropsTheRest) {
    const NoteRules rules = noteRules(core({"36   38"}));
    const Bytes in = midiOf(kMixed);
    conv::Output out;
    const FileResult r = remapBytes(in, rules, kAllChannels, out);
    EXPECT_EQ(r.status, FileStatus::Written);
    // The four are the note-on and note-off on channel 9, and on channel 0 the note-on with
    // velocity 80 and the one with velocity 0 that ends it. The four dropped records of notes 40
    // and 0 are not counted either.
    EXPECT_EQ(r.changes, 4u); // two note records on each channel; key pressure does not count
    EXPECT_EQ(csvOf(out.memory()), "0, 0, Header, 1, 2, 96\n"
                                   "1, 0, Start_track\n"
                                   "1, 0, Text_t, \"Note_on_c, 1, 36, 100 DELETE_ME\"\n"
                                   "1, 0, End_track\n"
                                   "2, 0, Start_track\n"
                                   "2, 0, Note_on_c, 9, 38, 100\n"
                                   "2, 0, Note_on_c, 0, 38, 80\n"
                                   "2, 10, Poly_aftertouch_c, 9, 38, 50\n"
                                   "2, 10, Poly_aftertouch_c, 0, 38, 50\n"
                                   "2, 20, Note_off_c, 9, 38, 0\n"
                                   "2, 20, Note_on_c, 0, 38, 0\n"
                                   "2, 50, Control_c, 9, 7, 100\n"
                                   "2, 96, End_track\n"
                                   "0, 0, End_of_file\n");
    // Notes (note-ons above velocity 0) by channel and source note, as found.
    ASSERT_EQ(r.notes.size(), 4u);
    // Entries are ordered by channel and then by source note: (0, 36), (9, 0), (9, 36), (9, 40).
    // Removed notes are listed too, under the number they had in the source. The note-on with
    // velocity 0 on channel 0 adds nothing.
    EXPECT_EQ(r.notes[0].channel, 0);
    EXPECT_EQ(r.notes[0].note, 36);
    EXPECT_EQ(r.notes[1].channel, 9);
    EXPECT_EQ(r.notes[1].note, 0);
    EXPECT_EQ(r.notes[3].note, 40);
}

TEST(RemapBytes, OtherChannelsStayAsTheyWere) {
    const NoteRules rules = noteRules(core({"36   38"}));
    conv::Output out;
    // One bit per channel, counted from 0, so bit 9 selects the drums alone.
    remapBytes(midiOf(kMixed), rules, ChannelMask{1u << 9}, out);
    const std::string csv = csvOf(out.memory());
    // The searched text is one unbroken run of records. It shows that channel 0 keeps both its
    // notes and its key pressure at 36, while channel 9 moves to 38. It also shows that the
    // unlisted notes of channel 9 are gone, since Control_c follows directly on the record at tick
    // 20.
    EXPECT_NE(csv.find("2, 0, Note_on_c, 0, 36, 80\n2, 10, Poly_aftertouch_c, 9, 38, 50\n"
                       "2, 10, Poly_aftertouch_c, 0, 36, 50\n2, 20, Note_off_c, 9, 38, 0\n"
                       "2, 20, Note_on_c, 0, 36, 0\n2, 50, Control_c"),
              std::string::npos)
        << csv;
}

// A result is Unchanged when no remaining note gets another number. Removal alone is not enough:
// the empty map would drop every note of kMixed and still yields no new file. "$24" is hexadecimal
// for 36, so that row maps the note to itself. In the last row key pressure on 36 would move to
// 38, but the only notes are on 40 and stay there.
TEST(RemapBytes, NothingChangedMeansNoNewFile) {
    struct Row {
        const char* name;
        std::vector<std::string> map;
        std::string csv = kMixed;
    } rows[] = {{"identity", {"36   36", "40   40"}},
                {"only removals", {}},
                {"a hexadecimal target equal to its note", {"36   $24"}},
                // Key pressure follows its note but does not decide.
                {"only key pressure moves",
                 {"36   38", "40   40"},
                 "0, 0, Header, 1, 1, 96\n1, 0, Start_track\n"
                 "1, 0, Note_on_c, 9, 40, 100\n1, 10, Poly_aftertouch_c, 9, 36, 50\n"
                 "1, 20, Note_off_c, 9, 40, 0\n1, 96, End_track\n0, 0, End_of_file\n"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        conv::Output out;
        const FileResult result =
            remapBytes(midiOf(r.csv), noteRules(core(r.map)), kAllChannels, out);
        EXPECT_EQ(result.status, FileStatus::Unchanged);
        EXPECT_EQ(result.changes, 0u);
    }
}

TEST(RemapBytes, DamageFailsWithItsPlace) {
    conv::Output out;
    // The header chunk takes bytes 0 to 13 and the track's chunk header bytes 14 to 21. The track
    // announces 4 bytes but only 3 follow: a delta time of 0, the status 0x90 and the note 36,
    // with no velocity.
    const Bytes damaged = {'M', 'T', 'h', 'd', 0,   0, 0, 6, 0, 0, 0,    1, 0,
                           96,  'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0x90, 36};
    const FileResult r = remapBytes(damaged, noteRules(core({"36   38"})), kAllChannels, out);
    EXPECT_EQ(r.status, FileStatus::Failed);
    ASSERT_TRUE(r.failure.has_value());
    // Offsets count from 0 and name the start of the event, which is its delta time at byte 22,
    // not the end of the data where the shortage shows.
    EXPECT_EQ(r.failure->byte, 22u);
    EXPECT_EQ(failureText(*r.failure), "byte 22: truncated event: track 1 ends inside it");
}

TEST(RemapBytes, NoCutOfAFileGoesWithoutAWord) {
    // Whatever the point a file is cut at, it either fails or is named as damaged; a damaged
    // file that is written has every warning of the reader in its message.
    const NoteRules rules = noteRules(core({"36   38"}));
    // The loop cuts this valid file at every length from 0 up to one byte short of the whole, so
    // cuts inside chunk headers, between events and inside events all occur.
    const Bytes whole = midiOf(kMixed);
    for (std::size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        conv::Output out;
        const FileResult r = remapBytes({whole.data(), size}, rules, kAllChannels, out);
        const std::string message = fileMessage(r);
        // A failed file has its failure as the whole message, so there are no warnings to check
        // and the rest of the loop body is passed over.
        if (r.status == FileStatus::Failed) {
            ASSERT_TRUE(r.failure.has_value());
            EXPECT_EQ(message, failureText(*r.failure));
            continue;
        }
        // A cut that does not fail may end as Written or Unchanged; what matters is that it is
        // marked as damaged and carries at least one warning.
        EXPECT_TRUE(r.damaged);
        ASSERT_FALSE(r.warnings.empty());
        // The message has to start with the first warning and end exactly with the last one, so
        // neither end of the list can be lost.
        EXPECT_EQ(message.rfind("damaged, read around: " + r.warnings[0], 0), 0u) << message;
        EXPECT_EQ(message.find(r.warnings.back()) + r.warnings.back().size(), message.size());
    }
    // The counterpart: the uncut file must give neither mark nor message, otherwise the checks
    // above would also hold for a reader that calls everything damaged.
    conv::Output out;
    const FileResult clean = remapBytes(whole, rules, kAllChannels, out);
    EXPECT_FALSE(clean.damaged);
    EXPECT_EQ(fileMessage(clean), "");
}

// A small source tree that each planning test gets afresh in its own temporary folder. The files
// hold just "x", which is enough because the plan goes by names and what exists on disk, not by
// MIDI content. "notes.txt" has a foreign extension, "a.MID" an upper-case one, and two files lie
// in nested sub-folders.
struct PlanFixture : testing::Test {
    TempFolder t;
    fs::path src = t.path() / "src";
    void SetUp() override {
        for (const char* f : {"b.mid", "a.MID", "notes.txt", "sub/c.mid", "sub/deep/d.mid"}) {
            fs::create_directories((src / f).parent_path());
            writeText(src / f, "x");
        }
        // A folder with the name of a MIDI file, which the listing must not take for a source.
        fs::create_directories(src / "folder.mid");
    }
    // Gives the planned outputs or sources in plan order, relative to the temporary folder and
    // with forward slashes, so that expectations read the same on every platform. fs::relative
    // resolves links that exist at the time of the call, so tests that plan through links have to
    // remove them first.
    std::vector<std::string> names(const Plan& p, bool outputs) const {
        std::vector<std::string> out;
        for (const auto& f : p.files)
            out.push_back(fs::relative(outputs ? f.output : f.source, t.path()).generic_string());
        return out;
    }
};

TEST_F(PlanFixture, FoldersFilesAndTheOutputTree) {
    PlanRequest r;
    r.paths = {src.string()};
    r.suffix = "_x";
    // Without recursive only the files directly in src are taken, and the new files lie beside
    // them. The order goes by name, and the extension of a.MID comes out in lower case.
    Plan p = planRemap(r);
    EXPECT_TRUE(p.errors.empty());
    EXPECT_TRUE(p.conflicts.empty());
    EXPECT_EQ(names(p, true), (std::vector<std::string>{"src/a_x.mid", "src/b_x.mid"}));

    // With an output folder, the part of the path below the named folder is rebuilt there:
    // src/sub/deep/d.mid becomes out/sub/deep/d_x.mid.
    r.recursive = true;
    r.outFolder = t.path() / "out";
    p = planRemap(r);
    EXPECT_EQ(names(p, false), (std::vector<std::string>{"src/a.MID", "src/b.mid", "src/sub/c.mid",
                                                         "src/sub/deep/d.mid"}));
    EXPECT_EQ(names(p, true),
              (std::vector<std::string>{"out/a_x.mid", "out/b_x.mid", "out/sub/c_x.mid",
                                        "out/sub/deep/d_x.mid"}));

    // A folder written with a separator at its end is the same folder.
    r.paths = {src.string() + "/"};
    EXPECT_EQ(names(planRemap(r), true), names(p, true));

    // A file named on its own goes straight into the output folder; named twice, read once.
    r.paths = {(src / "sub" / "deep" / "d.mid").string(),
               (src / "sub/deep/../deep/d.mid").string()};
    // The output folder gets no sub/deep this time, since the file itself was the argument and no
    // folder above it was searched. Both spellings lead to the same file on disk, so one entry
    // remains.
    p = planRemap(r);
    EXPECT_EQ(names(p, true), std::vector<std::string>{"out/d_x.mid"});
}

// Each source keeps the path it was named or found by, byte for byte, and its new file is
// joined to its folder as paths join.
TEST_F(PlanFixture, PathsAsNamed) {
    // Each argument yields exactly one file: the rows for "sub//" search without recursion, and
    // c.mid is the only MIDI file directly in sub. The expected outputs are built with the path
    // operators themselves, because the separator that gets inserted differs between platforms.
    const fs::path out = t.path() / "out";
    const struct {
        const char* name;
        fs::path argument;
        bool outFolder;
        fs::path source; // the one file planned
        fs::path output;
    } rows[] = {
        {"a doubled separator", src / "sub//c.mid", false, src / "sub//c.mid",
         fs::path(src / "sub//c.mid").parent_path() / "c_x.mid"},
        {"a dot", src / "sub/./c.mid", false, src / "sub/./c.mid", src / "sub/." / "c_x.mid"},
        {"a step up", src / "sub/deep/../c.mid", true, src / "sub/deep/../c.mid",
         out / "" / "c_x.mid"},
        {"a folder ending in separators", src / "sub//", false, src / "sub//" / "c.mid",
         fs::path(src / "sub//" / "c.mid").parent_path() / "c_x.mid"},
        {"the same, into a folder", src / "sub//", true, src / "sub//" / "c.mid",
         out / "" / "c_x.mid"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PlanRequest r;
        r.paths = {row.argument.string()};
        r.suffix = "_x";
        if (row.outFolder)
            r.outFolder = out;
        const Plan p = planRemap(r);
        ASSERT_EQ(p.files.size(), 1u);
        // Compared through native() because fs::path compares element by element, which would
        // treat "sub//c.mid" and "sub/c.mid" as equal and hide a path that had been tidied up.
        EXPECT_EQ(p.files[0].source.native(), row.source.native());
        EXPECT_EQ(p.files[0].output.native(), row.output.native());
    }
}

// A plan made by hand hands back each file as it was given.
TEST(PlannedFiles, HandBackWhatWasAdded) {
    // The entries differ in everything the container has to keep: a bare "-" without folder or
    // extension, paths with and without a folder, extensions in upper and lower case, and actions
    // with and without a reason.
    std::vector<PlannedFile> given(4);
    given[0].source = "-";
    given[0].output = "-";
    given[1] = {"a/b.mid", "out/b_x.mid", OutputAction::Replace, ""};
    given[2] = {"c.MID", "c_x.mid", OutputAction::Skip, "output exists"};
    given[3] = {"d.kar", "d_x.kar", OutputAction::Refused,
                "the new file would replace a source file"};
    PlannedFiles files;
    for (const PlannedFile& file : given)
        files.add(file);
    ASSERT_EQ(files.size(), given.size());
    std::size_t i = 0;
    for (const PlannedFile& file : files) {
        SCOPED_TRACE(i);
        EXPECT_EQ(file.source, given[i].source);
        EXPECT_EQ(file.output, given[i].output);
        EXPECT_EQ(file.action, given[i].action);
        EXPECT_EQ(file.why, given[i].why);
        ++i;
    }
    // Makes sure the iteration reached the last file; a loop that ended early would pass all the
    // checks inside it.
    EXPECT_EQ(i, given.size());
}

#ifndef _WIN32 // links and rights of POSIX folders
// Links to folders are followed, each real folder listed once; a folder that cannot be read is
// named and the rest is planned.
TEST_F(PlanFixture, LinkedAndUnreadableSubFolders) {
    // Expected sources of the tree without any links. Each row adds its own links or folders,
    // plans, and takes them away again, so the next row starts from the same tree.
    const std::vector<std::string> tree = {"src/a.MID", "src/b.mid", "src/sub/c.mid",
                                           "src/sub/deep/d.mid"};
    const fs::path other = t.path() / "other";
    fs::create_directories(other);
    writeText(other / "e.mid", "x");
    struct Row {
        const char* name;
        std::function<void()> make;
        std::vector<std::string> extra; // sources besides the tree's own
        std::vector<std::string> unsearched;
    } rows[] = {
        {"a linked folder, linked twice: listed once, under the first name",
         [&] {
             // Both links lead to the same folder. "linked" comes before "sub/too", so e.mid is
             // listed under src/linked and not a second time.
             fs::create_directory_symlink(other, src / "linked");
             fs::create_directory_symlink(other, src / "sub" / "too");
         },
         {"src/linked/e.mid"},
         {}},
        {"links back up the tree: a loop that ends",
         [&] {
             // Two of the links lead back to folders that contain them, one by a full path and one
             // by a relative one. The third sorts before "sub" and points to it, yet the files
             // must still appear under src/sub: a folder's own name wins over a link met earlier.
             fs::create_directory_symlink(src, src / "sub" / "deep" / "top");
             fs::create_directory_symlink("..", src / "sub" / "deep" / "up");
             fs::create_directory_symlink(src / "sub", src / "a link first in order");
         },
         {},
         {}},
        {"an unreadable sub-folder",
         [&] {
             fs::create_directories(src / "sub" / "locked");
             writeText(src / "sub" / "locked" / "x.mid", "x");
             fs::permissions(src / "sub" / "locked", fs::perms::none);
         },
         {},
         {(src / "sub" / "locked").string() + ": folder not searched: Permission denied"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.make();
        PlanRequest r;
        r.paths = {src.string()};
        r.recursive = true;
        r.outFolder = t.path() / "out";
        const Plan p = planRemap(r);
        // The order matters from here on. Whether the missing rights really bind this user can
        // only be asked while they are still missing; after that they are given back, since the
        // folder could not be emptied and removed without them.
        const fs::path locked = src / "sub" / "locked";
        const bool enforced = fs::exists(locked) && ::access(locked.c_str(), R_OK) != 0;
        if (fs::exists(locked))
            fs::permissions(locked, fs::perms::owner_all);
        // The links are removed before names() is called below. fs::relative would otherwise
        // resolve src/linked/e.mid to other/e.mid and hide the name under which the file was
        // listed. Removing a link that this row did not make does nothing.
        for (const char* link :
             {"linked", "sub/too", "sub/deep/top", "sub/deep/up", "a link first in order"})
            fs::remove(src / link);
        fs::remove_all(locked);
        // Root may read the folder in spite of its rights, so nothing would be reported as
        // unsearched. Skipping ends the whole test, which loses nothing because this row is the
        // last.
        if (!row.unsearched.empty() && !enforced) // the last row
            GTEST_SKIP() << "this user may read folders without read rights (root)";
        std::vector<std::string> sources = tree;
        sources.insert(sources.end(), row.extra.begin(), row.extra.end());
        std::sort(sources.begin(), sources.end());
        EXPECT_EQ(names(p, false), sources);
        EXPECT_TRUE(p.errors.empty());
        EXPECT_TRUE(p.conflicts.empty());
        EXPECT_EQ(p.unsearched, row.unsearched);
    }
}
#endif

// Each wrong request gives exactly one error, with the path as it was named. The suffix is checked
// even though the path in that row is valid, since a separator in it would move the new file to
// another folder.
TEST_F(PlanFixture, WrongArguments) {
    struct Row {
        const char* name;
        std::string path, suffix, error;
    } rows[] = {
        {"missing", (src / "nothing").string(), "_x",
         (src / "nothing").string() + ": no such file or folder"},
        {"not midi", (src / "notes.txt").string(), "_x",
         (src / "notes.txt").string() +
             ": not a MIDI file (its name does not end in .mid, .midi or .kar)"},
        {"separator", (src / "b.mid").string(), "/../x",
         "the suffix \"/../x\" holds a path separator"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlanRequest r;
        r.paths = {row.path};
        r.suffix = row.suffix;
        const Plan p = planRemap(r);
        EXPECT_EQ(p.errors, std::vector<std::string>{row.error});
    }
}

TEST_F(PlanFixture, RefusedWhenAnythingWouldBeReplaced) {
    {
        SCOPED_TRACE("empty suffix beside the sources");
        PlanRequest r;
        r.paths = {src.string()};
        r.suffix = "";
        // With an empty suffix the new file of b.mid is b.mid itself. The message is searched for
        // instead of comparing the whole list, because a.MID becomes a.mid, which is a conflict
        // only where the file system ignores letter case.
        const Plan p = planRemap(r);
        const std::string expected = (src / "b.mid").string() + ": the new file of " +
                                     (src / "b.mid").string() + " would replace a source file";
        EXPECT_NE(std::find(p.conflicts.begin(), p.conflicts.end(), expected), p.conflicts.end());
    }
    {
        SCOPED_TRACE("one source's new file is another source");
        // Makes b_x.mid a source in its own right, so the new file of b.mid would land on it. It
        // is removed at the end of the block to leave the tree as the next blocks expect it.
        writeText(src / "b_x.mid", "x");
        PlanRequest r;
        r.paths = {src.string()};
        r.suffix = "_x";
        const Plan p = planRemap(r);
        ASSERT_FALSE(p.conflicts.empty());
        EXPECT_EQ(p.conflicts[0], (src / "b_x.mid").string() + ": the new file of " +
                                      (src / "b.mid").string() + " would replace a source file");
        fs::remove(src / "b_x.mid");
    }
    {
        SCOPED_TRACE("two sources, one new file");
        fs::create_directories(t.path() / "other");
        writeText(t.path() / "other" / "b.mid", "x");
        PlanRequest r;
        r.paths = {src.string(), (t.path() / "other").string()};
        r.outFolder = t.path() / "out";
        // No suffix is set, so the default one shows in the expected name. A clashing pair gives a
        // single conflict that names both, the later source first.
        const Plan p = planRemap(r);
        ASSERT_EQ(p.conflicts.size(), 1u);
        EXPECT_EQ(p.conflicts[0], (t.path() / "other" / "b.mid").string() + " and " +
                                      (src / "b.mid").string() + " would both be written to " +
                                      (t.path() / "out" / "b_converted_to_XXX.mid").string());
    }
    {
        SCOPED_TRACE("a file of the user's where a new file would go");
        fs::create_directories(t.path() / "out");
        writeText(t.path() / "out" / "a_x.mid", "mine");
        // The request does not set what to do with existing files, and refusing is the default.
        // Only a.MID is affected; b.mid has a free name and adds no conflict.
        PlanRequest r;
        r.paths = {src.string()};
        r.outFolder = t.path() / "out";
        r.suffix = "_x";
        const Plan p = planRemap(r);
        ASSERT_EQ(p.conflicts.size(), 1u);
        EXPECT_EQ(p.conflicts[0], (t.path() / "out" / "a_x.mid").string() + ": the new file of " +
                                      (src / "a.MID").string() +
                                      " would replace a file that exists");
    }
}

// ".midi" and ".kar" sources keep their extension, in lower case, and the collision checks
// see the new names.
TEST_F(PlanFixture, OtherExtensionsInTheCollisionChecks) {
    // The new name of s.midi is s_x.midi, not s_x.mid, and that name is already a source. A check
    // made with ".mid" would miss the clash.
    writeText(src / "s.midi", "x");
    writeText(src / "s_x.midi", "x");
    PlanRequest r;
    r.paths = {src.string()};
    r.suffix = "_x";
    EXPECT_EQ(planRemap(r).conflicts,
              std::vector<std::string>{(src / "s_x.midi").string() + ": the new file of " +
                                       (src / "s.midi").string() + " would replace a source file"});
    fs::remove(src / "s_x.midi");

    // k.kar and k.KAR lie in separate folders because they would be one file where letter case is
    // ignored. Both lose the case of their extension and so meet in out/k_x.kar.
    const fs::path other = t.path() / "other";
    writeText(src / "k.kar", "x");
    fs::create_directories(other);
    writeText(other / "k.KAR", "x");
    r.paths = {src.string(), other.string()};
    r.outFolder = t.path() / "out";
    EXPECT_EQ(planRemap(r).conflicts,
              std::vector<std::string>{(other / "k.KAR").string() + " and " +
                                       (src / "k.kar").string() + " would both be written to " +
                                       (t.path() / "out" / "k_x.kar").string()});
}

// What becomes of each file when something exists where its new file goes, by request.
TEST(PlanExisting, SkippedReplacedOrRefusedAndNeverASource) {
    // One scenario: make prepares what exists besides the two sources src/a.MID and src/b.mid, and
    // files lists the outcome of each source in plan order. The defaults plan src into the folder
    // out with the suffix "_x"; rows that set outFolder to false write beside the sources.
    struct Row {
        const char* name;
        Existing existing;
        std::function<void(const fs::path& root)> make;
        std::vector<std::string> files; // "SOURCE ACTION[: WHY]", paths below the root
        bool outFolder = true;
        std::vector<std::string> paths = {"src"};
        std::string suffix = "_x";
    };
    auto file = [](const fs::path& p) {
        fs::create_directories(p.parent_path());
        writeText(p, "x");
    };
    // The functions only run in the loop at the end, after all rows are collected. They may
    // therefore refer to the local helper file, which lives as long as the test, but not to
    // anything declared in an inner block.
    std::vector<Row> rows = {
        {"a file where a new file goes: refused by default",
         Existing::Refuse,
         [&](const fs::path& r) { file(r / "out" / "a_x.mid"); },
         {"src/a.MID refused: the new file would replace a file that exists", "src/b.mid new"}},
        {"... skipped",
         Existing::Skip,
         [&](const fs::path& r) { file(r / "out" / "a_x.mid"); },
         {"src/a.MID skip: output exists", "src/b.mid new"}},
        {"... replaced",
         Existing::Replace,
         [&](const fs::path& r) { file(r / "out" / "a_x.mid"); },
         {"src/a.MID replace", "src/b.mid new"}},
        {"an earlier run's new file beside its source: both skipped",
         Existing::Skip,
         [&](const fs::path& r) { file(r / "src" / "a_x.mid"); },
         {"src/a.MID skip: output exists", "src/a_x.mid earlier: the new file of src/a.MID",
          "src/b.mid new"},
         false},
        {"... never replaced: a source",
         Existing::Replace,
         [&](const fs::path& r) { file(r / "src" / "a_x.mid"); },
         {"src/a.MID refused: the new file would replace a source file", "src/a_x.mid new",
          "src/b.mid new"},
         false},
        {"a new file on its own source, even skipping",
         Existing::Skip,
         [](const fs::path&) {},
         {"src/b.mid refused: the new file would replace a source file"},
         false,
         {"src/b.mid"},
         ""},
        {"two sources of one new file that exists",
         Existing::Replace,
         [&](const fs::path& r) {
             // The new file exists and may be replaced, but two sources claim it. Whichever was
             // written second would destroy the first, so both are refused and each reason names
             // the other source. a.MID is not touched by this.
             file(r / "other" / "b.mid");
             file(r / "out" / "b_x.mid");
         },
         {"src/a.MID new",
          "src/b.mid refused: the new file would also be the new file of other/b.mid",
          "other/b.mid refused: the new file would also be the new file of src/b.mid"},
         true,
         {"src", "other"}},
        {"a folder where the new file goes",
         Existing::Replace,
         [](const fs::path& r) { fs::create_directories(r / "out" / "a_x.mid"); },
         {"src/a.MID refused: the new file would replace something that is not a regular file",
          "src/b.mid new"}},
    };
#ifndef _WIN32 // links
    // The paths differ, but writing through the link would overwrite src/b.mid. The check
    // therefore has to look at which file a path leads to and not at its spelling.
    rows.push_back(
        {"a link to a source where the new file goes",
         Existing::Replace,
         [](const fs::path& r) {
             fs::create_directories(r / "out");
             fs::create_symlink(r / "src" / "b.mid", r / "out" / "a_x.mid");
         },
         {"src/a.MID refused: the new file would replace a source file", "src/b.mid new"}});
    // The same link does no harm when skipping, since nothing is written to it. It must not mark
    // src/b.mid as done or refused either, and so b.mid is planned as usual.
    rows.push_back({"... skipping: left alone, and the linked source done",
                    Existing::Skip,
                    [](const fs::path& r) {
                        fs::create_directories(r / "out");
                        fs::create_symlink(r / "src" / "b.mid", r / "out" / "a_x.mid");
                    },
                    {"src/a.MID skip: output exists", "src/b.mid new"}});
    // out/a_x.mid leads to out/b_x.mid, so the two new files would be one and the same file. Both
    // are refused, just as when two sources share a name.
    rows.push_back({"a link to another new file that exists",
                    Existing::Replace,
                    [&](const fs::path& r) {
                        file(r / "out" / "b_x.mid");
                        fs::create_symlink("b_x.mid", r / "out" / "a_x.mid");
                    },
                    {"src/a.MID refused: the new file would also be the new file of src/b.mid",
                     "src/b.mid refused: the new file would also be the new file of src/a.MID"}});
    // The reverse direction: c.mid in the source folder is read through a link from out/a_x.mid,
    // so replacing that file would change what c.mid contains. Its own new file, c_x.mid, is free.
    rows.push_back({"a source that is a link to the file where the new file goes",
                    Existing::Replace,
                    [&](const fs::path& r) {
                        file(r / "out" / "a_x.mid");
                        fs::create_symlink(r / "out" / "a_x.mid", r / "src" / "c.mid");
                    },
                    {"src/a.MID refused: the new file would replace a source file", "src/b.mid new",
                     "src/c.mid new"}});
    // A hard link has no target to follow; only the identity of the file on disk shows that
    // out/a_x.mid and src/b.mid are the same.
    rows.push_back(
        {"a second name of a source where the new file goes",
         Existing::Replace,
         [](const fs::path& r) {
             fs::create_directories(r / "out");
             fs::create_hard_link(r / "src" / "b.mid", r / "out" / "a_x.mid");
         },
         {"src/a.MID refused: the new file would replace a source file", "src/b.mid new"}});
    // Seen through the link, out/a_x.mid is src/a_x.mid, which is a source of this run. The other
    // two get the new names a_x_x.mid and b_x.mid, which are free.
    rows.push_back({"an output folder that is the sources' folder under another name",
                    Existing::Replace,
                    [&](const fs::path& r) {
                        file(r / "src" / "a_x.mid");
                        fs::create_directory_symlink(r / "src", r / "out");
                    },
                    {"src/a.MID refused: the new file would replace a source file",
                     "src/a_x.mid new", "src/b.mid new"}});
    // The link counts as something that exists even though its target does not, so the action is
    // replace and not new.
    rows.push_back({"a dangling link: written through, as the platform writes",
                    Existing::Replace,
                    [](const fs::path& r) {
                        fs::create_directories(r / "out");
                        fs::create_symlink("elsewhere.mid", r / "out" / "a_x.mid");
                    },
                    {"src/a.MID replace", "src/b.mid new"}});
#endif
    {
        // Another letter case names the same file where the file system says so.
        TempFolder probe;
        // Asked of a real temporary folder because the answer depends on the file system and not
        // just on the platform. The value goes into the expected list while the row is built, so
        // it is not needed once this block ends.
        const bool folds = foldsLetterCase(probe.path().string());
        rows.push_back(
            {"a file in another letter case where the new file goes", Existing::Refuse,
             [&](const fs::path& r) { file(r / "out" / "A_X.mid"); },
             folds ? std::vector<std::string>{"src/a.MID refused: the new file would replace a "
                                              "file that exists",
                                              "src/b.mid new"}
                   : std::vector<std::string>{"src/a.MID new", "src/b.mid new"}});
        // Ignoring letter case must not go as far as ignoring accents: the file present starts
        // with an accented a, and a_x.mid stays free.
        rows.push_back(
            {"a name that differs outside ASCII: no file there",
             Existing::Refuse,
             [&](const fs::path& r) { file(r / "out" / pathFromUtf8("\xc3\xa1_x.mid")); },
             {"src/a.MID new", "src/b.mid new"}});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh folder per row, so rows need no cleaning up. The sources are written before make
        // runs, because several rows link to them.
        TempFolder t;
        for (const char* f : {"a.MID", "b.mid"})
            file(t.path() / "src" / f);
        row.make(t.path());
        PlanRequest request;
        for (const std::string& p : row.paths)
            request.paths.push_back((t.path() / p).string());
        request.suffix = row.suffix;
        if (row.outFolder)
            request.outFolder = t.path() / "out";
        request.existing = row.existing;
        const Plan plan = planRemap(request);
        ASSERT_TRUE(plan.errors.empty());
        const std::string root = (t.path() / "").string();
        // Removes the temporary folder's path wherever it occurs, because the reason of a refusal
        // can itself name a source, and evens out the separators. What is left can be compared
        // with the short texts of the rows.
        auto below = [&root](std::string text) {
            for (std::size_t at; (at = text.find(root)) != std::string::npos;)
                text.erase(at, root.size());
            std::replace(text.begin(), text.end(), '\\', '/');
            return text;
        };
        std::vector<std::string> got;
        std::size_t refused = 0;
        for (const PlannedFile& f : plan.files) {
            // Indexed by the numeric value of OutputAction, so the names must stay in the order of
            // its enumerators; a new action has to be added here too.
            static const char* const kActions[] = {"new", "replace", "skip", "earlier", "refused"};
            refused += f.action == OutputAction::Refused;
            got.push_back(below(shown(f.source)) + " " + kActions[static_cast<int>(f.action)] +
                          (f.why.empty() ? "" : ": " + below(f.why)));
        }
        EXPECT_EQ(got, row.files);
        // The list of conflicts and the refused files must agree: skipped, replaced and earlier
        // files are no conflict, and a refused one cannot go without a message.
        EXPECT_EQ(plan.conflicts.empty(), refused == 0);
    }
}

TEST(NewFile, WrittenWholeAndNeverOverAnotherFile) {
    TempFolder t;
    // Neither a nor b exists yet, so the first write has to create both folders. An empty result
    // means success; a failure comes back as a value.
    const fs::path target = t.path() / "a" / "b" / "new.mid";
    EXPECT_FALSE(writeNewFile(target, "bytes"));
    EXPECT_EQ(readText(target), "bytes");
    const auto taken = writeNewFile(target, "other");
    ASSERT_TRUE(taken);
    EXPECT_EQ(wholeFileText(*taken), "a file of that name exists already; not replaced");
    EXPECT_EQ(readText(target), "bytes");
    // A regular file stands where a folder is needed, so creating the folder fails before anything
    // can be written.
    writeText(t.path() / "file", "x");
    const auto noFolder = writeNewFile(t.path() / "file" / "new.mid", "b");
    ASSERT_TRUE(noFolder);
    EXPECT_EQ(wholeFileText(*noFolder).rfind("cannot create the folder", 0), 0u);
    // Replacing applies to files alone; a folder in that place gives an error and keeps its
    // content, as the listing below confirms.
    const auto unreplaced = replaceFile(t.path() / "a", "x"); // a folder
    ASSERT_TRUE(unreplaced);
    EXPECT_EQ(wholeFileText(*unreplaced).rfind("cannot replace: ", 0), 0u);
    // Nothing but the two files is left: no temporary file.
    EXPECT_EQ(filesBelow(t.path()), (std::vector<std::string>{"a/b/new.mid", "file"}));
}

// A file remapped straight into its new file as it comes (as large ones are) gives the bytes of
// one remapped in memory first, and whatever does not end Written leaves nothing behind: no
// file, no temporary file, no folder made for it, an old file to replace left as it was.
TEST(RemapFile, StreamedIntoTheNewFileTheSameAsHeld) {
    TempFolder t;
    const Bytes whole = midiOf(kMixed);
    writeBytes(t.path() / "in.mid", whole);
    // A cut of the file the reader reads around (damaged, but written without --strict).
    std::size_t cut = whole.size();
    conv::Output probe;
    while (
        --cut > 0 &&
        !remapBytes({whole.data(), cut}, noteRules(core({"36   38"})), kAllChannels, probe).damaged)
        probe.clear();
    ASSERT_GT(cut, 0u);
    writeBytes(t.path() / "cut.mid", Bytes(whole.begin(), whole.begin() + cut));
    const struct Row {
        const char* name;
        const char* source;
        std::vector<std::string> map;
        bool strict;
        FileStatus status;
    } rows[] = {{"written", "in.mid", {"36   38"}, false, FileStatus::Written},
                {"unchanged", "in.mid", {"36   36", "40   40"}, false, FileStatus::Unchanged},
                {"damaged", "cut.mid", {"36   38"}, false, FileStatus::Written},
                {"damaged, strict", "cut.mid", {"36   38"}, true, FileStatus::Failed}};
    // Each row runs four times: onto a free name and over an old file, and each of these both
    // streamed and held in memory.
    for (const Row& r : rows) {
        for (const bool replace : {false, true}) {
            SCOPED_TRACE(std::string(r.name) + (replace ? ", replacing" : ""));
            RemapSettings settings;
            settings.rules = noteRules(core(r.map));
            settings.strict = r.strict;
            const conv::NoteTable table = noteTable(settings.rules, settings.channels);
            std::vector<std::string> made;
            // The threshold decides the way taken: from 0 on, every file is streamed, while one
            // byte more than the whole file is above the size of both inputs, so they are held.
            for (const std::size_t streamedFrom : {std::size_t{0}, whole.size() + 1}) {
                const fs::path out = t.path() / (streamedFrom == 0 ? "streamed" : "held");
                PlannedFile file;
                file.source = t.path() / r.source;
                file.output = out / "sub" / "new.mid";
                file.action = replace ? OutputAction::Replace : OutputAction::WriteNew;
                if (replace) {
                    fs::create_directories(file.output.parent_path());
                    writeBytes(file.output, Bytes{'o', 'l', 'd'});
                }
                Scratch scratch{table, {}, {}, streamedFrom};
                const FileResult result = remapFile(file, settings, scratch);
                EXPECT_EQ(result.status, r.status);
                // An old file counts as replaced only when the new one was really written, so
                // neither an unchanged nor a failed run may report it.
                EXPECT_EQ(result.replaced, replace && r.status == FileStatus::Written);
                std::string bytes;
                // Reads the result and then clears the way for the next round. fs::remove takes
                // only empty folders, so a temporary file left beside the new one would make it
                // throw. Without a file nothing is removed here, and a folder made for nothing is
                // caught by the check on out below.
                if (fs::exists(file.output)) {
                    const Bytes written = readBytes(file.output);
                    bytes.assign(written.begin(), written.end());
                    fs::remove(file.output);
                    fs::remove(file.output.parent_path());
                    fs::remove(out);
                }
                made.push_back(bytes);
                // Nothing else is left: no temporary file, no folder made for nothing.
                EXPECT_EQ(filesBelow(t.path()), (std::vector<std::string>{"cut.mid", "in.mid"}));
                EXPECT_FALSE(fs::exists(out));
            }
            // Index 0 is the streamed run and index 1 the held one. Their equality carries the
            // checks below over to both, so those look at the first alone.
            EXPECT_EQ(made[0], made[1]);
            if (replace && r.status != FileStatus::Written)
                EXPECT_EQ(made[0], "old");
            else
                EXPECT_EQ(made[0].empty(), r.status != FileStatus::Written);
        }
    }
}

// A dry run tells what the run does, for a file held in memory and one streamed alike, and
// writes nothing: the file it would replace stays as it was.
TEST(RemapFile, ADryRunTellsWhatTheRunDoesAndWritesNothing) {
    TempFolder t;
    writeBytes(t.path() / "small.mid", midiOf(kMixed));
    // The scratch below sets no threshold of its own, so the default one decides, and this file
    // has to be large enough to be streamed by it.
    writeBytes(t.path() / "large.mid", drumRun(400000)); // above the size streamed
    // Packs each count into one number so that whole lists can be compared: the channel from bit
    // 40, the note from bit 32 and the count below. Channel 9, note 36, counted once gives 9 << 40
    // | 36 << 32 | 1. The count has to stay below 2^32 to keep clear of the note.
    const auto counts = [](const std::vector<NoteCount>& notes) {
        std::vector<std::uint64_t> flat;
        for (const NoteCount& n : notes)
            flat.push_back(std::uint64_t{n.channel} << 40 | std::uint64_t{n.note} << 32 | n.count);
        return flat;
    };
    for (const char* source : {"small.mid", "large.mid"}) {
        for (const auto& map :
             {std::vector<std::string>{"36   38"}, std::vector<std::string>{"36   36"}}) {
            SCOPED_TRACE(std::string(source) + ", " + map[0]);
            PlannedFile file;
            file.source = t.path() / source;
            file.output = t.path() / "new.mid";
            file.action = OutputAction::Replace;
            // Written anew for each combination, since the real run before may have replaced it.
            writeText(file.output, "old");
            RemapSettings settings;
            settings.rules = noteRules(core(map));
            const conv::NoteTable table = noteTable(settings.rules, settings.channels);
            Scratch scratch{table, {}, {}};
            settings.dryRun = true;
            // The dry run goes first, while the old file is still there, and shares its scratch
            // with the real run, so anything it left behind there would show as a difference in
            // the results.
            const FileResult dry = remapFile(file, settings, scratch);
            EXPECT_EQ(readText(file.output), "old");
            settings.dryRun = false;
            const FileResult run = remapFile(file, settings, scratch);
            EXPECT_EQ(dry.status, run.status);
            // The dry run reports the file as replaced if the real run would do so, although it
            // has written nothing itself.
            EXPECT_EQ(dry.replaced, run.replaced);
            EXPECT_EQ(dry.changes, run.changes);
            EXPECT_EQ(counts(dry.notes), counts(run.notes));
            EXPECT_EQ(counts(dry.keyPressure), counts(run.keyPressure));
            EXPECT_EQ(dry.otherChannels, run.otherChannels);
            // With "36   38" the old text has to be gone after the real run, and with "36   36" it
            // has to be still there, because an unchanged file gets no new one.
            EXPECT_EQ(readText(file.output) == "old", run.status != FileStatus::Written);
        }
    }
}

#ifndef _WIN32 // named pipes and device files are POSIX
// A source that something else took the place of after the listing (a named pipe, a link to an
// endless device) fails alone: the run neither waits for the pipe nor reads without end.
TEST(RemapFile, ASourceSwappedAfterTheListingFailsWithoutWaitingOrReadingForever) {
    TempFolder t;
    for (const char* name : {"pipe.mid", "zero.mid", "good.mid"})
        writeBytes(t.path() / name, midiOf(kMixed));
    PlanRequest request;
    request.paths = {t.path().string()};
    request.suffix = "_x";
    // The plan is made while all three are regular files. They are swapped only afterwards, so the
    // check that refuses them has to come when the run opens them, not in the listing.
    const Plan plan = planRemap(request);
    ASSERT_EQ(plan.files.size(), 3u);
    fs::remove(t.path() / "pipe.mid");
    // Opening a pipe for reading normally waits until somebody opens it for writing, and nobody
    // does so here.
    ASSERT_EQ(::mkfifo((t.path() / "pipe.mid").c_str(), 0600), 0);
    fs::remove(t.path() / "zero.mid");
    fs::create_symlink("/dev/zero", t.path() / "zero.mid");

    RemapSettings settings;
    settings.rules = noteRules(core({"36   38"}));
    settings.jobs = 2;
    // The run happens in a child process, and the function's return value tells whether it went as
    // expected. With two jobs the files may finish in any order, but the results must stand in the
    // order of the plan.
    const auto outcome = tonalis::testing_support::inChild([&] {
        const auto results = runRemap(plan.files, settings);
        const std::string refused = "cannot read: Not a regular file";
        // In the plan's order: good.mid, pipe.mid, zero.mid.
        return results[0].status == FileStatus::Written && fileMessage(results[1]) == refused &&
               fileMessage(results[2]) == refused;
    });
    EXPECT_TRUE(outcome.passed) << outcome.what();
}
#endif

TEST(MapSummary, OneLinePerSourceWithDrumNames) {
    // The lines come sorted by source, so 38 precedes 42 although the map lists it later. "$28" is
    // shown as the decimal 40, and 24 has no drum name and stands bare. The delete range only has
    // a meaning in a macro: here line "49   57   DEL" moves 49 to 57, and 50 to 57 are among the
    // removed notes.
    EXPECT_EQ(
        describeMap(core({"36   24", "42   42", "38   $28", "49   57   DEL"})),
        (std::vector<std::string>{
            "36 \"Bass Drum 1\" -> 24", "38 \"Acoustic Snare\" -> 40 \"Electric Snare\"",
            "42 \"Closed Hi Hat\" stays 42",
            "49 \"Crash Cymbal 1\" -> 57 \"Crash Cymbal 2\" (a delete range 49-57 in a macro)",
            "Removed (listed by no line): 0-35, 37, 39-41, 43-48, 50-127"}));
    // A source listed more than once: the last line decides, and a warning names them all.
    const struct {
        std::vector<std::string> core;
        std::vector<std::string> described;
    } twice[] = {
        {{"36   40", "036  38"},
         {"36 \"Bass Drum 1\" -> 38 \"Acoustic Snare\"",
          "Warning - source 36 is listed on line 2 (\"36   40\") and line 3 (\"036  38\"); the "
          "later line wins, the earlier is ignored.",
          "Removed (listed by no line): 0-35, 37-127"}},
        {{"$24  40", "42   42", "36   36", "036  39   100"},
         {"36 \"Bass Drum 1\" -> 39 \"Hand Clap\"",
          "Warning - source 36 is listed on line 2 (\"$24  40\"), line 4 (\"36   36\") and line 5 "
          "(\"036  39   100\"); the last line wins, the earlier ones are ignored.",
          "42 \"Closed Hi Hat\" stays 42", "Removed (listed by no line): 0-35, 37-41, 43-127"}},
    };
    for (const auto& c : twice)
        EXPECT_EQ(describeMap(core(c.core)), c.described) << testing::PrintToString(c.core);
    // 34 lies just below the General MIDI percussion names, which run from 35 to 81, so it has
    // none; 81 is the last that has one.
    EXPECT_EQ(drumName(34), "");
    EXPECT_EQ(drumName(81), "Open Triangle");
}

} // namespace

namespace {

TEST(ProgressLine, RewrittenInPlaceOnATerminalAndPlainElsewhere) {
    for (const bool terminal : {true, false}) {
        SCOPED_TRACE(terminal);
        // A temporary file takes the output in both rounds. Whether it is treated as a terminal is
        // decided by the flag passed to Progress, so no real terminal is needed.
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        Progress p(3, f, terminal);
        p.update(1);
        p.update(1); // no news, no line
        p.update(3);
        p.finish();
        std::rewind(f);
        // Given room for far more than the few lines expected, then cut down to the number of
        // bytes really read, so that the checks at the end of the text see its true end.
        std::string text(4096, '\0');
        text.resize(std::fread(text.data(), 1, text.size(), f));
        std::fclose(f);
        if (terminal) {
            // Each update starts with a carriage return and writes over the one before. The line
            // is ended only once, so the text holds a single line feed however many updates there
            // were.
            EXPECT_EQ(text.rfind("\r1/3 files, ", 0), 0u) << text;
            EXPECT_NE(text.find("\r3/3 files, "), std::string::npos) << text;
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        } else {
            // Within the first second only the last line is due.
            EXPECT_EQ(text.rfind("3/3 files, ", 0), 0u) << text;
            EXPECT_EQ(text.back(), '\n');
        }
    }
    // 50 files in 2 seconds are 25 per second; the 150 left take 150 / 25 = 6 seconds, shown as
    // 0:06.
    EXPECT_EQ(Progress::text(50, 200, 2.0), "50/200 files, 25.0 files/s, about 0:06 left");
}

} // namespace
