/*
 * Tests the rewriting of note numbers in CSV text by a transposer map, from finding the note field
 * in a line to the count and log of a whole rewrite. The main table gives map lines, CSV lines and
 * the expected text, and its test runs each row through DoArrays and then DoSwapMF, once with
 * verbose logging and once without. DoArrays has to come first, because it resets the map and also
 * overwrites the buffer that will carry the map lines. Separate tests cover notes outside the map,
 * unreadable notes, the reset itself and the field search.
 */
#include "note_map.h"

#include "errors.h"
#include "test_folder.h"

#include <gtest/gtest.h>

using namespace tonalis;
using tonalis::test::mapLine;

namespace {

LineBuffer lines(const std::vector<std::string>& text) {
    LineBuffer b;
    for (const auto& l : text)
        b.add(l);
    return b;
}

struct SwapCase {
    const char* name;
    // Each line names a source note and its target, and the target's spelling matters: 060 is
    // written into the CSV text as 060.
    std::vector<std::string> map; // core lines of the transposer file
    std::vector<std::string> csv;
    std::vector<std::string> expected;
    // Counts rewritten note-on and note-off lines whose text really changed. Removed lines and key
    // pressure lines are not included.
    int changes;
    // The opening line is expected even when nothing changes or the text is empty. After it comes
    // one line for each counted change, in the order of the CSV lines.
    std::vector<std::string> verboseLog;
};

const std::string kHeader = "0, 0, Header, 1, 2, 480";

// A note with no map line loses its records. In the row with targets in other forms, $26 is 2 * 16
// + 6 = 38 and x1A is 16 + 10 = 26, both written in decimal. There +42 and x2b come out as 42 and
// 43, the text already present, so they do not count; 044 is all digits, keeps its spelling and
// does count. With notes 36, 40 and 41 that makes 4, the key pressure line for note 40 being
// rewritten uncounted.
const SwapCase kSwapCases[] = {
    {"MapsNoteOnAndOff",
     {mapLine(36, 38)},
     {kHeader, "1, 0, Note_on_c, 9, 36, 100", "1, 10, Note_off_c, 9, 36, 0", "1, 20, End_track"},
     {kHeader, "1, 0, Note_on_c, 9, 38, 100", "1, 10, Note_off_c, 9, 38, 0", "1, 20, End_track"},
     2,
     {"Washing willies and stains...", "Changed midi 36 for midi 38",
      "Changed midi 36 for midi 38"}},
    {"RemovesUnlistedNotesUncounted",
     {mapLine(36, 38)},
     {kHeader, "1, 0, Note_on_c, 9, 40, 100", "1, 5, Control_c, 9, 7, 100",
      "1, 10, Note_off_c, 9, 40, 0"},
     {kHeader, "1, 5, Control_c, 9, 7, 100"},
     0,
     {"Washing willies and stains..."}},
    {"SameTextUnchangedOtherSpellingCounted",
     {mapLine(42, 42), "60   060"},
     {kHeader, "1, 0, Note_on_c, 9, 42, 100", "1, 0, Note_on_c, 9, 60, 100"},
     {kHeader, "1, 0, Note_on_c, 9, 42, 100", "1, 0, Note_on_c, 9, 060, 100"},
     1,
     {"Washing willies and stains...", "Changed midi 60 for midi 060"}},
    {"SwapsTwoNotes",
     {mapLine(36, 38), mapLine(38, 36)},
     {kHeader, "1, 0, Note_on_c, 9, 36, 100", "1, 0, Note_on_c, 9, 38, 100"},
     {kHeader, "1, 0, Note_on_c, 9, 38, 100", "1, 0, Note_on_c, 9, 36, 100"},
     2,
     {"Washing willies and stains...", "Changed midi 36 for midi 38",
      "Changed midi 38 for midi 36"}},
    {"DeleteRangeLineMapsLikeAnyOther",
     {" 49   57  DEL"},
     {kHeader, "1, 0, Note_on_c, 9, 49, 1", "1, 0, Note_on_c, 9, 50, 1"},
     {kHeader, "1, 0, Note_on_c, 9, 57, 1"},
     1,
     {"Washing willies and stains...", "Changed midi 49 for midi 57"}},
    {"NoCoreLinesRemovesEveryNote",
     {},
     {kHeader, "1, 0, Note_on_c, 9, 36, 100", "1, 0, Note_off_c, 9, 37, 0", "1, 9, End_track"},
     {kHeader, "1, 9, End_track"},
     0,
     {"Washing willies and stains..."}},
    {"RecordNamesInAnyLetterCase",
     {mapLine(36, 38)},
     {kHeader, "1, 0, NOTE_ON_C, 9, 36, 1", "1, 0, note_off_c, 9, 36, 0"},
     {kHeader, "1, 0, NOTE_ON_C, 9, 38, 1", "1, 0, note_off_c, 9, 38, 0"},
     2,
     {"Washing willies and stains...", "Changed midi 36 for midi 38",
      "Changed midi 36 for midi 38"}},
    {"EndTrackLineNeverChanged",
     {},
     {kHeader, "1, 0, End_TRACK, Note_on_c, 36"},
     {kHeader, "1, 0, End_TRACK, Note_on_c, 36"},
     0,
     {"Washing willies and stains..."}},
    // Records are chosen by their type field alone; no other text of a line counts.
    {"RecordNameInAnotherRecordsTextIsNotRead",
     {mapLine(36, 38)},
     {kHeader, "1, 0, Text_t, \"note_on_c\", 36, x", "1, 0, Marker_t, \"Note_off_c, 9, 36\"",
      "1, 0, Text_t, \"a, b, Note_on_c, 9, x\""},
     {kHeader, "1, 0, Text_t, \"note_on_c\", 36, x", "1, 0, Marker_t, \"Note_off_c, 9, 36\"",
      "1, 0, Text_t, \"a, b, Note_on_c, 9, x\""},
     0,
     {"Washing willies and stains..."}},
    {"MarkerTextInAnyRecordStays",
     {mapLine(36, 38)},
     {"0, 0, Header, delete_me", "1, 0, Text_t, \"x DeLeTe_Me y\"", "1, 0, Tempo, 500000",
      "1, 0, Lyric_t, \"DELETE_ME\"", "1, 0, Note_on_c, 9, 37, 1"},
     {"0, 0, Header, delete_me", "1, 0, Text_t, \"x DeLeTe_Me y\"", "1, 0, Tempo, 500000",
      "1, 0, Lyric_t, \"DELETE_ME\""},
     0,
     {"Washing willies and stains..."}},
    {"TypeFieldTrimmedInAnyCase",
     {mapLine(36, 38)},
     {kHeader, "1,0,  note_ON_c\t ,9,36,1", "1,0,Note_on_cX,9,36,1", "1,0,Note_on,9,36,1"},
     {kHeader, "1,0,  note_ON_c\t ,9,38,1", "1,0,Note_on_cX,9,36,1", "1,0,Note_on,9,36,1"},
     1,
     {"Washing willies and stains...", "Changed midi 36 for midi 38"}},
    // Key pressure moves and goes with its note, uncounted and unlogged.
    {"KeyPressureFollowsItsNote",
     {mapLine(36, 38), mapLine(38, 36)},
     {kHeader, "1, 0, Note_on_c, 9, 36, 100", "1, 5, Poly_aftertouch_c, 9, 36, 0",
      "1, 6, POLY_AFTERTOUCH_C, 9, 38, 7", "1, 7, Poly_aftertouch_c, 9, 40, 0",
      "1, 10, Note_off_c, 9, 36, 0"},
     {kHeader, "1, 0, Note_on_c, 9, 38, 100", "1, 5, Poly_aftertouch_c, 9, 38, 0",
      "1, 6, POLY_AFTERTOUCH_C, 9, 36, 7", "1, 10, Note_off_c, 9, 38, 0"},
     2,
     {"Washing willies and stains...", "Changed midi 36 for midi 38",
      "Changed midi 36 for midi 38"}},
    // A target in another integer form is written as its decimal value.
    {"TargetInAnotherFormWrittenInDecimal",
     {"36   $26", "40   x1A", "41   $2B", "42   +42", "43   x2b", "44   044"},
     {kHeader, "1, 0, Note_on_c, 9, 36, 1", "1, 0, Note_on_c, 9, 40, 1",
      "1, 0, Note_on_c, 9, 41, 1", "1, 0, Note_on_c, 9, 42, 1", "1, 0, Note_off_c, 9, 43, 0",
      "1, 0, Poly_aftertouch_c, 9, 40, 1", "1, 0, Note_on_c, 9, 44, 1"},
     {kHeader, "1, 0, Note_on_c, 9, 38, 1", "1, 0, Note_on_c, 9, 26, 1",
      "1, 0, Note_on_c, 9, 43, 1", "1, 0, Note_on_c, 9, 42, 1", "1, 0, Note_off_c, 9, 43, 0",
      "1, 0, Poly_aftertouch_c, 9, 26, 1", "1, 0, Note_on_c, 9, 044, 1"},
     4,
     {"Washing willies and stains...", "Changed midi 36 for midi 38", "Changed midi 40 for midi 26",
      "Changed midi 41 for midi 43", "Changed midi 44 for midi 044"}},
    {"FieldFoundBetweenBlanks",
     {mapLine(36, 100)},
     {kHeader, "1,0,Note_on_c,9,   36   ,100", "1, 0, Note_on_c, 9, 3 6, 100"},
     {kHeader, "1,0,Note_on_c,9,   100   ,100", "1, 0, Note_on_c, 9, 1006, 100"},
     2,
     {"Washing willies and stains...", "Changed midi 36 for midi 100",
      "Changed midi 36 for midi 100"}},
    {"HexadecimalNoteText",
     {mapLine(36, 38)},
     {kHeader, "1, 0, Note_on_c, 9, $24, 1"},
     {kHeader, "1, 0, Note_on_c, 9, 38, 1"},
     1,
     {"Washing willies and stains...", "Changed midi $24 for midi 38"}},
    {"NoteZeroRemoved",
     {mapLine(36, 38)},
     {kHeader, "1, 0, Note_on_c, 9, 0, 1", "1, 1, Note_off_c, 9, 00, 0"},
     {kHeader},
     0,
     {"Washing willies and stains..."}},
    {"LaterLineWinsForTheSameNote",
     {"60   61", "060  62"},
     {kHeader, "1, 0, Note_on_c, 9, 60, 1"},
     {kHeader, "1, 0, Note_on_c, 9, 62, 1"},
     1,
     {"Washing willies and stains...", "Changed midi 60 for midi 62"}},
    {"OnlyHeader", {mapLine(36, 38)}, {kHeader}, {kHeader}, 0, {"Washing willies and stains..."}},
    {"EmptyText", {mapLine(36, 38)}, {}, {}, 0, {"Washing willies and stains..."}},
};

// Parameters print as their row names.
void PrintTo(const SwapCase& c, std::ostream* os) {
    *os << c.name;
}

class SwapRules : public testing::TestWithParam<SwapCase> {};

TEST_P(SwapRules, RewritesRemovesAndCounts) {
    const SwapCase& c = GetParam();
    NoteMap map;
    LineBuffer data;
    DoArrays(data, map);
    // The map lines go in after DoArrays, which would otherwise replace them with its own single
    // line. DoSwapMF then reads them into the map itself, so no separate fill is needed.
    data = lines(c.map);
    LineBuffer view = lines(c.csv);
    LineBuffer logLines;
    RunLog log(logLines, true);

    EXPECT_EQ(DoSwapMF(data, view, map, log), c.changes);
    // The rewrite happens in place: view held the input before the call and holds the result after
    // it.
    EXPECT_EQ(view.lines(), c.expected);
    EXPECT_EQ(logLines.lines(), c.verboseLog);

    // Without the verbose switch the same rewrite logs nothing.
    LineBuffer quietView = lines(c.csv), quietLines;
    RunLog quiet(quietLines, false);
    // The map still carries the entries of the first run, and a second run must start from the
    // same state to be a fair comparison.
    DoArrays(data, map);
    data = lines(c.map);
    EXPECT_EQ(DoSwapMF(data, quietView, map, quiet), c.changes);
    EXPECT_EQ(quietView.lines(), c.expected);
    EXPECT_EQ(quietLines.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(NoteMap, SwapRules, testing::ValuesIn(kSwapCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Notes outside 0 to 127 have no entry in the map. They are valid integers, so they neither stop
// the rewrite nor count as unlisted notes, whose lines would be removed.
TEST(NoteMap, OutOfRangeNotesStayButTheRestIsRewritten) {
    NoteMap map;
    LineBuffer data;
    DoArrays(data, map);
    data = lines({mapLine(36, 38)});
    LineBuffer view = lines({kHeader, "1, 0, Note_on_c, 9, 128, 1", "1, 0, Note_on_c, 9, -5, 1",
                             "1, 0, Note_on_c, 9, 2147483647, 1", "1, 0, Note_on_c, 9, 36, 1"});
    LineBuffer logLines;
    RunLog log(logLines);
    // Only note 36 is counted; the three lines outside the range add nothing.
    EXPECT_EQ(DoSwapMF(data, view, map, log), 1);
    EXPECT_EQ(view.lines(), (std::vector<std::string>{
                                kHeader, "1, 0, Note_on_c, 9, 128, 1", "1, 0, Note_on_c, 9, -5, 1",
                                "1, 0, Note_on_c, 9, 2147483647, 1", "1, 0, Note_on_c, 9, 38, 1"}));
}

// The four lines fail in different ways: a letter, no fifth field at all, a field of blanks, and
// 99999999999, which is beyond the 2147483647 that a 32-bit int can hold.
TEST(NoteMap, NoteTextThatIsNoIntegerEndsTheRewriteThere) {
    for (const std::string bad : {"1, 0, Note_on_c, 9, x, 1", "1, 0, Note_on_c, 9",
                                  "1,0,Note_on_c,9, ,1", "1, 0, Note_on_c, 9, 99999999999, 1"}) {
        SCOPED_TRACE(bad);
        NoteMap map;
        LineBuffer data;
        DoArrays(data, map);
        data = lines({mapLine(36, 38)});
        // The bad line stands at index 2, between a note that is mapped and one that is not
        // listed, so the state on both sides of the stop can be seen.
        LineBuffer view =
            lines({kHeader, "1, 0, Note_on_c, 9, 36, 1", bad, "1, 0, Note_on_c, 9, 40, 1"});
        LineBuffer logLines;
        RunLog log(logLines);
        EXPECT_THROW(DoSwapMF(data, view, map, log), ConvertError);
        // Rewritten up to the bad line, nothing removed.
        EXPECT_EQ(view.get(1), "1, 0, Note_on_c, 9, 38, 1");
        // Note 40 is unlisted and would be gone after a full run. It is still here because the
        // exception comes before any line is removed.
        EXPECT_EQ(view.get(3), "1, 0, Note_on_c, 9, 40, 1");
    }
}

// After a reset, notes 1 to 127 hold the text 0 and note zero stays empty. Callers can rely on no
// target from an earlier file being left over once DoArrays has run.
TEST(NoteMap, DoArraysResetsEveryListedEntryButNoteZero) {
    NoteMap map;
    LineBuffer data;
    data.add("old");
    DoArrays(data, map);
    // The old line is gone and one fixed line stands in its place, so a caller must load its map
    // lines after the reset.
    EXPECT_EQ(data.lines(), std::vector<std::string>{"12345678901234567890"});
    EXPECT_EQ(map[0], "");
    for (std::size_t n = 1; n < 128; ++n)
        EXPECT_EQ(map[n], "0");

    // Entries keep their text between files until the next reset.
    fillNoteMap(lines({mapLine(36, 38)}), map);
    // This second fill does not mention note 36, and its target 38 must survive: filling sets only
    // the entries its lines name.
    fillNoteMap(lines({mapLine(40, 41)}), map);
    EXPECT_EQ(map[36], "38");
    EXPECT_EQ(map[40], "41");
    DoArrays(data, map);
    EXPECT_EQ(map[36], "0");
}

// The text comes back without its blanks, while start and length describe the place in the line.
// In the first row the field begins after the blank at index 19, so start is 20 and length 2. For
// 4 2 the start is 21, where the 4 stands, and the length is that of the joined text 42. A tab is
// no blank here and stays part of the text.
TEST(NoteMap, FindsTheFifthField) {
    struct Row {
        std::string line, text;
        std::size_t start, length;
    } rows[] = {
        {"1, 0, Note_on_c, 9, 36, 100", "36", 20, 2},
        {"1,0,Note_on_c,9,127", "127", 16, 3},
        {"1, 0, Note_on_c, 9,  4 2 , 1", "42", 21, 2},
        {"1, 0, Note_on_c, 9, , 1", "", 0, 0},
        {"a,b,c,d,\te,f", "\te", 8, 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        const NoteField f = findNoteField(r.line);
        EXPECT_EQ(f.text, r.text);
        // An empty text means that no field was found, so its start and length are not compared.
        if (!r.text.empty()) {
            EXPECT_EQ(f.start, r.start);
            EXPECT_EQ(f.length, r.length);
        }
    }
}

} // namespace
