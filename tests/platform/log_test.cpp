/*
 * Checks that a RunLog puts its lines into the given LineBuffer and hands the same lines to a
 * listener, drops details while verbose is off, and empties the buffer and calls a second listener
 * on clear().
 */
#include "log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tonalis;

TEST(RunLog, DetailOnlyWhileVerboseAndListenersHearEverything) {
    LineBuffer lines;
    std::vector<std::string> heard;
    int clears = 0;
    RunLog log(
        lines, false, [&](const std::string& l) { heard.push_back(l); }, [&] { ++clears; });
    log.add("always");
    log.detail("quiet");
    log.setVerbose(true);
    log.detail("loud");
    EXPECT_EQ(lines.lines(), (std::vector<std::string>{"always", "loud"}));
    EXPECT_EQ(heard, lines.lines());
    log.clear();
    EXPECT_EQ(lines.count(), 0u);
    EXPECT_EQ(clears, 1);
}
