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

struct Sample {
    LineBuffer original;
    double best = 1e9;
    int changes = 0;
    std::size_t linesLeft = 0;
};

// One timed remapping of a fresh copy of the text.
void timeOnce(Sample& sample, const LineBuffer& data) {
    LineBuffer view = sample.original;
    LineBuffer logLines, scratch;
    RunLog log(logLines);
    NoteMap map;
    DoArrays(scratch, map);
    const auto start = std::chrono::steady_clock::now();
    sample.changes = DoSwapMF(data, view, map, log);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    sample.best = std::min(sample.best, took.count());
    sample.linesLeft = view.count();
}

} // namespace

int main() {
    const LineBuffer data = transposer();
    Sample small{csvText(100000)}, large{csvText(1000000)};
    // The two sizes in alternation, the best time of each, so that other work on the machine
    // disturbs the ratio less.
    for (int round = 0; round < 7; ++round) {
        timeOnce(small, data);
        timeOnce(small, data);
        timeOnce(large, data);
    }
    for (const Sample* s : {&small, &large})
        std::printf("DoSwapMF, %7zu note lines: %8.1f ms, %5.0f ns a line  (%d notes changed, "
                    "%zu lines left)\n",
                    s->original.count() - 4, s->best * 1e3, s->best * 1e9 / s->original.count(),
                    s->changes, s->linesLeft);
    std::printf("ratio 10^6 / 10^5: %.2f (linear growth gives about 10; at most 12)\n",
                large.best / small.best);
    return 0;
}
