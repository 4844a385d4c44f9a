/*
 * Runs transposition maps through the macro builder and checks the outcome in two ways: playMacro
 * tells where a note of each pitch from 0 to 127 ends up, and macroWarnings names the map lines
 * whose notes end elsewhere. Both read the macro that macroOf makes from the core lines, so a
 * change in the order of the written commands shows up here. That order decides the expectations:
 * delete ranges first, then in line order the moves to a target or an intermediate, then the moves
 * from the intermediates to their targets.
 */
#include "macro_check.h"

#include "files.h"
#include "macro_body.h"
#include "trans_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace tonalis;

namespace {

using Lines = std::vector<std::string>;

// The macro the passes write for these core lines.
Lines macroOf(const Lines& core) {
    // The lines go into a buffer of their own, so core stays as written whatever the passes do to
    // the copy.
    LineBuffer data;
    for (const auto& line : core)
        data.add(line);
    return buildMacro(data, {"t", "g", "d"}).lines();
}

// Map and macro come from the same core, so a warning speaks of what the passes cannot realise,
// not of two inputs that do not belong together.
Lines warningsFor(const Lines& core) {
    return macroWarnings(core, macroOf(core));
}

} // namespace

TEST(MacroCheck, PlaysTheCommandsOnANoteOfEveryPitch) {
    const auto result = playMacro(macroOf({"36   38   100", "38   36   101", "40   41",
                                           "52   55   102", "53   55   102", "60   72   DEL"}));
    // An empty optional stands for a deleted note. A note of 36 goes to 100 and from there to 38,
    // while the notes of 38 wait on 101, so the two sides of the swap never meet.
    const std::map<int, std::optional<std::int64_t>> moved = {
        {36, 38},
        {38, 36},
        {40, 41},
        {52, 55},
        {53, 55},
        // notes already standing on an intermediate pitch go along
        {100, 38},
        {101, 36},
        {102, 55}};
    for (int p = 0; p < 128; ++p) {
        const auto it = moved.find(p);
        // The map is asked first, then the delete range 60 to 72; any other pitch must stay where
        // it is. 41, for instance, is a target but no source and stays 41.
        const std::optional<std::int64_t> expected = it != moved.end() ? it->second
                                                     : p >= 60 && p <= 72
                                                         ? std::nullopt
                                                         : std::optional<std::int64_t>(p);
        EXPECT_EQ(result[p], expected) << p;
    }
    // A range given from the greater pitch selects nothing; other lines are skipped.
    const auto none = playMacro({"<Macro title=\"x\">", "\t<CommandElement category=\"Edit\" "
                                                        "name=\"Deselect All\"/>"});
    EXPECT_EQ(none[5], 5);
    const auto reversed = playMacro(macroOf({"72   60   DEL"}));
    EXPECT_EQ(reversed[65], 65);
}

TEST(MacroCheck, AMapTheMacroRealisesLogsNothing) {
    // In the third map 50 goes to 52 before 36 is parked on 50, so the last move, from 50 to 38,
    // does not catch notes that belong on 52. In the fourth, 036 selects the same pitch as 36,
    // which is already empty by then; as both lines ask for 38, there is nothing to report.
    const Lines maps[] = {
        // The worked example: a swap through intermediates, a shared intermediate with one
        // target, a plain move and a delete range.
        {"36   38   100", "38   36   101", "40   41", "52   55   102", "53   55   102",
         "60   72   DEL"},
        // A chain in the order that works: 38 leaves before 36 arrives.
        {"38   40", "36   38"},
        // An intermediate that is the source of a line handled before it.
        {"50   52", "36   38   50"},
        // Lines that keep their pitch, a source written twice asking the same.
        {"40   40", "41   41   90", "36   38", "036  38"},
        {},
    };
    for (const auto& map : maps) {
        EXPECT_EQ(warningsFor(map), Lines{}) << testing::PrintToString(map);
    }
}

// Only notes that miss their target are named. In the first case 36 moves to 38 and the next
// command takes everything on 38 to 36: the notes of 38 have arrived, so the single warning speaks
// of 36.
TEST(MacroCheck, NamesEachCauseWhereTheMacroDiffers) {
    struct Case {
        const char* what;
        Lines core;
        // Compared whole and in order, so the wording is fixed here. The line is quoted with its
        // numbers as written, such as via $66, while the final pitches are given as decimal
        // values.
        Lines warnings;
    } cases[] = {
        {"swap without intermediates",
         {"36   38", "38   36"},
         {"Warning - 36->38 and 38->36 swap two pitches without intermediate pitches: notes of "
          "36 stay on 36, not 38."}},
        {"chain without intermediate",
         {"36   38", "38   40"},
         {"Warning - 36->38 leads into 38->40 without an intermediate pitch: notes of 36 end on "
          "40, not 38."}},
        {"swap where only the second line has an intermediate",
         {"36   38", "38   36   101"},
         {"Warning - 36->38 and 38->36 (via 101) swap two pitches without intermediate pitches: "
          "notes of 36 stay on 36, not 38."}},
        {"intermediate is the source of a later line",
         {"36   38   50", "50   52"},
         {"Warning - intermediate pitch 50 of 36->38 (via 50) is also the source of 50->52: "
          "notes of 36 end on 52, not 38."}},
        {"intermediate is the target of another line",
         {"36   38   52", "50   52"},
         {"Warning - intermediate pitch 52 of 36->38 (via 52) is also the target of 50->52: "
          "notes of 50 end on 38, not 52."}},
        {"shared intermediate, different targets",
         {"52   55   102", "53   56   102"},
         {"Warning - intermediate pitch 102 is shared by 52->55 (via 102) and 53->56 (via 102), "
          "whose targets differ: notes of 53 end on 55, not 56."}},
        {"shared intermediate written in two forms",
         {"52   55   102", "53   56   $66"},
         {"Warning - intermediate pitch 102 is shared by 52->55 (via 102) and 53->56 (via $66), "
          "whose targets differ: notes of 53 end on 55, not 56."}},
        {"source written twice",
         {"36   38", "036  40"},
         {"Warning - source 36 is written in different forms in 36->38 and 036->40: notes of 36 "
          "end on 38."}},
        {"source written twice, once as hexadecimal",
         {"$24  40", "36   38"},
         {"Warning - source 36 is written in different forms in $24->40 and 36->38: notes of 36 "
          "end on 40."}},
        {"a move inside a delete range",
         {"60   72   DEL", "64   40"},
         {"Warning - 64->40 lies in the delete range 60..72 DEL: notes of 64 are deleted, not "
          "40."}},
    };
    // Two cases traced: 52 and 53 are both parked on 102, the first move away from 102 goes to 55
    // and leaves nothing for 56. 64->40 finds no note, because delete ranges run before the moves
    // whatever the line order.
    for (const auto& c : cases)
        EXPECT_EQ(warningsFor(c.core), c.warnings) << c.what;
}

// The bounds are tried from both sides: 127 and 0 pass as intermediates, 128 and -1 are reported.
// Values count, not texts, so $80 is 128 and $24..28 is reversed, running from 36 down to 28.
TEST(MacroCheck, NamesIntermediatesOutsideNotesAndReversedDeleteRanges) {
    struct Case {
        const char* what;
        Lines core;
        Lines warnings;
    } cases[] = {
        {"intermediate above 127",
         {"36   38   200"},
         {"Warning - intermediate pitch 200 of 36->38 (via 200) lies outside 0-127: notes of 36 "
          "are lost in the DAW, not moved to 38."}},
        {"intermediate 128",
         {"36   38   128", "40   41   127"},
         {"Warning - intermediate pitch 128 of 36->38 (via 128) lies outside 0-127: notes of 36 "
          "are lost in the DAW, not moved to 38."}},
        {"intermediate below 0",
         {"36   38   -1", "40   41   0"},
         {"Warning - intermediate pitch -1 of 36->38 (via -1) lies outside 0-127: notes of 36 "
          "are lost in the DAW, not moved to 38."}},
        {"intermediate in hexadecimal",
         {"$24  38   $80"},
         {"Warning - intermediate pitch 128 of $24->38 (via $80) lies outside 0-127: notes of "
          "36 are lost in the DAW, not moved to 38."}},
        {"an intermediate of a line that moves nothing parks no note", {"42   42   200"}, {}},
        {"delete range written from the greater pitch",
         {"36   28   DEL"},
         {"Warning - the delete range 36..28 DEL selects no note: write the lower pitch first."}},
        {"delete range in hexadecimal, reversed by value",
         {"$24  28   DEL", "29   30   DEL"},
         {"Warning - the delete range $24..28 DEL selects no note: write the lower pitch "
          "first."}},
        {"delete range of one pitch", {"36   36   DEL"}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(warningsFor(c.core), c.warnings) << c.what;
}

TEST(MacroCheck, AChainOfThreeNamesBothLinks) {
    // Notes of 36 are carried on by all three commands, to 38, 40 and 42, so the first warning
    // gives 42 as their end. 40->42 works and gets no warning.
    const Lines warnings = warningsFor({"36   38", "38   40", "40   42"});
    EXPECT_EQ(
        warnings,
        (Lines{"Warning - 36->38 leads into 38->40 without an intermediate pitch: notes of 36 "
               "end on 42, not 38.",
               "Warning - 38->40 leads into 40->42 without an intermediate pitch: notes of 38 "
               "end on 42, not 40."}));
}

TEST(MacroCheck, ShippedMapsAreRealised) {
    // The maps are read from the source tree; if the folder is missing, the iterator throws and
    // the test fails.
    const std::filesystem::path folder = std::filesystem::path(TONALIS_SOURCE_DIR) / "data";
    for (const auto& entry : std::filesystem::directory_iterator(folder / "transposer")) {
        LineBuffer data, logLines;
        RunLog log(logLines);
        data.load(entry.path().string());
        // The check below gets the lines as validation leaves them, so validation has to run
        // first. ASSERT ends the whole test at the first map that is refused.
        ASSERT_EQ(ValidateMidiTrans(data, log), 1) << entry.path();
        EXPECT_EQ(warningsFor(data.lines()), Lines{}) << entry.path();
    }
}
