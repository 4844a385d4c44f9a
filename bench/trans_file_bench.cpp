// Validation of a transposer file that maps every note 1..127, the largest map there is;
// the logic check looks at every ordered pair of its lines.
#include "trans_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

tonalis::LineBuffer fullMap(bool withRange) {
    tonalis::LineBuffer file;
    file.add("1234567890123456789012345678901234567890");
    for (int note = 1; note <= 127; ++note) {
        char line[64];
        std::snprintf(line, sizeof line, "%3d  %3d   %s  comment to be cut", note, 128 - note,
                      withRange && note == 127 ? "DEL" : "   ");
        file.add(line);
    }
    file.add("END");
    file.add("a comment");
    return file;
}

void ValidateFullMap(benchmark::State& state) {
    const tonalis::LineBuffer file = fullMap(state.range(0) != 0);
    tonalis::LineBuffer log;
    for (auto _ : state) {
        tonalis::LineBuffer memoData = file;
        tonalis::RunLog runLog(log, false);
        benchmark::DoNotOptimize(tonalis::ValidateMidiTrans(memoData, runLog));
    }
}
BENCHMARK(ValidateFullMap)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
