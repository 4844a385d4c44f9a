/*
 * Checks how a transposer file is split into columns, validated and loaded. The validation tests
 * go through validate(), which runs ValidateMidiTrans on fresh buffers and hands back the result,
 * the log and what is left of the lines. Together the rows pin down the order of the checks:
 * header and footer, clipping to the core lines, structure from the bottom line up, then logic
 * from the top down. The loading tests put real entries into a temporary folder and expect
 * FileError, with an empty log, where the name cannot be read as a file.
 */
#include "trans_file.h"

#include "../support/child_process.h"
#include "../support/temp_dir.h"
#include "errors.h"
#include "files.h"
#include "paths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace tonalis;
using Lines = std::vector<std::string>;

namespace {

// Longer than the check needs: "123456789" alone passes in HeaderAndFooterOnly, while the eight
// digits of ShortRuler fail.
const std::string kHeader = "123456789012345678901234567890";

struct Outcome {
    int result;
    Lines log;
    Lines memoData;
};

Outcome validate(const Lines& file, bool verbose = false) {
    LineBuffer memoData, memoLog;
    for (const auto& line : file)
        memoData.add(line);
    RunLog log(memoLog, verbose);
    // Works in place: the buffer goes in as the whole file and comes out clipped to its core
    // lines, or partly processed after a failure, so its lines are read only after this call.
    const int result = ValidateMidiTrans(memoData, log);
    return {result, memoLog.lines(), memoData.lines()};
}

// A file with the ruler line, the given core lines, the footer and one comment.
Lines framed(const Lines& core) {
    Lines file{kHeader};
    file.insert(file.end(), core.begin(), core.end());
    // Text after END is allowed in the footer. The comment below it must not begin with END, or it
    // would count as a second footer and fail the frame check.
    file.push_back("END of map");
    file.push_back("drum kit for the studio");
    return file;
}

} // namespace

// Source and target come back without the blanks or tabs around them, so a target may start in
// column 6 or 7. The flag is taken untrimmed from column 11, three characters at most, which is
// why a single blank there comes back as " ".
TEST(TransFields, ColumnsAndFlag) {
    EXPECT_EQ(sourceField(" 36  38"), "36");
    EXPECT_EQ(sourceField("36 "), "36");
    EXPECT_EQ(sourceField("\t7\t"), "7");
    EXPECT_EQ(targetField("36   38"), "38");
    EXPECT_EQ(targetField("36    38"), "38");
    EXPECT_EQ(targetField("60"), "");
    EXPECT_EQ(flagField("36   38   "), "");   // 10 characters: no flag field
    EXPECT_EQ(flagField("36   38    "), " "); // 11 characters
    EXPECT_EQ(flagField("36   38   DELx"), "DEL");
    EXPECT_TRUE(isDeleteRange("49   57   DEL"));
    // The flag field holds " DE" here, so the line is an ordinary mapping and not a range.
    EXPECT_FALSE(isDeleteRange("49   57    DEL")); // starts in column 12
    EXPECT_FALSE(isDeleteRange("49   57   del"));
    EXPECT_FALSE(isDeleteRange("49   57   DE"));
}

// The name is used as given: "map" gets no extension added.
TEST(TransFields, PathInTransposerFolder) {
    const std::string sep(1, separator());
    EXPECT_EQ(transposerPath("work", "Kit A.txt"), "work" + sep + "transposer" + sep + "Kit A.txt");
    EXPECT_EQ(transposerPath("work", "map"), "work" + sep + "transposer" + sep + "map");
}

// Every failure stops at once with result 0 and exactly its error line in a quiet log.
struct FailureRow {
    // Also becomes the last part of the test's name, so it must be unique within the table and
    // hold only letters, digits or underscores.
    const char* name;
    Lines file;
    std::string logLine;
};

// GoogleTest finds this overload through the argument's type and prints the short name instead of
// the bytes of the struct.
void PrintTo(const FailureRow& row, std::ostream* os) {
    *os << row.name;
}

class TransFailure : public testing::TestWithParam<FailureRow> {};

TEST_P(TransFailure, LogsItsErrorLine) {
    const auto& row = GetParam();
    const Outcome out = validate(row.file);
    EXPECT_EQ(out.result, 0);
    // Compares the whole log, so a further line from a later check would fail the test too.
    EXPECT_EQ(out.log, Lines{row.logLine});
}

// Header and footer faults share this one message; only the row's name tells them apart.
const std::string kFrame = "Error - check Header or Footer in Trans file";

// The order of the checks decides which fault is reported. Within a line the target comes before
// the source, so "ab   200" reports 200. Lines are taken from the bottom up, so "36   0" is
// reported and "ab   38" above it is not. "$80" is read as hexadecimal 128, hence out of index (1
// to 127) and not a non-integer. In the logic rows, "49   60" above the range from 49 gives the
// RANGE error, but below it the duplicate error.
INSTANTIATE_TEST_SUITE_P(
    Rows, TransFailure,
    testing::Values(
        // header and footer
        FailureRow{"EmptyFile", {}, kFrame},
        FailureRow{"NoRulerWithFooter", {"36   38", "END"}, kFrame},
        FailureRow{"BlankBeforeRuler", {" 123456789", "36   38", "END"}, kFrame},
        FailureRow{"ShortRuler", {"12345678", "36   38", "END"}, kFrame},
        FailureRow{"NoFooter", {kHeader, "36   38", "end"}, kFrame},
        FailureRow{"SecondFooter", {kHeader, "36   38", "END", "END again"}, kFrame},
        FailureRow{"CommentBeginsWithEnd", {kHeader, "36   38", "END", "ENDING soon"}, kFrame},
        FailureRow{"FooterOnly", {"END"}, kFrame},
        // structure
        FailureRow{"EmptyCoreLine", framed({"36   38", "", "40   41"}),
                   "Error - Empty lines in core code..."},
        FailureRow{"SourceOnly", framed({"60"}), "Error - Target  is not an Integer..."},
        FailureRow{"FiveBlanks", framed({"     "}), "Error - Target  is not an Integer..."},
        FailureRow{"SourceNotInteger", framed({"ab   38"}),
                   "Error - Source ab is not an Integer..."},
        FailureRow{"SourceZero", framed({"0    38"}), "Error - Source 0 out of index..."},
        FailureRow{"Source128", framed({"128  38"}), "Error - Source 128 out of index..."},
        FailureRow{"SourceNegative", framed({"-5   38"}), "Error - Source -5 out of index..."},
        FailureRow{"SourceHexTooHigh", framed({"$80  38"}), "Error - Source $80 out of index..."},
        FailureRow{"SourceWithTail", framed({"6a   38"}), "Error - Source 6a is not an Integer..."},
        FailureRow{"TargetNotInteger", framed({"36   3 8"}),
                   "Error - Target 3 8 is not an Integer..."},
        FailureRow{"TargetZero", framed({"36   0"}), "Error - Target 0 out of index..."},
        FailureRow{"Target128", framed({"36   128"}), "Error - Target 128 out of index..."},
        FailureRow{"BothWrongTargetWins", framed({"ab   200"}),
                   "Error - Target 200 out of index..."},
        FailureRow{"LowerFaultReported", framed({"ab   38", "36   0", "40   41"}),
                   "Error - Target 0 out of index..."},
        // logic
        FailureRow{"RangeThenSource", framed({"49   57   DEL", "50   50"}),
                   "Error - RANGE from 49 contains a source in another line"},
        FailureRow{"SourceThenRange", framed({"57   60", "49   57   DEL"}),
                   "Error - RANGE from 49 contains a source in another line"},
        FailureRow{"Duplicate", framed({"60   61", "36   38", "60   62"}),
                   "Error - Source 60 duplicated in another line"},
        FailureRow{"SameSourceBeforeRange", framed({"49   60", "49   57   DEL"}),
                   "Error - RANGE from 49 contains a source in another line"},
        FailureRow{"RangeBeforeSameSource", framed({"49   57   DEL", "49   60"}),
                   "Error - Source 49 duplicated in another line"},
        FailureRow{"FirstPairDecides", framed({"70   71", "49   57   DEL", "70   72", "55   56"}),
                   "Error - Source 70 duplicated in another line"}),
    [](const auto& info) { return std::string(info.param.name); });

// Files that pass, and the core lines left in MemoData.
struct PassRow {
    const char* name;
    Lines file;
    Lines memoData;
};

void PrintTo(const PassRow& row, std::ostream* os) {
    *os << row.name;
}

class TransPass : public testing::TestWithParam<PassRow> {};

TEST_P(TransPass, KeepsCoreLines) {
    const auto& row = GetParam();
    const Outcome out = validate(row.file);
    EXPECT_EQ(out.result, 1);
    EXPECT_TRUE(out.log.empty()); // nothing but verbose lines on success
    EXPECT_EQ(out.memoData, row.memoData);
}

// Several rows lie just beside a failing case. "60" and "060" pass together because duplicates are
// compared by text, not by value. The range 49 to 57 leaves 48 and 58 free. A DEL in column 12 or
// in small letters makes no range, so 50 may have its own line, and a range from 57 down to 49
// contains nothing. Lines are cut to 13 characters, not bytes: ten and then "ÄÖÜ", which takes six
// bytes in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Rows, TransPass,
    testing::Values(
        PassRow{"HeaderAndFooterOnly", {"123456789", "END"}, {}},
        PassRow{"Example",
                {kHeader, "36   38", " 42  42", "49   57   DEL", "END", "a comment"},
                {"36   38", " 42  42", "49   57   DEL"}},
        PassRow{"SameValueOtherText", framed({"60   61", "060  62"}), {"60   61", "060  62"}},
        PassRow{"RangeNeighbours",
                framed({"48   40", "49   57   DEL", "58   59"}),
                {"48   40", "49   57   DEL", "58   59"}},
        PassRow{
            "DelInColumn12", framed({"49   57    DEL", "50   51"}), {"49   57    DE", "50   51"}},
        PassRow{"DelInSmallLetters",
                framed({"49   57   del", "50   51"}),
                {"49   57   del", "50   51"}},
        PassRow{"ReversedRangeHoldsNothing",
                framed({"57   49   DEL", "50   51"}),
                {"57   49   DEL", "50   51"}},
        PassRow{"HexAndSigns", framed({"$7F  x7E", "+1   0x10"}), {"$7F  x7E", "+1   0x10"}},
        PassRow{"SmallEndIsNoFooter", {kHeader, "36   38", "END", "end", "the end"}, {"36   38"}},
        PassRow{"LongLinesCut",
                framed({"36   38   DEL and more text", "60   61   ÄÖÜ und so weiter"}),
                {"36   38   DEL", "60   61   ÄÖÜ"}}),
    [](const auto& info) { return std::string(info.param.name); });

// What MemoData holds after each kind of failure.
TEST(TransMemoData, AfterHeaderFailureWholeFile) {
    // Eight digits and a blank are no ruler. Validation stops before any clipping or cutting, so
    // the ruler, the long tail and the footer all stay.
    const Lines file{"12345678 ruler", "36   38   and a long tail", "END"};
    EXPECT_EQ(validate(file).memoData, file);
}

TEST(TransMemoData, AfterStructureFailureLowerLinesCut) {
    const Outcome out = validate(framed(
        {"36   38   first long tail", "ab   38   faulty long tail", "40   41   last long tail"}));
    EXPECT_EQ(out.result, 0);
    // The bottom line passed first and was cut to 13 characters. The faulty line stopped the run
    // before its own cut, and the line above it was never reached. Header, footer and comment are
    // already gone.
    EXPECT_EQ(out.memoData,
              (Lines{"36   38   first long tail", "ab   38   faulty long tail", "40   41   las"}));
}

TEST(TransMemoData, AfterLogicFailureAllCut) {
    const Outcome out =
        validate(framed({"60   61   first long tail", "60   62   second long tail"}));
    EXPECT_EQ(out.result, 0);
    // The duplicate is found only after the structure check has gone through all lines, so both
    // are already cut.
    EXPECT_EQ(out.memoData, (Lines{"60   61   fir", "60   62   sec"}));
}

TEST(TransVerbose, SuccessLogsEveryStepAndTheCutCoreLines) {
    const Outcome out =
        validate({kHeader, "36   38", "49   57   DEL  trailing note", "END", "comment"}, true);
    EXPECT_EQ(out.result, 1);
    // The core lines are logged after the structure check and thus in their cut form. The blank at
    // the end of the logic line is part of the expected text.
    EXPECT_EQ(out.log,
              (Lines{"Checking Trans file for Header and Footer...", "Header and Footer OK",
                     "Clipped bottom comments OK", "Checking Core structure lines...",
                     "Basic Trans file structure OK", "36   38", "49   57   DEL",
                     "Checking Trans file core code logic... ", "All Checks OK"}));
}

TEST(TransVerbose, FailureEndsTheLogAtItsErrorLine) {
    EXPECT_EQ(validate(framed({"60   61", "60   62"}), true).log,
              (Lines{"Checking Trans file for Header and Footer...", "Header and Footer OK",
                     "Clipped bottom comments OK", "Checking Core structure lines...",
                     "Basic Trans file structure OK", "60   61", "60   62",
                     "Checking Trans file core code logic... ",
                     "Error - Source 60 duplicated in another line"}));
    // A structure failure comes before the core lines are logged, so "60" itself does not appear.
    EXPECT_EQ(validate(framed({"60"}), true).log,
              (Lines{"Checking Trans file for Header and Footer...", "Header and Footer OK",
                     "Clipped bottom comments OK", "Checking Core structure lines...",
                     "Error - Target  is not an Integer..."}));
    EXPECT_EQ(validate({}, true).log,
              (Lines{"Checking Trans file for Header and Footer...", kFrame}));
}

// Loading from the transposer folder of a working folder.
class TransLoad : public testing::Test {
protected:
    // The loader looks in this subfolder of the working folder, so it must exist before a test
    // writes a file there.
    void SetUp() override { std::filesystem::create_directory(dir_.path() / "transposer"); }
    std::string appFolder() const { return dir_.path().string(); }

    // GoogleTest builds a new fixture for each test, so each starts with its own folder and empty
    // buffers.
    testing_support::TempDir dir_;
    LineBuffer memoData_, memoLog_;
};

TEST_F(TransLoad, ReadsTheNamedFileUnchanged) {
    // A file with a mark and mixed line breaks, its last line without a break.
    writeFile(dir_ / "transposer/Kit A",
              "\xEF\xBB\xBF" + kHeader + "\r\n36   38\n42   42   long comment\rEND\r\nnotes");
    RunLog log(memoLog_);
    EXPECT_EQ(LoadMidiTrans(appFolder(), "Kit A", memoData_, log), 1);
    // Two lines come out only if the ruler is recognised behind the byte order mark and CRLF, LF
    // and a lone CR each end a line.
    EXPECT_EQ(memoData_.lines(), (Lines{"36   38", "42   42   lon"}));
    EXPECT_TRUE(memoLog_.lines().empty());
}

TEST_F(TransLoad, MissingFileThrowsBeforeLogging) {
    memoData_.add("earlier content");
    // With a verbose log, even the first "Checking" line would show up if validation began before
    // the file was read.
    RunLog log(memoLog_, true);
    const std::string expected = dir_ / "transposer/Kit B.txt";
    try {
        LoadMidiTrans(appFolder(), "Kit B.txt", memoData_, log);
        // Leaves the test at once, so a load that does not throw cannot pass.
        FAIL() << "no FileError";
    } catch (const FileError& e) {
        EXPECT_EQ(e.path(), expected);
        const std::string what = e.what();
        EXPECT_NE(what.find(expected), std::string::npos) << what;
        // The system's own text is looked up because its wording differs between platforms.
        EXPECT_NE(what.find(std::strerror(ENOENT)), std::string::npos) << what;
    }
    EXPECT_TRUE(memoLog_.lines().empty());
}

TEST_F(TransLoad, FolderNameThrows) {
    std::filesystem::create_directories(dir_.path() / "transposer" / "sub");
    // The path "sub" exists, so a mere check for existence would not be enough to raise the error.
    RunLog log(memoLog_);
    EXPECT_THROW(LoadMidiTrans(appFolder(), "sub", memoData_, log), FileError);
    EXPECT_THROW(LoadMidiTrans(appFolder(), "", memoData_, log), FileError);
    EXPECT_TRUE(memoLog_.lines().empty());
}

#ifndef _WIN32 // named pipes are POSIX
TEST_F(TransLoad, PipeThrowsInsteadOfWaiting) {
    std::filesystem::create_directories(dir_.path() / "transposer");
    const std::string pipe = (dir_.path() / "transposer" / "Kit P.txt").string();
    // Without the pipe the load would throw FileError for a missing file, with the same path, and
    // the test would pass for the wrong reason.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string app = appFolder();
    // Opening a pipe that has no writer can block forever, so the load runs in a child that the
    // alarm ends after five seconds by default. Only the returned bool reaches the parent, through
    // the exit status, so the checks are made inside the lambda.
    const auto outcome = testing_support::inChild([&] {
        LineBuffer data;
        LineBuffer logLines;
        RunLog log(logLines);
        try {
            LoadMidiTrans(app, "Kit P.txt", data, log);
        } catch (const FileError& e) {
            return e.path() == pipe && logLines.count() == 0;
        }
        return false;
    });
    EXPECT_TRUE(outcome.passed) << outcome.what();
}
#endif
