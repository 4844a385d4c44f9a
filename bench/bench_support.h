#pragma once
// What the folder benchmarks share: a clock, and the real MIDI files they copy into their sets.

#include <chrono>
#include <filesystem>
#include <vector>

namespace tonalis::bench {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start);

// The MIDI files the Debian packages openttd-openmsx and mma install, as dpkg lists them.
std::vector<std::filesystem::path> packagedMidiFiles();

} // namespace tonalis::bench
