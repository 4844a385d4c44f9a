// Times the note remapping of CSV texts of 10^5 and 10^6 note records, a third of whose notes
// the map does not list (so a third of the records are removed), and prints the ratio of the two
// times: a remapping that grows linearly gives a ratio near 10.

#include "note_map.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

using namespace tonalis;

namespace {

LineBuffer csvText(std::size_t notes) {
    LineBuffer text;
    text.add("0, 0, Header, 1, 2, 480");
    text.add("1, 0, Start_track");
    for (std::size_t i = 0; i < notes; ++i) {
        const int note = 30 + static_cast<int>(i % 30);
        const std::string time = std::to_string(i * 10);
        text.add("1, " + time + (i % 2 ? ", Note_off_c, 9, " : ", Note_on_c, 9, ") +
                 std::to_string(note) + (i % 2 ? ", 0" : ", 100"));
    }
    text.add("1, " + std::to_string(notes * 10) + ", End_track");
    text.add("0, 0, End_of_file");
    return text;
}

// The map: notes 30-49 listed (30-39 move up by 2, 40-49 stay), 50-59 unlisted.
LineBuffer transposer() {
    LineBuffer core;
    for (int n = 30; n < 50; ++n) {
        char line[16];
        std::snprintf(line, sizeof line, "%3d  %3d", n, n < 40 ? n + 2 : n);
        core.add(line);
    }
    return core;
}

// The best of a few runs, in seconds.
double timeSwap(std::size_t notes, int& changes, std::size_t& linesLeft) {
    const LineBuffer original = csvText(notes);
    const LineBuffer data = transposer();
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        LineBuffer view = original;
        LineBuffer logLines;
        RunLog log(logLines);
        NoteMap map;
        LineBuffer scratch;
        DoArrays(scratch, map);
        const auto start = std::chrono::steady_clock::now();
        changes = DoSwapMF(data, view, map, log);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
        linesLeft = view.count();
    }
    return best;
}

} // namespace

int main() {
    int changes = 0;
    std::size_t left = 0;
    const double small = timeSwap(100000, changes, left);
    std::printf("DoSwapMF, 10^5 note lines: %8.1f ms  (%d notes changed, %zu lines left)\n",
                small * 1e3, changes, left);
    const double large = timeSwap(1000000, changes, left);
    std::printf("DoSwapMF, 10^6 note lines: %8.1f ms  (%d notes changed, %zu lines left)\n",
                large * 1e3, changes, left);
    std::printf("ratio 10^6 / 10^5: %.2f (linear growth gives about 10; at most 12)\n",
                large / small);
    return 0;
}
