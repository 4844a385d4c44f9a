// The plan of `tonalis-cli remap` alone: which files are read and where each new file goes,
// for N empty files with MIDI names in one folder. Prints the time a file and the peak memory
// above that of an empty folder's plan, each case in a child process of its own, in
// alternation.
//
// usage: plan_bench [files [rounds]]   (10000 files, 5 rounds when not given)
//        plan_bench --plan FOLDER [OUT]  plans the files of FOLDER once, into OUT if given, in
//                                        this process (for a profiler or strace)
//
// Cases: new files beside their sources; into an empty output folder; into an output folder
// where every new file exists already, skipping them (--skip-existing).

#include "file_plan.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace tonalis::cli;
namespace fs = std::filesystem;

namespace {

struct Case {
    const char* name;
    PlanRequest request;
};

struct Figure {
    double seconds = -1;
    long peakKiB = 0;
    std::size_t planned = 0;
};

// Plans once in a child: the time through a pipe, the peak from the child's usage.
Figure measure(const PlanRequest* request) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        double told[2] = {0, 0};
        if (request) {
            const auto start = std::chrono::steady_clock::now();
            const Plan plan = planRemap(*request);
            told[0] =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            told[1] = static_cast<double>(plan.files.size());
        }
        const bool written = write(pipeEnds[1], told, sizeof told) == sizeof told;
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    Figure figure;
    double told[2] = {-1, 0};
    if (child > 0 && read(pipeEnds[0], told, sizeof told) == sizeof told) {
        figure.seconds = told[0];
        figure.planned = static_cast<std::size_t>(told[1]);
    }
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    if (child > 0 && wait4(child, &status, 0, &usage) == child)
        figure.peakKiB = usage.ru_maxrss;
    return figure;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--plan") {
        PlanRequest request;
        request.paths = {argv[2]};
        if (argc > 3)
            request.outFolder = argv[3];
        const auto start = std::chrono::steady_clock::now();
        const Plan plan = planRemap(request);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%zu files planned in %.2f ms, %zu conflicts\n", plan.files.size(),
                    seconds * 1e3, plan.conflicts.size());
        return 0;
    }
    const int files = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    if (files <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: plan_bench [files [rounds]]\n");
        return 2;
    }
    const fs::path root = fs::temp_directory_path() / ("plan_bench-" + std::to_string(getpid()));
    const fs::path src = root / "src", out = root / "out", full = root / "full";
    fs::create_directories(src);
    fs::create_directories(out);
    fs::create_directories(full);
    for (int i = 0; i < files; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%05d_Some Song Title.mid", i);
        std::ofstream(src / name).put('\0');
        std::snprintf(name, sizeof name, "%05d_Some Song Title_converted_to_XXX.mid", i);
        std::ofstream(full / name).put('\0');
    }

    std::vector<Case> cases(3);
    cases[0].name = "beside the sources";
    cases[0].request.paths = {src.string()};
    cases[1].name = "into an empty folder";
    cases[1].request.paths = {src.string()};
    cases[1].request.outFolder = out;
    cases[2].name = "all there, skipped";
    cases[2].request.paths = {src.string()};
    cases[2].request.outFolder = full;
    cases[2].request.existing = Existing::Skip;

    // The start: the plan of an empty folder, which runs the same code.
    PlanRequest none;
    none.paths = {out.string()};
    std::vector<std::vector<Figure>> figures(cases.size());
    long startKiB = 0;
    for (int round = 0; round < rounds; ++round) {
        startKiB = std::max(startKiB, measure(&none).peakKiB);
        for (std::size_t c = 0; c < cases.size(); ++c)
            figures[c].push_back(measure(&cases[c].request));
    }
    std::printf(
        "%d files in one folder, %d rounds in alternation; an empty folder's plan %ld KiB\n", files,
        rounds, startKiB);
    for (std::size_t c = 0; c < cases.size(); ++c) {
        std::sort(figures[c].begin(), figures[c].end(),
                  [](const Figure& a, const Figure& b) { return a.seconds < b.seconds; });
        const Figure& best = figures[c].front();
        const Figure& worst = figures[c].back();
        long peak = 0;
        for (const Figure& f : figures[c])
            peak = std::max(peak, f.peakKiB);
        std::printf("%-22s %7.2f us a file (best; up to %.2f)  %zu planned  peak %ld KiB, "
                    "%.0f bytes a file above the empty folder's\n",
                    cases[c].name, best.seconds * 1e6 / files, worst.seconds * 1e6 / files,
                    best.planned, peak, (peak - startKiB) * 1024.0 / files);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
