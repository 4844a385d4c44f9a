/*
 * Checks reading a setup file into two item lists and a last-used text, and rewriting the
 * last-used lines of such a file. Table rows drive the line parser on buffers built in memory, and
 * the rewriting on a real file in a temporary folder that is compared byte for byte afterwards.
 * The single tests cover what depends on the surroundings: the caller's LineBuffer, a missing
 * file, a folder without write permission and a named pipe. The last two make the call in a child
 * process and judge the outcome it brings back.
 */
#include "setup_file.h"

#include "../support/child_process.h"
#include "../support/temp_dir.h"
#include "errors.h"
#include "files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace tonalis;
using testing_support::TempDir;
using Lines = std::vector<std::string>;

namespace {

struct MarkerRow {
    // Becomes part of the test's name through the lambda at the end of the table, so googletest
    // needs it unique and free of blanks and punctuation.
    const char* name;
    // One element per line without its line break, so an empty string stands for an empty line.
    Lines file;
    Lines page1;
    Lines page2;
    // Empty in two cases that the result doesn't tell apart: no line has the marker, or the last
    // one that has it holds nothing else.
    std::string lastUsed;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MarkerRow. Without it a failed row would be printed as raw bytes.
void PrintTo(const MarkerRow& row, std::ostream* os) {
    *os << row.name;
}

// Lets the parser rows run without a file, which keeps decoding and the splitting at line breaks
// out of them.
LineBuffer bufferOf(const Lines& lines) {
    LineBuffer buf;
    for (const auto& l : lines)
        buf.add(l);
    return buf;
}

} // namespace

class SetupMarkers : public testing::TestWithParam<MarkerRow> {};

TEST_P(SetupMarkers, ReadsListsAndLastUsed) {
    const auto& row = GetParam();
    const SetupLists lists = readSetupLines(bufferOf(row.file));
    EXPECT_EQ(lists.page1Items, row.page1);
    EXPECT_EQ(lists.page2Items, row.page2);
    EXPECT_EQ(lists.lastUsed, row.lastUsed);
}

// The rows pin these rules. A line that contains an opening marker in any letter case starts its
// list, and it is an item itself unless it equals the marker in capitals. A line with a closing
// marker ends the list and is no item. So the MIDIFILE marker followed by " page one" opens page
// one and is its first item, "a" is the second, and the closing line ends it. Where one line
// carries two markers, closing beats opening, and opening page two beats opening page one.
// Last-used lines are found inside and outside the lists alike.
INSTANTIATE_TEST_SUITE_P(
    Rows, SetupMarkers,
    testing::Values(
        MarkerRow{"Ordinary",
                  {"Tonalis setup", "<MIDIFILE>", "Select transposer file", "Kit A.txt",
                   "Kit B.txt", "<MIDIFILE\\>", "", "<MACRO>", "Kit A.txt", "<MACRO\\>",
                   "<LASTM>Kit B.txt"},
                  {"Select transposer file", "Kit A.txt", "Kit B.txt"},
                  {"Kit A.txt"},
                  "Kit B.txt"},
        MarkerRow{"NoLists", {"just", "text"}, {}, {}, ""},
        MarkerRow{"SmallOpeningMarkerIsAnItem",
                  {"<midifile>", "a", "<MIDIFILE\\>"},
                  {"<midifile>", "a"},
                  {},
                  ""},
        MarkerRow{"OpeningMarkerWithTextIsAnItem",
                  {"<MIDIFILE> page one", "a", "<MIDIFILE\\>", " <MACRO>", "b"},
                  {"<MIDIFILE> page one", "a"},
                  {" <MACRO>", "b"},
                  ""},
        MarkerRow{"SlashClosesNothing",
                  {"<MIDIFILE>", "a", "<MIDIFILE/>", "b"},
                  {"a", "<MIDIFILE/>", "b"},
                  {},
                  ""},
        MarkerRow{"SmallClosingMarkerCloses", {"<MACRO>", "a", "<macro\\>", "b"}, {}, {"a"}, ""},
        MarkerRow{"NeverClosedRunsToTheEnd", {"<MACRO>", "a", "b", ""}, {}, {"a", "b", ""}, ""},
        MarkerRow{
            "MacroSwitchesFromPageOne", {"<MIDIFILE>", "a", "<MACRO>", "b"}, {"a"}, {"b"}, ""},
        MarkerRow{"BothOpeningMarkersOpenPageTwo",
                  {"<MIDIFILE><MACRO>", "a"},
                  {},
                  {"<MIDIFILE><MACRO>", "a"},
                  ""},
        MarkerRow{"ClosingWinsOverOpeningOfTheSameList",
                  {"<MIDIFILE><MIDIFILE\\>", "a", "<MACRO\\><MACRO>", "b"},
                  {},
                  {},
                  ""},
        MarkerRow{"PageTwoCloseWinsOverPageOneOpen", {"<MACRO\\> <MIDIFILE>", "a"}, {}, {}, ""},
        MarkerRow{"ExactOpeningLineOfTheOtherListIsNoItem",
                  {"<MACRO>", "a", "<MIDIFILE>", "b"},
                  {"b"},
                  {"a"},
                  ""},
        MarkerRow{"LastUsedInsideAListIsAnItem",
                  {"<MIDIFILE>", "<LASTM>Kit.txt", "<MIDIFILE\\>"},
                  {"<LASTM>Kit.txt"},
                  {},
                  "Kit.txt"},
        MarkerRow{"SecondLastUsedWins", {"<LASTM>first", "x", "<LASTM>second"}, {}, {}, "second"},
        MarkerRow{"SmallLastUsedMarker", {"<lastm>Kit C.txt"}, {}, {}, "Kit C.txt"},
        MarkerRow{
            "EveryLastUsedMarkerTakenOut", {"  <LastM>Kit<LASTM>.txt "}, {}, {}, "  Kit.txt "},
        MarkerRow{"OnlyTheMarkerGivesEmptyText", {"<LASTM>first", "<LASTM>"}, {}, {}, ""},
        MarkerRow{"ItemsUntrimmedDuplicatesAndEmptyKept",
                  {"<MIDIFILE>", "  a  ", "", "a", "a", "<MIDIFILE> ", "<MIDIFILE\\>"},
                  {"  a  ", "", "a", "a", "<MIDIFILE> "},
                  {},
                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetupFile, ReadingLeavesTheLinesInMemoView) {
    TempDir dir;
    writeFile(dir / "setup.txt", "<MIDIFILE>\nKit A.txt\n<LASTM>Kit A.txt");
    LineBuffer memoView;
    // An earlier line shows that reading replaces the content of the buffer instead of adding to
    // it.
    memoView.add("old");
    const SetupLists lists = ReadSetupFile(dir / "setup.txt", memoView);
    EXPECT_EQ(lists.page1Items, (Lines{"Kit A.txt", "<LASTM>Kit A.txt"})); // never closed
    EXPECT_EQ(lists.lastUsed, "Kit A.txt");
    EXPECT_EQ(memoView.lines(), (Lines{"<MIDIFILE>", "Kit A.txt", "<LASTM>Kit A.txt"}));
    // A missing file throws rather than giving empty lists, so a caller can tell it from a file
    // without markers.
    EXPECT_THROW(ReadSetupFile(dir / "missing.txt", memoView), FileError);
}

// The rewrite replaces every last-used line and keeps everything else, byte for byte, except
// that every line break becomes CR LF.
struct RecordRow {
    const char* name;
    // The bytes on disk, a byte-order mark included. The rewritten file must keep that mark and
    // the encoding.
    std::string before;
    // UTF-8 whatever the file uses: the bytes C3 BC of the first row must arrive as the single
    // byte FC in the 8-bit file.
    std::string text;
    std::string after;
};

// Stands outside the unnamed namespace because RecordRow does, so that googletest's lookup finds
// it.
void PrintTo(const RecordRow& row, std::ostream* os) {
    *os << row.name;
}

class SetupRecord : public testing::TestWithParam<RecordRow> {};

TEST_P(SetupRecord, RewritesTheFile) {
    const auto& row = GetParam();
    TempDir dir;
    writeFile(dir / "setup.txt", row.before);
    LineBuffer memoView;
    RecordLastUsed(dir / "setup.txt", row.text, memoView);
    EXPECT_EQ(readFile(dir / "setup.txt"), row.after);
    // The rewrite leaves the buffer empty, where a read would leave the lines of the file in it.
    EXPECT_EQ(memoView.count(), 0u);
}

namespace {
// Splits the units by shifting, so the bytes come out high byte first on any machine: K, 004B, is
// written as 00 4B after the mark FE FF.
std::string utf16be(const std::u16string& units) {
    std::string out = "\xFE\xFF";
    for (const char16_t u : units) {
        out += static_cast<char>(u >> 8);
        out += static_cast<char>(u & 0xFF);
    }
    return out;
}
} // namespace

// A line with the marker is replaced whole: "x", the marker and "y" become the marker and the new
// text, and what stood around it is gone. A last line without a break stays without one, and a
// file without the marker gets no new line. The literal parts after \xDF because a hex escape
// takes in the hex digits that follow, and the "e" would be one of them.
INSTANTIATE_TEST_SUITE_P(
    Rows, SetupRecord,
    testing::Values(
        RecordRow{"AnsiKeepsOtherLines",
                  "Gr\xFC\xDF"
                  "e\r\n<MIDIFILE>\r\nKit A.txt\r\n<MIDIFILE\\>\r\n\r\n<lastm>Kit A.txt\r\n"
                  "trailing text\r\n",
                  "Kit \xC3\xBC.txt",
                  "Gr\xFC\xDF"
                  "e\r\n<MIDIFILE>\r\nKit A.txt\r\n<MIDIFILE\\>\r\n\r\n<LASTM>Kit \xFC.txt\r\n"
                  "trailing text\r\n"},
        RecordRow{
            "Utf8MarkLastLineOpenBothReplaced", "\xEF\xBB\xBF<LASTM>a\r\nx <LastM> y\r\n<LASTM>b",
            "Typed by hand",
            "\xEF\xBB\xBF<LASTM>Typed by hand\r\n<LASTM>Typed by hand\r\n<LASTM>Typed by hand"},
        RecordRow{"Utf16BreaksBecomeCrLf", utf16be(u"<MACRO>\nKit\r<LASTM>old\n"), "new",
                  utf16be(u"<MACRO>\r\nKit\r\n<LASTM>new\r\n")},
        RecordRow{"NoMarkerOnlyBreaksChange", "a\nb\n\nc", "Kit", "a\r\nb\r\n\r\nc"},
        RecordRow{"EmptyTextLeavesTheMarker", "<LASTM>Kit\r\n", "", "<LASTM>\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Blanks at both ends survive the round trip, so neither the rewrite nor the read may trim the
// text.
TEST(SetupFile, RecordedTextIsReadBackAsTyped) {
    TempDir dir;
    writeFile(dir / "setup.txt", "<MIDIFILE>\r\nKit A.txt\r\n<MIDIFILE\\>\r\n<LASTM>Kit A.txt\r\n");
    LineBuffer memoView;
    RecordLastUsed(dir / "setup.txt", "  my own map ", memoView);
    EXPECT_EQ(ReadSetupFile(dir / "setup.txt", memoView).lastUsed, "  my own map ");
}

TEST(SetupFile, MissingFileIsAnErrorAndNotCreated) {
    TempDir dir;
    LineBuffer memoView;
    memoView.add("kept");
    EXPECT_THROW(RecordLastUsed(dir / "setup.txt", "Kit", memoView), FileError);
    EXPECT_FALSE(std::filesystem::exists(dir / "setup.txt"));
}

TEST(SetupFile, RewrittenInPlaceWhereItsFolderTakesNoNewFile) {
    // The user may write setup.txt but not its folder (run as another user when this is root).
    TempDir dir;
    namespace fs = std::filesystem;
    // The child may run as another user, who needs to reach the folder and write the file. Write
    // permission on the folder goes after the file is made, since making it needs that permission.
    fs::permissions(dir.path(), fs::perms::all);
    const std::string before = "\xEF\xBB\xBF<MIDIFILE>\r\nKit A.txt\r\n<LASTM>Kit A.txt\r\nend";
    writeFile(dir / "setup.txt", before);
    fs::permissions(dir / "setup.txt", fs::perms::all);
    // Without these bits no file can be created, renamed or removed in the folder. A rewrite that
    // depends on a temporary file beside the original therefore can't succeed here, while the file
    // itself stays writable.
    fs::permissions(dir.path(), fs::perms::all & ~(fs::perms::owner_write | fs::perms::group_write |
                                                   fs::perms::others_write));
    const std::string path = dir / "setup.txt";
    const auto outcome = testing_support::inChild(
        [&] {
            // The buffer lives in the child's memory, so whether it ends empty has to be judged
            // there and handed back as the result.
            LineBuffer memoView;
            RecordLastUsed(path, "Kit B.txt", memoView);
            return memoView.count() == 0;
        },
        5, true);
    // Removing the file later needs write permission on its folder, so the owner gets it back
    // before the checks.
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_TRUE(outcome.passed) << outcome.what();
    EXPECT_EQ(readFile(path), "\xEF\xBB\xBF<MIDIFILE>\r\nKit A.txt\r\n<LASTM>Kit B.txt\r\nend");
    // No temporary or backup file may stay beside the rewritten one.
    EXPECT_EQ(dir.entries(), (Lines{"setup.txt"}));
}

#ifndef _WIN32 // named pipes are POSIX
// Opening a pipe for reading normally waits for a writer, and none comes here. Both calls
// therefore have to notice that the path is no ordinary file.
TEST(SetupFile, APipeIsAnErrorNotAHang) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "setup.txt").c_str(), 0600), 0);
    const std::string path = dir / "setup.txt";
    for (const bool record : {false, true}) {
        SCOPED_TRACE(record ? "recording" : "reading");
        const auto outcome = testing_support::inChild([&] {
            LineBuffer memoView;
            try {
                if (record)
                    RecordLastUsed(path, "Kit", memoView);
                else
                    ReadSetupFile(path, memoView);
            } catch (const FileError&) {
                // A FileError is the result wanted. A call that returns normally reaches the false
                // below and fails the test.
                return true;
            }
            return false;
        });
        EXPECT_TRUE(outcome.passed) << outcome.what();
    }
}
#endif
