/*
 * Prepares the temporary folder tree a benchmark works on: the two programs, a number map in two
 * notations, and as many source files as asked for, copied from installed MIDI files. A FolderSet
 * returned early, when no MIDI file is found or the folder cannot be made, has its root
 * unassigned. Nothing here deletes the tree.
 */
#include "bench_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace tonalis::bench {

namespace fs = std::filesystem;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

namespace {

// The MIDI files the Debian packages openttd-openmsx and mma install, as dpkg lists them.
std::vector<fs::path> packagedMidiFiles() {
    std::vector<fs::path> found;
    // The deleter closes the pipe on each way out; it is not run for a null stream.
    std::unique_ptr<FILE, int (*)(FILE*)> list(popen("dpkg -L openttd-openmsx mma", "r"), pclose);
    if (!list)
        return found;
    char line[4096];
    while (std::fgets(line, sizeof line, list.get())) {
        std::string path(line);
        while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
            path.pop_back();
        // The list names folders as well, and a listed file may have been removed since, so the
        // path is checked on disk.
        if (path.size() > 4 && (path.ends_with(".mid") || path.ends_with(".MID")) &&
            fs::is_regular_file(path))
            found.emplace_back(path);
    }
    return found;
}

} // namespace

FolderSet makeFolderSet(int files, const fs::path& binDir) {
    FolderSet set;
    const std::vector<fs::path> real = packagedMidiFiles();
    if (real.empty()) {
        std::fprintf(stderr, "no MIDI files found: install openttd-openmsx and mma\n");
        return set;
    }
    set.originals = real.size();
    // mkdtemp overwrites the six X in place, hence a writable string that then holds the real
    // path.
    std::string pattern = (fs::temp_directory_path() / "tonalis-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return set;
    set.root = pattern;
    set.app = set.root / "app";
    set.src = set.root / "src";
    set.out = set.root / "out";
    set.outPy = set.root / "out-mido";
    set.map = set.app / "transposer" / "bench.txt";
    for (const auto& f : {set.app / "transposer", set.src, set.out, set.outPy})
        fs::create_directories(f);
    for (const char* program : {"Midicsv.exe", "Csvmidi.exe"})
        fs::copy_file(binDir / program, set.app / program);

    std::string core;
    // Makes 88 pairs, from 20 to 22 up to 107 to 109; `core` gets them as lines, pyMap as
    // "20:22,21:23,...".
    for (int n = 20; n <= 107; ++n) {
        char line[16];
        std::snprintf(line, sizeof line, "%3d  %3d\r\n", n, n + 2);
        core += line;
        set.pyMap +=
            (set.pyMap.empty() ? "" : ",") + std::to_string(n) + ":" + std::to_string(n + 2);
    }
    std::ofstream(set.map) << "1234567890123\r\n" << core << "END\r\n";
    std::ofstream(set.app / "setup.txt")
        << "<MIDIFILE>\r\nbench.txt\r\n<MIDIFILE\\>\r\n<LASTM>\r\n";

    for (int i = 0; i < files; ++i) {
        // Goes round the originals: with 3 of them, 5 files use 0, 1, 2, 0, 1. The number put
        // before the name keeps repeated copies apart.
        const fs::path& from = real[static_cast<std::size_t>(i) % real.size()];
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%04d_", i);
        set.sources.push_back(set.src / (prefix + from.filename().string()));
        fs::copy_file(from, set.sources.back());
        const std::uintmax_t size = fs::file_size(from);
        set.bytes += size;
        set.largest = std::max(set.largest, size);
    }
    return set;
}

} // namespace tonalis::bench
