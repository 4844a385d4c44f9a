// Round trips through both programs: MIDI -> CSV -> MIDI -> CSV gives the same CSV, and our
// own MIDI comes back byte for byte; on a fixture holding every record, on small files of
// each format, and on the real MIDI files of two Debian packages. The mido library, which
// nobody here wrote, checks what we write.

#include "csv_reader.h"
#include "csv_writer.h"
#include "smf_reader.h"
#include "smf_writer.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

using namespace convtest;
namespace fs = std::filesystem;

namespace {

// getline drops the line feed, so a text ending in one gives no empty last entry, while an empty
// line in the middle stays as an empty string. A carriage return would stay in the line and make a
// comparison fail.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

// mido cannot tell sysex events with and without F7, nor packets: compare their data only.
std::string asMidoSysex(const std::string& line) {
    // The comma and space after each name belong to the search text, so the shorter name does not
    // match inside a packet record. A line with neither name comes back unchanged.
    for (const char* type : {", System_exclusive, ", ", System_exclusive_packet, "}) {
        const std::size_t at = line.find(type);
        if (at == std::string::npos) {
            continue;
        }
        // Splits what follows the record name. "1, 0, System_exclusive, 3, 1, 2, 247" gives the
        // fields 3, 1, 2 and 247. The record needs at least its length field here, and each field
        // needs a character other than a space, or substr throws.
        std::vector<std::string> fields;
        std::istringstream in(line.substr(at + std::string(type).size()));
        for (std::string f; std::getline(in, f, ',');) {
            fields.push_back(f.substr(f.find_first_not_of(' ')));
        }
        // The first field is the record's own length, not data. It is left out because the count
        // is worked out again after trimming.
        std::vector<std::string> data(fields.begin() + 1, fields.end());
        // A leading 240 (F0) and a closing 247 (F7) are framing bytes, so both go. Only one of
        // each is removed; the same values further inside would remain.
        if (!data.empty() && data.front() == "240") {
            data.erase(data.begin());
        }
        if (!data.empty() && data.back() == "247") {
            data.pop_back();
        }
        // Counts what is left: the example above becomes "1, 0, Sysex_data, 2, 1, 2", and the same
        // record without its 247 and with length 2 gives the same line.
        std::string out = line.substr(0, at) + ", Sysex_data, " + std::to_string(data.size());
        for (const std::string& d : data) {
            out += ", " + d;
        }
        return out;
    }
    return line;
}

// The events of each file as mido reads them, in our CSV form, by file name.
std::map<std::string, std::vector<std::string>> midoEvents(const std::vector<fs::path>& files) {
    // Serves only as the script's working folder. The files are named by the paths passed in, so
    // callers give absolute ones.
    TempFolder work;
    std::vector<std::string> args = {std::string(TONALIS_SOURCE_DIR) +
                                     "/tests/converters/mido_events.py"};
    for (const fs::path& f : files) {
        args.push_back(f.string());
    }
    const RunResult r = run(python(), args, work.path());
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT. After
    // a failure the map may be empty or partial, so callers check it before relying on an entry.
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::vector<std::string>> events;
    // Points into the map at the list of the file being read. Later insertions do not move the
    // entries of a std::map, so the pointer stays valid while new files are added.
    std::vector<std::string>* current = nullptr;
    for (const std::string& line : lines(r.out)) {
        // A "=== " line opens the section of one file, and the rest of that line is the map key.
        // The entry is made at once, so a file without events still appears, with an empty list.
        // Lines before the first such heading are dropped.
        if (line.rfind("=== ", 0) == 0) {
            current = &events[line.substr(4)];
        } else if (current) {
            current->push_back(line);
        }
    }
    return events;
}

TEST(RoundTrip, EveryRecordThroughBothPrograms) {
    TempFolder work;
    const std::string csv = readText(fixture("every_record.csv"));
    // Runs once with running status and once with -x. The CSV must come out the same both times,
    // since the choice of status bytes is not part of it.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, std::vector<std::string>{"-x"}}) {
        SCOPED_TRACE(options.empty() ? "running status" : "every status");
        std::vector<std::string> args = options;
        args.insert(args.end(), {fixture("every_record.csv").string(), "a.mid"});
        ASSERT_EQ(run(csvmidi(), args, work.path()).status, 0);
        const RunResult toCsv = run(midicsv(), {"a.mid", "a.csv"}, work.path());
        EXPECT_EQ(toCsv.status, 0);
        // An empty error stream matters as well as the exit status: a warning about a file we
        // wrote ourselves would also be a failure.
        EXPECT_EQ(toCsv.err, "");
        EXPECT_EQ(readText(work / "a.csv"), csv);
        // This second conversion is done without -x in both passes. In the -x pass b.mid is
        // therefore written differently from a.mid, which is why the bytes are compared only in
        // the first pass.
        ASSERT_EQ(run(csvmidi(), {"a.csv", "b.mid"}, work.path()).status, 0);
        // Our running-status file comes back byte for byte, and is the checked-in one.
        if (options.empty()) {
            EXPECT_EQ(readBytes(work / "b.mid"), readBytes(work / "a.mid"));
            EXPECT_EQ(readBytes(work / "a.mid"), readBytes(fixture("every_record.mid")));
        }
    }
}

TEST(RoundTrip, FormatsZeroOneAndTwoComeBackByteForByte) {
    using namespace tonalis::conv;
    const Bytes end = {0x00, 0xFF, 0x2F, 0x00};
    // A note-on, then after 16 ticks a second one that runs on the status 0x90, then a program
    // change with its single data byte. The omitted status byte must be omitted again on writing
    // for the bytes to match.
    const Bytes notes = {0x00, 0x90, 60, 100, 0x10, 60, 0, 0x00, 0xC1, 5};
    // The last file has a division with its top bit set, which must survive as the same 16 bits,
    // and a track holding nothing but its end between two others. The repeated notes also show
    // that each track starts with a status byte of its own.
    const Bytes files[] = {
        mthd(0, 1, 96) + mtrk(notes + end),
        mthd(1, 2, 480) + mtrk(Bytes{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20} + end) +
            mtrk(notes + end),
        mthd(2, 3, 0xE250) + mtrk(notes + end) + mtrk(end) + mtrk(notes + end),
    };
    for (const Bytes& file : files) {
        const SmfReadResult r = readSmf(file);
        ASSERT_FALSE(r.error.has_value());
        const std::string csv = writeCsv(r.smf);
        const CsvReadResult back = readCsv(csv);
        // Asks for no diagnostics at all, so a mere warning about our own CSV fails too.
        ASSERT_TRUE(back.diagnostics.empty());
        EXPECT_EQ(writeSmf(back.smf), file);
    }
}

TEST(IndependentReader, MidoFindsExactlyTheEventsOfTheCsv) {
    if (python().empty()) {
        GTEST_SKIP() << "no Python with mido can be started from this build's programs";
    }
    TempFolder work;
    for (const char* option : {"", "-x"}) {
        SCOPED_TRACE(option);
        std::vector<std::string> args;
        // The empty option stands for none. Passing it on would hand the program an empty argument
        // in front of the file names.
        if (*option) {
            args.push_back(option);
        }
        args.insert(args.end(), {fixture("every_record.csv").string(), "a.mid"});
        ASSERT_EQ(run(csvmidi(), args, work.path()).status, 0);
        std::vector<std::string> expected;
        // The whole fixture is expected, in its order. Only the sysex lines are rewritten, to the
        // form in which both sides can be compared.
        for (const std::string& line : lines(readText(fixture("every_record.csv")))) {
            expected.push_back(asMidoSysex(line));
        }
        const auto events = midoEvents({work / "a.mid"});
        // Ends the test before begin() is used on an empty map, as after a failed start of the
        // script.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events.begin()->second, expected);
    }
}

// The MIDI files of the Debian packages openttd-openmsx and mma.
std::vector<fs::path> debianMidiFiles() {
    // A set, because a file may be offered twice and because its sorted order makes the list, and
    // the choice of every fourth file, the same on each run.
    std::set<fs::path> found;
    auto take = [&](const fs::path& p) {
        std::string ext = p.extension().string();
        // Lower case lets ".MID" count as ".mid". The lambda takes unsigned char because tolower
        // is undefined for negative values other than EOF.
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // With an error code, a path that is gone or unreadable counts as no regular file instead
        // of throwing.
        std::error_code ec;
        if ((ext == ".mid" || ext == ".kar") && fs::is_regular_file(p, ec)) {
            // Absolute, so that a program started in another folder finds it (on Windows
            // "/usr" means the root of the current drive).
            found.insert(fs::absolute(p));
        }
    };
#ifndef _WIN32
    TempFolder work;
    // The status is not looked at: where dpkg is absent the output is empty, nothing is taken, and
    // the folder walk below gets its turn.
    const RunResult listed = run("/usr/bin/dpkg", {"-L", "openttd-openmsx", "mma"}, work.path());
    for (const std::string& line : lines(listed.out)) {
        take(line);
    }
#endif
    if (found.empty()) {
        for (const char* folder :
             {"/usr/share/games/openttd/baseset/openmsx", "/usr/share/doc/mma", "/usr/share/mma"}) {
            std::error_code ec;
            // A missing folder sets ec and the loop does not start. An error on the way ends the
            // walk of that folder, keeping what was found so far.
            for (auto it = fs::recursive_directory_iterator(folder, ec);
                 !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
                take(it->path());
            }
        }
    }
    return {found.begin(), found.end()};
}

class RealFiles : public testing::Test {
protected:
    void SetUp() override {
        files_ = debianMidiFiles();
        // A fatal failure in SetUp keeps the test body from running. The lower limit makes a
        // missing or partial installation fail loudly, where a loop over no files would pass.
        ASSERT_GE(files_.size(), 100u)
            << "the MIDI files of the Debian packages openttd-openmsx and mma are missing; "
               "install them with scripts/install-deps.sh";
    }
    std::vector<fs::path> files_;
};

// The files whose round trip runs the programs. A Windows build takes every fourth file: its
// tests run under Wine, where each program start costs a good part of a second.
std::vector<fs::path> roundTripFiles(const std::vector<fs::path>& all) {
#ifdef _WIN32
    std::vector<fs::path> some;
    // Takes the indexes 0, 4, 8 and so on, so 100 files give 25.
    for (std::size_t i = 0; i < all.size(); i += 4) {
        some.push_back(all[i]);
    }
    return some;
#else
    return all;
#endif
}

TEST_F(RealFiles, EveryFileRoundTripsThroughBothPrograms) {
    TempFolder work;
    // The same four names are used again for each file and overwritten. A failed ASSERT ends the
    // whole test, so files after the first broken one are not tried.
    for (const fs::path& file : roundTripFiles(files_)) {
        SCOPED_TRACE(file.string());
        const RunResult first = run(midicsv(), {file.string(), "a.csv"}, work.path());
        ASSERT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(first.err, "");
        const RunResult second = run(csvmidi(), {"a.csv", "b.mid"}, work.path());
        ASSERT_EQ(second.status, 0) << second.err;
        EXPECT_EQ(second.err, "");
        ASSERT_EQ(run(midicsv(), {"b.mid", "b.csv"}, work.path()).status, 0);
        EXPECT_EQ(readText(work / "b.csv"), readText(work / "a.csv"));
        ASSERT_EQ(run(csvmidi(), {"b.csv", "c.mid"}, work.path()).status, 0);
        // Bytes are compared from our first writing on, not with the source file: that may encode
        // the same events otherwise, for example with a longer delta time than needed.
        EXPECT_EQ(readBytes(work / "c.mid"), readBytes(work / "b.mid"));
    }
}

TEST_F(RealFiles, MidoReadsTheSameEventsInEachFileAndInOurCopy) {
    using namespace tonalis::conv;
    if (python().empty()) {
        GTEST_SKIP() << "no Python with mido can be started from this build's programs";
    }
    TempFolder work;
    std::vector<fs::path> all;
    // The conversions run inside the test process, so this test takes all files on Windows as
    // well.
    for (std::size_t i = 0; i < files_.size(); ++i) {
        const SmfReadResult r = readSmf(readBytes(files_[i]));
        ASSERT_FALSE(r.error.has_value()) << files_[i];
        const CsvReadResult back = readCsv(writeCsv(r.smf));
        ASSERT_EQ(back.errors, 0u);
        // Named by index, so files of the same name from different folders do not overwrite each
        // other.
        const fs::path copy = work / (std::to_string(i) + ".mid");
        writeBytes(copy, writeSmf(back.smf));
        // Original and copy go in as a pair: file i stands at 2 * i and its copy at 2 * i + 1, so
        // file 3 has its copy at 7.
        all.push_back(files_[i]);
        all.push_back(copy);
    }
    // One start of Python reads all files together, which is why the copies are written first.
    const auto events = midoEvents(all);
    for (std::size_t i = 0; i < files_.size(); ++i) {
        SCOPED_TRACE(files_[i].string());
        // The key is the very string passed to the script. If the script printed no section for
        // it, at() throws and the test fails.
        const auto& original = events.at(files_[i].string());
        ASSERT_FALSE(original.empty());
        // A failure to read is looked for in the last line. Without this check, an original and a
        // copy that both fail in the same way would compare as equal.
        EXPECT_NE(original.back().rfind("mido failed", 0), 0u) << original.back();
        EXPECT_EQ(events.at(all[2 * i + 1].string()), original);
    }
}

} // namespace
