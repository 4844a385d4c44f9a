// tonalis-cli remap writes, for the same map and file, the same bytes as the window's run
// through Midicsv.exe, the CSV remapping and Csvmidi.exe (the real converters): over every
// sample groove and every MIDI file of two Debian packages, for several maps.

#include "cli_support.h"
#include "run_harness.h"

#include <cstdio>

namespace {

namespace fs = std::filesystem;
using namespace clitest;

struct MapCase {
    std::string name;
    std::string text; // the transposer file
};

void PrintTo(const MapCase& c, std::ostream* os) {
    *os << c.name;
}

std::string dataMap(const std::string& name) {
    return readText(fs::path(TONALIS_SOURCE_DIR) / "data" / "transposer" / name);
}

// Notes 20 to 107 up a whole tone; 42 written "042" (same value, another text).
std::string shiftMap() {
    std::vector<std::string> core;
    for (int n = 20; n <= 107; ++n)
        core.push_back(n == 42 ? " 42   042" : mapLine(n, n + 2));
    return transposerText(core);
}

std::vector<MapCase> mapCases() {
    return {{"GM_to_AltKit", dataMap("GM_to_AltKit.txt")},
            {"AltKit_to_GM", dataMap("AltKit_to_GM.txt")},
            {"GM_Hats_to_Ride", dataMap("GM_Hats_to_Ride.txt")},
            {"Swap_Kick_Snare", dataMap("Swap_Kick_Snare.txt")},
            {"GM_Identity_Template", dataMap("GM_Identity_Template.txt")},
            {"Shift", shiftMap()}};
}

// The window's run over a folder of MIDI files into `out`, with the real converters.
struct WindowRun : tonalis::test::RunHarness {
    WindowRun() : RunHarness(tonalis::test::Converters::Real) {}
    void runFolder(const fs::path& src, const fs::path& out, const std::string& mapText) {
        tonalis::test::writeText(app / "transposer" / "map.txt", mapText);
        fs::create_directories(out);
        page.RadioButton1 = false;
        page.CheckBox3 = false;
        page.RadioButton4 = false;
        page.Edit1 = src.string();
        page.Edit2 = out.string();
        page.Edit3 = "_x";
        run.Button1Click();
    }
};

// Runs both over `sources` (copied into one folder, each under a name of its own, or under the
// name given in `names`) and compares every new file byte for byte.
void expectSameAsWindow(const std::vector<fs::path>& sources, const std::string& mapText,
                        const std::vector<std::string>& names = {}) {
    WindowRun window;
    const fs::path root = window.root.path();
    const fs::path src = root / "src", byWindow = root / "window", byCli = root / "cli";
    fs::create_directories(src);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "%03zu_", i);
        const std::string name =
            i < names.size() ? names[i] : prefix + sources[i].filename().string();
        fs::copy_file(sources[i], src / name);
    }
    window.runFolder(src, byWindow, mapText);
    ASSERT_FALSE(window.logLines().empty());
    ASSERT_EQ(window.logLines().back(),
              "Finished with " + std::to_string(sources.size()) + " midi files.");

    const RunResult r = cli({"remap", "--map", (window.app / "transposer" / "map.txt").string(),
                             "--suffix", "_x", "--out", byCli.string(), src.string()},
                            root);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto windowFiles = filesBelow(byWindow);
    ASSERT_EQ(filesBelow(byCli), windowFiles);
    for (const std::string& f : windowFiles) {
        SCOPED_TRACE(f);
        EXPECT_EQ(readBytes(byCli / f), readBytes(byWindow / f));
    }
    const auto written = static_cast<std::size_t>(
        std::count_if(window.logLines().begin(), window.logLines().end(), [](const std::string& l) {
            return l.rfind("Done - changed midi ", 0) == 0;
        }));
    EXPECT_EQ(windowFiles.size(), written);
    EXPECT_NE(r.out.find("Files: " + std::to_string(sources.size()) + " read, " +
                         std::to_string(written) + " written, "),
              std::string::npos)
        << r.out;
}

class SameAsWindow : public testing::TestWithParam<MapCase> {};

TEST_P(SameAsWindow, EverySampleAndRealFile) {
    TempFolder samples;
    std::vector<fs::path> files = sampleMidiFiles(samples.path());
#ifdef _WIN32
    GTEST_SKIP() << "the MIDI files of Debian's packages are listed by dpkg, which a Windows "
                    "program cannot start";
#endif
    const std::vector<fs::path> real = debianMidiFiles();
    ASSERT_GE(real.size(), 100u) << "the MIDI files of the Debian packages openttd-openmsx and "
                                    "mma are missing; install them with scripts/install-deps.sh";
    files.insert(files.end(), real.begin(), real.end());
    expectSameAsWindow(files, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Maps, SameAsWindow, testing::ValuesIn(mapCases()),
                         [](const testing::TestParamInfo<MapCase>& info) {
                             return info.param.name;
                         });

// Records that the window's run chooses by their record type alone, each case on two files
// (a folder run needs two), named as given.
void expectSameAsWindowOn(const std::string& csv, const std::vector<std::string>& core,
                          const std::vector<std::string>& names = {"a.mid", "b.mid"}) {
    TempFolder t;
    midiFromCsv(t.path() / "a.mid", csv);
    midiFromCsv(t.path() / "b.mid", csv);
    expectSameAsWindow({t.path() / "a.mid", t.path() / "b.mid"}, transposerText(core), names);
}

const std::string kHead = "0, 0, Header, 1, 1, 96\n1, 0, Start_track\n";
const std::string kTail = "1, 96, End_track\n0, 0, End_of_file\n";

TEST(SameAsWindowByRecordType, KeyPressureFollowsItsNote) {
    expectSameAsWindowOn(kHead +
                             "1, 0, Note_on_c, 9, 36, 100\n"
                             "1, 10, Poly_aftertouch_c, 9, 36, 50\n"
                             "1, 10, Poly_aftertouch_c, 9, 40, 50\n"
                             "1, 20, Note_off_c, 9, 36, 0\n" +
                             kTail,
                         {"36   38"});
}

// Only key pressure would move: no note-on or note-off record changes, so no new file.
TEST(SameAsWindowByRecordType, KeyPressureAloneMakesNoNewFile) {
    expectSameAsWindowOn(kHead +
                             "1, 0, Note_on_c, 9, 40, 100\n"
                             "1, 10, Poly_aftertouch_c, 9, 36, 50\n"
                             "1, 20, Note_off_c, 9, 40, 0\n" +
                             kTail,
                         {"36   38", "40   40"});
}

// A file named just ".mid" is a MIDI file of the folder; its new file is the suffix alone.
TEST(SameAsWindowByName, AFileNamedJustDotMid) {
    expectSameAsWindowOn(kHead +
                             "1, 0, Note_on_c, 9, 36, 100\n"
                             "1, 20, Note_off_c, 9, 36, 0\n" +
                             kTail,
                         {"36   38"}, {".mid", "b.MID"});
}

TEST(SameAsWindowByRecordType, TextThatNamesARecordTypeIsText) {
    expectSameAsWindowOn(kHead +
                             "1, 0, Text_t, \"Note_on_c, 1, 36, 100\"\n"
                             "1, 0, Marker_t, \"delete_me\"\n"
                             "1, 0, Note_on_c, 9, 36, 100\n"
                             "1, 20, Note_off_c, 9, 36, 0\n" +
                             kTail,
                         {"36   38"});
}

TEST(SameAsWindowByRecordType, ATargetInAnotherIntegerFormStandsForItsValue) {
    expectSameAsWindowOn(kHead +
                             "1, 0, Note_on_c, 9, 36, 100\n"
                             "1, 20, Note_off_c, 9, 36, 0\n"
                             "1, 30, Note_on_c, 9, 42, 90\n"
                             "1, 40, Note_on_c, 9, 42, 0\n"
                             "1, 50, Note_on_c, 9, 40, 90\n"
                             "1, 60, Note_off_c, 9, 40, 0\n" +
                             kTail,
                         {"36   $26", "42   x2C", "40   +40"});
}

} // namespace
