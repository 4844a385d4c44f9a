/*
 * Feeds the core lines of a map to addMacroCommands and checks the macro lines it appends, the
 * data it leaves behind and the log. One map is held against an expected file line by line. The
 * table of edge cases uses commands() to shorten a macro body to letters, so that a case shows
 * just the order of the blocks and their pitches. The expectations share one pattern: delete
 * ranges, then the first moves in line order, then the moves away from the intermediates, then the
 * closing element.
 */
#include "macro_passes.h"

#include "macro_body.h"

#include "files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tonalis;

namespace {

using Lines = std::vector<std::string>;

LineBuffer bufferOf(const Lines& lines) {
    LineBuffer b;
    for (const auto& l : lines)
        b.add(l);
    return b;
}

// Holds the buffers of one run: data is read and partly rewritten, view receives the macro and
// logLines the messages. The log is built from logLines and has to be declared after it, since
// members are initialised in the order of their declaration.
struct Passes {
    LineBuffer data, view, logLines;
    RunLog log{logLines};

    explicit Passes(const Lines& core, bool verbose = false) : data(bufferOf(core)) {
        log.setVerbose(verbose);
    }
    void run() { addMacroCommands(data, view, log); }
};

// The commands of a macro body in short: "D" Deselect All, "X" Delete, "S a..b" Select Notes
// from a to b, "T v" Transpose to v, "end" the closing element. The exact lines of each block
// are held by the worked example's expected file.
Lines commands(const LineBuffer& view) {
    // The 7 is the length of value=" so at points to the first character of the value, and
    // value="36" gives 36. A line passed in must contain that attribute, as the result of find is
    // not checked.
    auto valueOf = [](const std::string& line) {
        const auto at = line.find("value=\"") + 7;
        return line.substr(at, line.find('"', at) - at);
    };
    Lines out;
    // PitchFrom is kept until PitchTo arrives, which SelectNotes writes on the next line; only
    // then is the selection entered. Lines that match nothing are passed over.
    std::string from;
    for (const auto& line : view.lines()) {
        if (line.find("\"Deselect All\"") != std::string::npos)
            out.push_back("D");
        else if (line.find("\"Delete\"") != std::string::npos)
            out.push_back("X");
        else if (line.find("\"PitchFrom\"") != std::string::npos)
            from = valueOf(line);
        else if (line.find("\"PitchTo\"") != std::string::npos)
            out.push_back("S " + from + ".." + valueOf(line));
        else if (line.find("\"SetValue\"") != std::string::npos)
            out.push_back("T " + valueOf(line));
        else if (line == "</Macro>")
            out.push_back("end");
    }
    return out;
}

} // namespace

TEST(MacroPasses, WorkedExampleGivesTheExpectedLinesExactly) {
    Passes p({"36   38   100", "38   36   101", "40   41", "52   55   102", "53   55   102",
              "60   72   DEL"});
    // The passes append to the view, so the two opening lines have to be there first for the whole
    // to match the file.
    p.view.add(R"(<?xml version="1.0" encoding="UTF-8"?>)");
    p.view.add(
        R"(<Macro title="My Macro" group="My Transponder" description="Converts from XXX to ZZZ">)");
    p.run();

    const auto expected =
        splitLines(readFile(TONALIS_SOURCE_DIR "/tests/macro/data/worked_example.studioonemacro"));
    // ASSERT rather than EXPECT, because with a shorter view the loop below would ask for lines
    // that do not exist.
    ASSERT_EQ(p.view.count(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(p.view.get(i), expected[i]) << "line " << i + 1;

    // 53 shares the intermediate 102 with 52, so its flag is replaced by DBL and a single move
    // away from 102 is written, to 55.
    EXPECT_EQ(p.data.lines(), (Lines{"36   38   100", "38   36   101", "40   41", "52   55   102",
                                     "53   55   DBL", "60   72   DEL"}));
}

TEST(MacroPasses, SelectNotesWritesItsPitchTextsAsGiven) {
    LineBuffer view;
    // The texts are neither converted nor checked at this level. The passes turn a form such as
    // $24 into 36 before it gets here, as the hexadecimal cases below show.
    SelectNotes(view, "$7F", "-1");
    ASSERT_EQ(view.count(), 18u);
    EXPECT_EQ(view.get(0),
              "\t<CommandElement category=\"Musical Functions\" name=\"Select Notes\">");
    EXPECT_EQ(view.get(5), "\t\t<CommandArgument name=\"PitchFrom\" value=\"$7F\"/>");
    EXPECT_EQ(view.get(6), "\t\t<CommandArgument name=\"PitchTo\" value=\"-1\"/>");
    EXPECT_EQ(view.get(17), "\t</CommandElement>");
}

TEST(MacroPasses, LogLines) {
    Passes quiet({"36   38"});
    quiet.run();
    // This message comes in both modes; the verbose run adds one line before it and one after.
    EXPECT_EQ(quiet.logLines.lines(), (Lines{"Preparation delete done..."}));

    Passes verbose({"36   38"}, true);
    verbose.run();
    EXPECT_EQ(verbose.logLines.lines(),
              (Lines{"Prep-Delete of transfile...", "Preparation delete done...",
                     "Deleting Duplicates..."}));
}

struct PassCase {
    // Becomes part of the test's name through the lambda at the end of the table, so it has to be
    // unique and made of letters and digits.
    const char* name;
    Lines core;        // MemoData as validation leaves it
    Lines commands;    // see commands()
    Lines dataAfter{}; // MemoData after the passes; empty: unchanged
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// PassCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.name;
}

class MacroPassCases : public testing::TestWithParam<PassCase> {};

TEST_P(MacroPassCases, Commands) {
    const auto& c = GetParam();
    Passes p(c.core);
    p.run();
    EXPECT_EQ(commands(p.view), c.commands);
    EXPECT_EQ(p.data.lines(), c.dataAfter.empty() ? c.core : c.dataAfter);
}

// The flag begins in column 11, so DE from column 12 is no delete, and neither is del in small
// letters. Shared intermediates are recognised by their text: 007 and 7 each get a move of their
// own, while two lines with 7 get one. Other number forms are written as values, $64 as 100 and
// x1A as 26, but 042 consists of decimal digits and stays 042. 42->42 with flag 100 writes no
// first move, yet still moves 100 to 42.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, MacroPassCases,
    testing::Values(
        PassCase{"EmptyMapOnlyCloses", {}, {"end"}},
        PassCase{"SameSourceAndTargetNoFlag", {"42   42"}, {"end"}},
        PassCase{"SameSourceAndTargetWithFlagOnlyDown",
                 {"42   42   100"},
                 {"D", "S 100..100", "T 42", "end"}},
        PassCase{"SmallDelIsPlain", {"60   72   del"}, {"D", "S 60..60", "T 72", "end"}},
        PassCase{"DelFromColumn12IsPlain", {"60   72    DE"}, {"D", "S 60..60", "T 72", "end"}},
        PassCase{"OtherFlagTextIsPlain", {"60   72   abc"}, {"D", "S 60..60", "T 72", "end"}},
        PassCase{"DeleteRangeReadAsWritten", {"72   60   DEL"}, {"D", "S 72..60", "X", "end"}},
        PassCase{"DeleteGroupsComeFirst",
                 {"36   38", "60   72   DEL"},
                 {"D", "S 60..72", "X", "D", "S 36..36", "T 38", "end"}},
        PassCase{"ThreeSharedFlagsOneDownGroup",
                 {"52   55   102", "53   56   102", "54   57   102"},
                 {"D", "S 52..52", "T 102", "D", "S 53..53", "T 102", "D", "S 54..54", "T 102", "D",
                  "S 102..102", "T 55", "end"},
                 {"52   55   102", "53   56   DBL", "54   57   DBL"}},
        PassCase{"SameNumberWrittenDifferentlyIsNoDuplicate",
                 {"36   38   60 ", "37   39    60"},
                 {"D", "S 36..36", "T 60", "D", "S 37..37", "T 60", "D", "S 60..60", "T 38", "D",
                  "S 60..60", "T 39", "end"}},
        PassCase{"LeadingZerosAreNoDuplicate",
                 {"36   38   007", "40   41   7"},
                 {"D", "S 36..36", "T 007", "D", "S 40..40", "T 7", "D", "S 007..007", "T 38", "D",
                  "S 7..7", "T 41", "end"}},
        PassCase{"ShortFlagFieldsMarkedInPlace",
                 {"36   38   7", "40   41   7"},
                 {"D", "S 36..36", "T 7", "D", "S 40..40", "T 7", "D", "S 7..7", "T 38", "end"},
                 {"36   38   7", "40   41   DBL"}},
        // Plain decimal digits are written as read; other integer forms as their value.
        PassCase{"HexFlagWrittenAsItsValue",
                 {"36   38   $64"},
                 {"D", "S 36..36", "T 100", "D", "S 100..100", "T 38", "end"}},
        PassCase{"TargetsInOtherFormsWrittenAsTheirValues",
                 {"36   $26", "37   x1A", "38   +42", "39   042"},
                 {"D", "S 36..36", "T 38", "D", "S 37..37", "T 26", "D", "S 38..38", "T 42", "D",
                  "S 39..39", "T 042", "end"}},
        PassCase{"SourcesAndIntermediatesInOtherFormsWrittenAsTheirValues",
                 {"$24  38   +90", "+40  41   -1", "$30  $3C  DEL"},
                 {"D", "S 48..60", "X", "D", "S 36..36", "T 90", "D", "S 40..40", "T -1", "D",
                  "S 90..90", "T 38", "D", "S -1..-1", "T 41", "end"}},
        PassCase{"TenCharactersHaveNoFlag", {"36   38   "}, {"D", "S 36..36", "T 38", "end"}},
        PassCase{"FieldsReadTrimmed", {" 9    12  "}, {"D", "S 9..9", "T 12", "end"}}),
    [](const auto& info) { return std::string(info.param.name); });
