#include "process.h"

#include "../support/temp_dir.h"
#include "files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace tonalis;
using testing_support::TempDir;
using Args = std::vector<std::string>;

namespace {

const std::string kHelper = std::string(TONALIS_BIN_DIR) + "/args_helper" TONALIS_EXE_SUFFIX;

Args recorded(const std::string& path) {
    Args args;
    const std::string bytes = readFile(path);
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0') {
            args.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    return args;
}

} // namespace

TEST(Process, ReturnsTheExitCode) {
    TempDir dir;
    for (const int code : {0, 3, 255}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(executeAndWait(kHelper, {dir / "rec", std::to_string(code)}), code);
    }
}

TEST(Process, MinusOneWhenItCannotStart) {
    TempDir dir;
    writeFile(dir / "not-executable", "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(executeAndWait(dir / "missing", {}), -1);
    EXPECT_EQ(executeAndWait(dir.path().string(), {}), -1);
    EXPECT_EQ(executeAndWait(dir / "not-executable", {}), -1);
    EXPECT_EQ(executeAndWait("", {}), -1);
}

TEST(Process, ArgumentsReachTheProgramIntactAndRunNothing) {
    TempDir dir;
    const std::string made = dir / "made";
    const Args args = {
        "C:\\My Music\\Song \"live\".mid",
        "$(touch " + made + "1)",
        "`touch " + made + "2`",
        "x; touch " + made + "3",
        "a && touch " + made + "4 | cat > " + made + "5",
        "",
        "*",
        "%PATH% $HOME 'single' \\\" trailing\\",
        "Grüße\tTab\nLine",
    };
    Args call = {dir / "rec", "7"};
    call.insert(call.end(), args.begin(), args.end());
    EXPECT_EQ(executeAndWait(kHelper, call), 7);
    EXPECT_EQ(recorded(dir / "rec"), args);
    for (const char* n : {"1", "2", "3", "4", "5"})
        EXPECT_FALSE(std::filesystem::exists(made + n)) << made + n;
}

TEST(Process, ProgramNameIsNoCommand) {
    TempDir dir;
    // A program name that a shell would run as two commands names a missing file here.
    EXPECT_EQ(executeAndWait(kHelper + " " + (dir / "rec") + " 0; touch " + (dir / "made"), {}),
              -1);
    EXPECT_FALSE(std::filesystem::exists(dir / "made"));
}

TEST(Process, CommandLineQuotesEveryPart) {
    EXPECT_EQ(commandLine("C:\\Tonalis\\Midicsv.exe", {"C:\\In\\Song.mid", "D:\\Out\\Song_x.csv"}),
              "\"C:\\Tonalis\\Midicsv.exe\" \"C:\\In\\Song.mid\" \"D:\\Out\\Song_x.csv\"");
    EXPECT_EQ(commandLine("/opt/t/Csvmidi.exe", {}), "\"/opt/t/Csvmidi.exe\"");
}
