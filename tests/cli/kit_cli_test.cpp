// The kit commands of tonalis-cli: a map learnt from real files that our remap renumbered, the
// refusals of learn, and the commands as a user runs them.

#include "cli_support.h"

#include "kit_commands.h"
#include "kit_learn.h"
#include "remap_run.h"
#include "smf_reader.h"

#include <random>

namespace {

namespace fs = std::filesystem;
using namespace clitest;
using tonalis::NoteRules;
using tonalis::cli::FileResult;
using tonalis::cli::FileStatus;
using tonalis::cli::kAllChannels;
using tonalis::cli::learnMap;
using tonalis::cli::LearntMap;
using tonalis::cli::remapBytes;
namespace conv = tonalis::conv;

// The target of a note under the rules, -1 when it is removed.
int targetOf(const NoteRules& rules, std::size_t n) {
    // A target is stored as an unsigned byte, so -1 cannot be mistaken for a real note. The tests
    // turn a learnt note without a target into -1 as well, which lets removed notes compare equal.
    return rules[n].kept ? rules[n].target : -1;
}

// A read error is reported with EXPECT because the ASSERT macros need a function that returns
// void. The caller therefore goes on with whatever the reader returned, and the test is already
// marked as failed.
conv::Smf smfOf(std::span<const std::uint8_t> bytes) {
    conv::SmfReadResult r = conv::readSmf(bytes);
    EXPECT_FALSE(r.error.has_value());
    return std::move(r.smf);
}

// The CSV is written out as MIDI bytes and read back, so the events reach learnMap through the
// same reader as those of a file on disk.
conv::Smf smfOfCsv(const std::string& csv) {
    return smfOf(tonalis::conv::writeSmf(tonalis::conv::readCsv(csv).smf));
}

// A random map: most notes move (often several onto one, often onto another's source), some
// stay, some are removed.
NoteRules randomRules(std::mt19937& random) {
    // Entries that the loop skips keep this initial state and so count as removed. That includes
    // note 0, which the loop never reaches.
    NoteRules rules{};
    std::vector<int> targets;
    // Drawing from a pool of at most 40 targets makes several sources share one: about 76 of the
    // 127 notes are expected to pick from it.
    for (int i = 0; i < 40; ++i)
        targets.push_back(1 + static_cast<int>(random() % 127));
    for (std::size_t n = 1; n < 128; ++n) {
        // Of the ten values, 0 and 1 remove the note, 2 and 3 keep its number, and 4 to 9 take a
        // target from the pool.
        const unsigned dice = random() % 10;
        if (dice < 2)
            continue; // removed
        const int target = dice < 4 ? static_cast<int>(n) : targets[random() % targets.size()];
        // A target from the pool can happen to equal n, so the last field compares the numbers
        // instead of relying on the dice.
        rules[n] = {true, static_cast<std::uint8_t>(target), std::to_string(target),
                    target != static_cast<int>(n)};
    }
    return rules;
}

TEST(Learn, RecoversTheMapOfRealFilesRemappedByOurRemap) {
    TempFolder work;
    std::vector<fs::path> files = debianMidiFiles();
    // Without this check, a machine lacking the packages would pass after trying only a handful of
    // files.
    ASSERT_GE(files.size(), 20u);
    files.push_back(convtest::fixture("every_record.mid"));
    for (const fs::path& sample : sampleMidiFiles(work.path()))
        files.push_back(sample);
    // The fixed seed, with plain remainders in place of a library distribution, gives the same
    // sequence of maps on each platform. Which map a file gets still depends on its place in the
    // list.
    std::mt19937 random(2026);
    std::size_t learnt = 0, exact = 0, notes = 0;
    for (const fs::path& file : files) {
        const Bytes original = readBytes(file);
        const NoteRules rules = randomRules(random);
        conv::Output out;
        const FileResult result = remapBytes(original, rules, kAllChannels, out);
        ASSERT_NE(result.status, FileStatus::Failed) << file;
        // Only a Written result has a new file in out. When the map changes nothing, the original
        // bytes serve as the remapped copy, and learnMap must cope with two equal files.
        const std::string remappedBytes = result.status == FileStatus::Written
                                              ? std::string(out.memory())
                                              : std::string(original.begin(), original.end());
        const conv::Smf remapped = smfOf(
            {reinterpret_cast<const std::uint8_t*>(remappedBytes.data()), remappedBytes.size()});
        const LearntMap map = learnMap(smfOf(original), remapped);
        // An empty refusal means that the learnt map, played over the original, gives the
        // remapped file event for event.
        EXPECT_EQ(map.refusal, "") << file;
        ++learnt;
        // Notes whose events another note shares at every place (a chord held in parallel)
        // may be told apart only by their numbers; all others get their own targets back.
        bool same = true;
        for (std::size_t n = 1; n < 128; ++n) {
            // Nothing can be learnt about a note the original does not play, so its rule is not
            // compared.
            if (!map.occurs[n])
                continue;
            ++notes;
            same = same && map.target[n].value_or(-1) == targetOf(rules, n);
        }
        exact += same ? 1 : 0;
    }
    EXPECT_EQ(learnt, files.size());
    // At least nine files in ten must match exactly, in whole numbers: with 25 files, 23 pass (230
    // against 225) and 22 do not (220).
    EXPECT_GE(exact * 10, files.size() * 9) << exact << " of " << files.size();
    // Guards against a pass over files that hold hardly any notes.
    EXPECT_GT(notes, 1000u);
}

// Drum grooves, where every note plays its own rhythm: the learnt map is the map.
TEST(Learn, TheSampleGroovesGiveTheirMapExactly) {
    TempFolder work;
    std::mt19937 random(7);
    for (const fs::path& file : sampleMidiFiles(work.path())) {
        for (int round = 0; round < 20; ++round) {
            const Bytes original = readBytes(file);
            const NoteRules rules = randomRules(random);
            conv::Output out;
            // There are new bytes to learn from only when a file was written, so other rounds are
            // skipped.
            if (remapBytes(original, rules, kAllChannels, out).status != FileStatus::Written)
                continue;
            // The span below only points into this string, so it must outlive the read.
            const std::string bytes(out.memory());
            const LearntMap map = learnMap(
                smfOf(original),
                smfOf({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
            ASSERT_EQ(map.refusal, "") << file;
            for (std::size_t n = 1; n < 128; ++n) {
                if (map.occurs[n]) {
                    EXPECT_EQ(map.target[n].value_or(-1), targetOf(rules, n))
                        << file << " note " << n;
                }
            }
        }
    }
}

TEST(Learn, RefusesWhatIsNoRenumberingNamingTheFirstDifference) {
    const std::string head = "0, 0, Header, 1, 1, 96\n1, 0, Start_track\n";
    const std::string tail = "1, 96, End_track\n0, 0, End_of_file\n";
    // Note 36 is struck twice because one strike could never show two different targets. The
    // controller between them is an event that renumbering must leave alone. Channel 9 in the CSV
    // is channel 10 in the messages.
    const std::string original = head +
                                 "1, 0, Note_on_c, 9, 36, 100\n1, 10, Note_off_c, 9, 36, 0\n"
                                 "1, 24, Control_c, 9, 7, 100\n"
                                 "1, 48, Note_on_c, 9, 36, 90\n1, 58, Note_off_c, 9, 36, 0\n" +
                                 tail;
    // Each case breaks one rule: one target per note, equal ticks, equal other events, equal
    // headers. In the timing case the message calls the first file's note 38 although the original
    // holds 36, because its notes are shown under their learnt targets.
    const struct {
        std::string remapped;
        std::string refusal;
    } cases[] = {
        {head +
             "1, 0, Note_on_c, 9, 38, 100\n1, 10, Note_off_c, 9, 38, 0\n"
             "1, 24, Control_c, 9, 7, 100\n"
             "1, 48, Note_on_c, 9, 40, 90\n1, 58, Note_off_c, 9, 40, 0\n" +
             tail,
         "a note that went to two targets: track 1, note 36 became 38 elsewhere but 40 here "
         "(note-on 40 velocity 90 on channel 10 at tick 48)"},
        {head +
             "1, 0, Note_on_c, 9, 38, 100\n1, 10, Note_off_c, 9, 38, 0\n"
             "1, 24, Control_c, 9, 7, 100\n"
             "1, 50, Note_on_c, 9, 38, 90\n1, 58, Note_off_c, 9, 38, 0\n" +
             tail,
         "different timing: track 1, the first file has note-on 38 velocity 90 on channel 10 at "
         "tick 48 where the second has note-on 38 velocity 90 on channel 10 at tick 50"},
        {head +
             "1, 0, Note_on_c, 9, 38, 100\n1, 10, Note_off_c, 9, 38, 0\n"
             "1, 24, Control_c, 9, 7, 101\n"
             "1, 48, Note_on_c, 9, 38, 90\n1, 58, Note_off_c, 9, 38, 0\n" +
             tail,
         "different events: track 1, the first file has controller 7 value 100 on channel 10 "
         "at tick 24 where the second has controller 7 value 101 on channel 10 at tick 24"},
        {"0, 0, Header, 1, 1, 480\n1, 0, Start_track\n" + tail,
         "different headers: format 1, division 96, 1 tracks against format 1, division 480, 1 "
         "tracks"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(learnMap(smfOfCsv(original), smfOfCsv(c.remapped)).refusal, c.refusal);
}

// The steps share one folder and depend on their order: the gm.txt written by map is later read by
// macro, remap and check, and a.mid serves both the learn that succeeds and the one that is
// refused.
TEST(KitProgram, MapFixLearnLayoutsAndPicture) {
    TempFolder t;
    const fs::path root = t.path();
    fs::create_directories(root / "work" / "layouts");
    // Snare and kick sit on each other's General MIDI numbers, so the map from GM must swap 36 and
    // 38, the case that needs an intermediate pitch.
    writeText(root / "work" / "layouts" / "Kit.txt",
              "36 Snare\n38 Kick\n42 HH Open\n46 HH Closed\n49 Ride\n51 Crash\n");
    writeText(root / "work" / "layouts" / "Broken.midnam", "<NoteNameList>");
    const auto withWork = [&](std::vector<std::string> args) {
        // The variable is set through env for the child process alone. Both strings go in front of
        // the arguments, the assignment before the program, as env expects.
        args.insert(args.begin(), {"TONALIS_WORKFOLDER=" + (root / "work").string(), cliProgram()});
        return convtest::run("/usr/bin/env", args, root);
    };

    const RunResult layouts = withWork({"layouts"});
    EXPECT_EQ(layouts.status, 1); // one file cannot be read
    EXPECT_NE(layouts.out.find("  GM                     General MIDI drum set, notes 35-81, "
                               "47 notes\n"),
              std::string::npos);
    // The count is of named notes, while the range runs from the lowest to the highest, so 36-51
    // holds only 6 here.
    EXPECT_NE(layouts.out.find("  Kit.txt                text list, 6 notes (36-51)\n"),
              std::string::npos)
        << layouts.out;
    EXPECT_NE(layouts.err.find("Broken: not valid XML"), std::string::npos) << layouts.err;

    const RunResult map = withWork({"map", "--from", "GM", "--to", "Kit", "--out", "gm.txt"});
    ASSERT_EQ(map.status, 0) << map.err;
    EXPECT_NE(map.err.find("not matched: 39 Hand Clap: Kit has no clap\n"), std::string::npos);
    EXPECT_NE(map.err.find("intermediate pitch: 36->38 via 127"), std::string::npos) << map.err;
    const std::string written = readText(root / "gm.txt");
    EXPECT_NE(written.find("\r\n36   38   127  Bass Drum 1 -> Kick\r\n"), std::string::npos)
        << written;
    // The second half of the swap needs no third column, since the line for source 36 has already
    // gone by.
    EXPECT_NE(written.find("\r\n38   36        Acoustic Snare -> Snare\r\n"), std::string::npos);
    const RunResult macro = cli({"macro", "--map", "gm.txt", "--title", "T"}, root);
    EXPECT_EQ(macro.status, 0);
    EXPECT_EQ(macro.err, "");
    // Never over a file.
    const RunResult again = withWork({"map", "--from", "GM", "--to", "Kit", "--out", "gm.txt"});
    EXPECT_EQ(again.status, 2);
    EXPECT_NE(again.err.find("gm.txt: a file of that name exists already; not replaced"),
              std::string::npos);
    EXPECT_EQ(readText(root / "gm.txt"), written);
    EXPECT_EQ(withWork({"map", "--from", "GM", "--to", "Nothing"}).err,
              "tonalis-cli: Nothing: no such layout (not GM or GM2, no such file, not in " +
                  (root / "work" / "layouts").string() + ")\n");
    EXPECT_EQ(cli({"map", "--from", "GM"}, root).status, 2);

    // --fix changes the flag columns only, and never the map itself.
    writeText(root / "swap.txt", "1234567890\n36   38        kick to snare\n38   36\n42   42\n"
                                 "END\nswap\n");
    const RunResult fix = cli({"map", "--fix", "swap.txt", "--out", "fixed.txt"}, root);
    ASSERT_EQ(fix.status, 0) << fix.err;
    // Only the first line gains a 127. The note text, the header and the lines from END on stay as
    // they were, while the line ends become \r\n.
    EXPECT_EQ(
        readText(root / "fixed.txt"),
        "1234567890\r\n36   38   127  kick to snare\r\n38   36\r\n42   42\r\nEND\r\nswap\r\n");
    EXPECT_EQ(fix.err, "36->38 via 127 (its target 38 is the source of the later line 38->36)\n");
    // The input is refused as the output even when its path is spelt differently.
    EXPECT_EQ(cli({"map", "--fix", "swap.txt", "--out", "./swap.txt"}, root).status, 2);
    // A second run over the fixed map finds nothing left to do.
    EXPECT_EQ(cli({"map", "--fix", "fixed.txt"}, root).err,
              "fixed.txt: the macro needs no intermediate pitch changed\n");

    // learn: the map back from a file and its remapped copy.
    midiFromCsv(root / "a.mid", "0, 0, Header, 0, 1, 96\n1, 0, Start_track\n"
                                "1, 0, Note_on_c, 9, 36, 100\n1, 0, Note_on_c, 9, 42, 80\n"
                                "1, 10, Note_off_c, 9, 36, 0\n1, 10, Note_off_c, 9, 42, 0\n"
                                "1, 20, Note_on_c, 9, 38, 100\n1, 30, Note_off_c, 9, 38, 0\n"
                                "1, 96, End_track\n0, 0, End_of_file\n");
    ASSERT_EQ(cli({"remap", "--map", "gm.txt", "--suffix", "_kit", "a.mid"}, root).status, 0);
    const RunResult learn = cli({"learn", "a.mid", "a_kit.mid"}, root);
    EXPECT_EQ(learn.status, 0) << learn.err;
    // Only the three notes played in a.mid are listed, although gm.txt maps many more. The
    // comparison stops at END, so the text after it is free to vary.
    EXPECT_EQ(learn.out.substr(0, learn.out.find("END")),
              "1234567890123\n36   38   127\n38   36\n42   46\n");
    // The notes are renumbered just as gm.txt would do it, but the third note-on comes at tick 21
    // instead of 20, so timing alone causes the refusal.
    midiFromCsv(root / "b.mid", "0, 0, Header, 0, 1, 96\n1, 0, Start_track\n"
                                "1, 0, Note_on_c, 9, 38, 100\n1, 0, Note_on_c, 9, 46, 80\n"
                                "1, 10, Note_off_c, 9, 38, 0\n1, 10, Note_off_c, 9, 46, 0\n"
                                "1, 21, Note_on_c, 9, 36, 100\n1, 30, Note_off_c, 9, 36, 0\n"
                                "1, 96, End_track\n0, 0, End_of_file\n");
    const RunResult refused = cli({"learn", "a.mid", "b.mid", "--out", "b.txt"}, root);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "tonalis-cli: b.mid is not a.mid with its notes renumbered: "
                           "different timing: track 1, the first file has note-on 36 velocity "
                           "100 on channel 10 at tick 20 where the second has note-on 36 "
                           "velocity 100 on channel 10 at tick 21\n");
    // A refused learn must not leave an output file behind.
    EXPECT_FALSE(fs::exists(root / "b.txt"));
    // check draws the map.
    const RunResult check = withWork(
        {"check", "--map", "gm.txt", "--svg", "gm.svg", "--html", "gm.html", "--to", "Kit"});
    EXPECT_EQ(check.status, 0) << check.err;
    // The picture links the source to its final target 38, not to the intermediate 127.
    EXPECT_NE(readText(root / "gm.svg").find("data-source=\"36\" data-target=\"38\""),
              std::string::npos);
    EXPECT_NE(readText(root / "gm.html").find("<svg"), std::string::npos);
    // The drawing may not replace the map it is made from.
    EXPECT_EQ(cli({"check", "--map", "gm.txt", "--svg", "gm.txt"}, root).status, 2);
}

} // namespace
