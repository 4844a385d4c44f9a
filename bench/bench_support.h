#pragma once
// What the folder benchmarks share: a clock, and their set of real MIDI files.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tonalis::bench {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start);

// A benchmark's files in a new temporary folder `root`:
//  - app/: the converters of `binDir`, setup.txt and the map transposer/bench.txt (notes 20 to
//    107 up a whole tone; the rest are removed);
//  - src/: `files` numbered copies of the MIDI files that the Debian packages openttd-openmsx
//    and mma install, taken in turn;
//  - out/ and out-mido/, empty.
struct FolderSet {
    std::filesystem::path root, app, src, out, outPy, map;
    std::string pyMap; // the same map for the mido script
    std::vector<std::filesystem::path> sources;
    std::size_t originals = 0; // how many different files the copies are of
    std::uintmax_t bytes = 0, largest = 0;
};

// An empty root, and a line on standard error, when the set cannot be made.
FolderSet makeFolderSet(int files, const std::filesystem::path& binDir);

} // namespace tonalis::bench
