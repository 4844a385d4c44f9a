// A folder run over 1,000 real MIDI files (copies of the files that the Debian packages
// openttd-openmsx and mma ship), beside a Python script with mido that applies the same map to
// the same files, and beside the floor of starting a static do-nothing program twice per file
// (started as the window starts its converters).
//
// They are measured in rounds, in an order that turns from round to round, and the best time of
// each is printed, so that other work on the machine disturbs the comparison less. The folder
// run is measured twice: as the window runs it (the next file's Midicsv.exe started while a
// file is finished) and one program at a time, which shows what running side by side costs the
// converters in processor time and what the overlap gains in time. The processor time and page
// faults per file are printed for the window's own work and for each converter (those are also
// measured in a separate pass that runs each converter alone).
//
// usage: folder_run_bench [files [rounds [mido]]]   (1000 files, 2 rounds, mido 1 when not
// given; mido 0 leaves the script out, for profiling)

#include "bench_support.h"
#include "process.h"
#include "transposition_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using namespace tonalis;
namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::secondsSince;

// Processor seconds and minor page faults of this process or of its waited-for children.
struct Usage {
    double cpu = 0;
    long faults = 0;
    static Usage of(int who) {
        rusage u{};
        getrusage(who, &u);
        return {u.ru_utime.tv_sec + u.ru_stime.tv_sec +
                    (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6,
                u.ru_minflt};
    }
    Usage operator-(const Usage& o) const { return {cpu - o.cpu, faults - o.faults}; }
};

struct QuietWindow : RunWindow {
    void Edit2Changed(const std::string&) override {}
    void resetLogStyle() override {}
    void idle() override {}
};

} // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    const bool withScript = argc > 3 ? std::atoi(argv[3]) != 0 : true;
    const bench::FolderSet set = bench::makeFolderSet(files, TONALIS_BIN_DIR);
    if (set.root.empty())
        return 1;
    const fs::path &root = set.root, &app = set.app, &src = set.src, &out = set.out,
                   &outPy = set.outPy;
    const std::string& pyMap = set.pyMap;
    const double bytes = static_cast<double>(set.bytes);
    std::printf("%d copies of %zu real MIDI files, %.1f MB\n", files, set.originals, bytes / 1e6);

    const std::string floorProgram = std::string(TONALIS_BIN_DIR) + "/do_nothing_static";
    const fs::path home = fs::current_path();
    double ours = 1e9, oneByOne = 1e9, floor = 1e9, script = 1e9;
    Usage ownBest{1e9, 0}, childrenBest{1e9, 0}, oneByOneChildren{1e9, 0};
    long written = 0;
    int pyStatus = 0;
    std::string lastLine;

    // The folder run, as the Start button does it (or one program at a time).
    const auto folderRunOf = [&](bool startsAhead) {
        fs::remove_all(out);
        fs::create_directories(out);
        fs::current_path(app);
        PageOne page;
        page.Edit1 = src.string();
        page.Edit2 = out.string();
        page.Edit3 = "_converted_to_XXX";
        page.ComboBox1 = "bench.txt";
        page.RadioButton1 = false;
        page.RadioButton4 = false;
        Memos memos;
        RunLog log(memos.MemoLog);
        ScriptedDialogs dialogs;
        QuietWindow window;
        TranspositionRun run(app.string(), page, memos, log, dialogs, window);
        run.startsAhead = startsAhead;
        const Usage self = Usage::of(RUSAGE_SELF), children = Usage::of(RUSAGE_CHILDREN);
        const auto start = Clock::now();
        run.Button1Click();
        const double took = secondsSince(start);
        const Usage own = Usage::of(RUSAGE_SELF) - self;
        const Usage conv = Usage::of(RUSAGE_CHILDREN) - children;
        fs::current_path(home);
        if (!startsAhead) {
            oneByOne = std::min(oneByOne, took);
            if (conv.cpu < oneByOneChildren.cpu)
                oneByOneChildren = conv;
            return;
        }
        if (own.cpu < ownBest.cpu)
            ownBest = own;
        if (conv.cpu < childrenBest.cpu)
            childrenBest = conv;
        ours = std::min(ours, took);
        written = std::distance(fs::directory_iterator(out), fs::directory_iterator());
        lastLine = memos.MemoLog.count() ? memos.MemoLog.lines().back() : "";
    };
    // The floor: two starts per file of a static program that does nothing.
    Usage floorOwnBest{1e9, 0};
    const auto floorRun = [&] {
        const Usage self = Usage::of(RUSAGE_SELF);
        const auto start = Clock::now();
        for (int i = 0; i < 2 * files; ++i)
            executeAndWait(floorProgram, {});
        floor = std::min(floor, secondsSince(start));
        const Usage own = Usage::of(RUSAGE_SELF) - self;
        if (own.cpu < floorOwnBest.cpu)
            floorOwnBest = own;
    };
    // The same map in Python with mido.
    const auto scriptRun = [&] {
        if (!withScript)
            return;
        fs::remove_all(outPy);
        fs::create_directories(outPy);
        const auto start = Clock::now();
        pyStatus = executeAndWait("/usr/bin/python3",
                                  {std::string(TONALIS_SOURCE_DIR) + "/bench/mido_transpose.py",
                                   src.string(), outPy.string(), pyMap, "_converted_to_XXX"});
        script = std::min(script, secondsSince(start));
    };
    const auto folderRun = [&] { folderRunOf(true); };
    const auto oneByOneRun = [&] { folderRunOf(false); };
    const std::function<void()> parts[] = {floorRun, folderRun, oneByOneRun, scriptRun};
    constexpr int kParts = static_cast<int>(std::size(parts));
    for (int round = 0; round < rounds; ++round)
        for (int k = 0; k < kParts; ++k)
            parts[(round % 2 ? kParts - 1 - k : k)]();

    // Each converter alone over the same files, for its share of processor time and faults.
    const fs::path csv = root / "one.csv", mid = root / "one.mid";
    Usage midicsv, csvmidi;
    for (const auto& entry : fs::directory_iterator(src)) {
        Usage before = Usage::of(RUSAGE_CHILDREN);
        executeAndWait((app / "Midicsv.exe").string(), {entry.path().string(), csv.string()});
        Usage after = Usage::of(RUSAGE_CHILDREN);
        midicsv =
            Usage{midicsv.cpu + (after - before).cpu, midicsv.faults + (after - before).faults};
        before = after;
        executeAndWait((app / "Csvmidi.exe").string(), {csv.string(), mid.string()});
        after = Usage::of(RUSAGE_CHILDREN);
        csvmidi =
            Usage{csvmidi.cpu + (after - before).cpu, csvmidi.faults + (after - before).faults};
    }
    const Usage floorOne = [&] {
        const Usage before = Usage::of(RUSAGE_CHILDREN);
        for (int i = 0; i < files; ++i)
            executeAndWait(floorProgram, {});
        return Usage::of(RUSAGE_CHILDREN) - before;
    }();

    // How far this machine lets two programs start side by side: a folder run starts the next
    // file's Midicsv.exe while Csvmidi.exe works on the current file.
    double oneAtATime = 1e9, twoAtATime = 1e9;
    for (int round = 0; round < 2; ++round) {
        auto start = Clock::now();
        for (int i = 0; i < files; ++i)
            executeAndWait(floorProgram, {});
        oneAtATime = std::min(oneAtATime, secondsSince(start) / files);
        start = Clock::now();
        for (int i = 0; i < files / 2; ++i) {
            StartedProgram first(floorProgram, {}), second(floorProgram, {});
            first.wait();
            second.wait();
        }
        twoAtATime = std::min(twoAtATime, secondsSince(start) / (files / 2 * 2));
    }

    std::printf("folder run:    %7.2f s  %7.1f files/s  (best of %d; %ld files written; last log "
                "line: %s)\n",
                ours, files / ours, rounds, written, lastLine.c_str());
    std::printf("one at a time: %7.2f s  %7.1f files/s  (best of %d; the next file's Midicsv.exe "
                "not started ahead)\n",
                oneByOne, files / oneByOne, rounds);
    std::printf("process floor: %7.2f s  %7.1f files/s  (best of %d; two starts of a static "
                "do-nothing program per file)\n",
                floor, files / floor, rounds);
    if (withScript)
        std::printf("mido script:   %7.2f s  %7.1f files/s  (best of %d; exit status %d)\n", script,
                    files / script, rounds, pyStatus);
    else
        std::printf("mido script:   not run\n");
    std::printf("per file, processor time and minor page faults:\n");
    std::printf("  window's own work     %6.3f ms  %6.1f faults  (in the folder run)\n",
                ownBest.cpu * 1e3 / files, static_cast<double>(ownBest.faults) / files);
    std::printf("  starting two programs %6.3f ms  %6.1f faults  (the floor's own share)\n",
                floorOwnBest.cpu * 1e3 / files, static_cast<double>(floorOwnBest.faults) / files);
    std::printf("  both converters       %6.3f ms  %6.1f faults  (in the folder run)\n",
                childrenBest.cpu * 1e3 / files, static_cast<double>(childrenBest.faults) / files);
    std::printf("  both converters       %6.3f ms  %6.1f faults  (one program at a time)\n",
                oneByOneChildren.cpu * 1e3 / files,
                static_cast<double>(oneByOneChildren.faults) / files);
    std::printf("  Midicsv.exe alone     %6.3f ms  %6.1f faults\n", midicsv.cpu * 1e3 / files,
                static_cast<double>(midicsv.faults) / files);
    std::printf("  Csvmidi.exe alone     %6.3f ms  %6.1f faults\n", csvmidi.cpu * 1e3 / files,
                static_cast<double>(csvmidi.faults) / files);
    std::printf("  do-nothing start      %6.3f ms  %6.1f faults\n", floorOne.cpu * 1e3 / files,
                static_cast<double>(floorOne.faults) / files);
    std::printf("do-nothing starts: %.3f ms each one at a time, %.3f ms each two at a time "
                "(side by side they %s)\n",
                oneAtATime * 1e3, twoAtATime * 1e3,
                twoAtATime < 0.75 * oneAtATime ? "overlap" : "hardly overlap on this machine");
    if (withScript)
        std::printf("folder run vs mido script: %.1f x faster (aim: at least 12)\n", script / ours);
    std::printf("folder run vs floor:       %.2f x the floor's time (aim: within 1.5)\n",
                ours / floor);
    fs::remove_all(root);
    return 0;
}
