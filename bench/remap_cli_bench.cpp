// tonalis-cli remap on the 1,000-file set of the folder benchmark (copies of the MIDI files
// that the Debian packages openttd-openmsx and mma ship, the same map), side by side in one
// run with the I/O floor (reading and writing the same bytes as the command line does: open,
// fstat, read; a file without a name, written and linked to its name), the window's folder run
// and the Python/mido script. Prints files per second and MB per second for each, each figure
// of tonalis-cli beside its floor (one thread, all cores), and the peak memory of tonalis-cli
// on the set and on one large generated file (written, in a dry run, and through pipes as "-").
//
// usage: remap_cli_bench [--cli-only] [--large MB] [files [rounds [other-tonalis-cli]]]
// (1000 files, 3 rounds, a 24 MB large file when not given). --cli-only leaves out the
// window's run and the mido script; --large 0 leaves out the large file. With another build of
// tonalis-cli, that one runs too, in alternation with this build's, and its figures are
// printed beside them. The fast ones run in alternation, `rounds` times each, and are printed
// as the best and the range; the slow ones (the window's run, the mido script) run once.

#include "bench_support.h"
#include "output.h"
#include "process.h"
#include "smf_writer.h"
#include "transposition_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace tonalis;
namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::secondsSince;

struct Child {
    double seconds = 0;
    long peakKiB = 0;
    int status = -1;
};

Child spawnAndWait(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Child c;
    const auto start = Clock::now();
    // The programs' own output would mix with the figures.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return c;
    int ws = 0;
    rusage usage{};
    wait4(pid, &ws, 0, &usage);
    c.seconds = secondsSince(start);
    c.peakKiB = usage.ru_maxrss;
    c.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    return c;
}

// Peak memory of a program started from this small process would include this process's
// pages; a fresh runner (this program with --peak) starts it instead and reports.
long peakKiBOf(const std::string& self, const std::vector<std::string>& command) {
    std::string result = (fs::temp_directory_path() / "tonalis-bench-peak-XXXXXX").string();
    const int fd = mkstemp(result.data());
    if (fd < 0)
        return -1;
    close(fd);
    std::vector<std::string> args = {self, "--peak", result};
    args.insert(args.end(), command.begin(), command.end());
    spawnAndWait(args);
    long kib = -1;
    std::ifstream(result) >> kib;
    fs::remove(result);
    return kib;
}

int peakMain(int argc, char** argv) {
    const Child c = spawnAndWait(std::vector<std::string>(argv + 3, argv + argc));
    std::ofstream(argv[2]) << c.peakKiB << "\n";
    return c.status;
}

// The I/O of the command line alone: every file read whole (open, fstat, read, close) and its
// bytes written to a new file (a file without a name in the output folder, written and linked
// to its name); `jobs` threads.
double ioFloor(const std::vector<fs::path>& files, const fs::path& out, unsigned jobs) {
    fs::remove_all(out);
    fs::create_directories(out);
    const auto start = Clock::now();
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        std::vector<char> buffer;
        for (std::size_t i; (i = next.fetch_add(1)) < files.size();) {
            const int in = open(files[i].c_str(), O_RDONLY | O_CLOEXEC);
            struct stat st {};
            if (in < 0 || fstat(in, &st) != 0)
                continue;
            buffer.resize(static_cast<std::size_t>(st.st_size));
            const ssize_t got = read(in, buffer.data(), buffer.size());
            close(in);
            const int o = open(out.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            if (o < 0 || got < 0)
                continue;
            (void)!write(o, buffer.data(), static_cast<std::size_t>(got));
            char name[64];
            std::snprintf(name, sizeof name, "/proc/self/fd/%d", o);
            (void)!linkat(AT_FDCWD, name, AT_FDCWD, (out / files[i].filename()).c_str(),
                          AT_SYMLINK_FOLLOW);
            close(o);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned j = 1; j < jobs; ++j)
        threads.emplace_back(work);
    work();
    for (auto& t : threads)
        t.join();
    return secondsSince(start);
}

// The best and the worst of a figure's rounds.
struct Range {
    double best = 1e9, worst = 0;
    void add(double seconds) {
        best = std::min(best, seconds);
        worst = std::max(worst, seconds);
    }
};

struct QuietWindow : RunWindow {
    void Edit2Changed(const std::string&) override {}
    void resetLogStyle() override {}
    void idle() override {}
};

// One large format-1 file of about `megabytes` MB: notes on 16 channels. Written as it is
// made, so a large one needs little memory here.
void writeLargeFile(const fs::path& path, std::size_t megabytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file)
        return;
    conv::Output out(file.get());
    conv::SmfWriter writer(out);
    std::mt19937 random(7);
    writer.header(1, 480, 16);
    const std::size_t perTrack = megabytes * 1000 * 1000 / 16 / 4;
    for (int t = 0; t < 16; ++t) {
        writer.startTrack();
        std::uint64_t time = 0;
        for (std::size_t i = 0; i < perTrack; ++i) {
            conv::Event e;
            time += random() % 30;
            e.time = time;
            e.status = static_cast<std::uint8_t>((i % 2 ? 0x80 : 0x90) | t);
            e.data1 = static_cast<std::uint8_t>(20 + random() % 90);
            e.data2 = static_cast<std::uint8_t>(1 + random() % 126);
            writer.event(e, {});
        }
        conv::Event end;
        end.time = time;
        end.kind = conv::EventKind::EndTrack;
        writer.event(end, {});
    }
    writer.finish(16);
    out.flush();
}

void line(const char* name, double seconds, int files, double megabytes, const char* note) {
    std::printf("%-26s %8.3f s  %9.1f files/s  %8.2f MB/s  %s\n", name, seconds, files / seconds,
                megabytes / seconds, note);
}

void line(const char* name, const Range& r, int files, double megabytes) {
    char note[128];
    std::snprintf(note, sizeof note, "(best; %.0f-%.0f files/s)", files / r.worst, files / r.best);
    line(name, r.best, files, megabytes, note);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--peak")
        return peakMain(argc, argv);
    bool cliOnly = false;
    std::size_t largeMB = 24;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--cli-only")
            cliOnly = true;
        else if (a == "--large" && i + 1 < argc)
            largeMB = static_cast<std::size_t>(std::atol(argv[++i]));
        else
            args.push_back(a);
    }
    const int files = args.size() > 0 ? std::atoi(args[0].c_str()) : 1000;
    const int rounds = args.size() > 1 ? std::max(1, std::atoi(args[1].c_str())) : 3;
    const std::string other = args.size() > 2 ? args[2] : "";
    const std::string self = fs::canonical("/proc/self/exe").string();
    const std::string cli = std::string(TONALIS_BIN_DIR) + "/tonalis-cli";
    const bench::FolderSet set = bench::makeFolderSet(files, TONALIS_BIN_DIR);
    if (set.root.empty())
        return 1;
    const fs::path &root = set.root, &app = set.app, &src = set.src, &out = set.out,
                   &outPy = set.outPy, &map = set.map, outCopy = root / "out-copy";
    const std::string& pyMap = set.pyMap;
    const std::vector<fs::path>& sources = set.sources;
    const std::uintmax_t bytes = set.bytes, largest = set.largest;
    const double mb = static_cast<double>(bytes) / 1e6;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("%d copies of %zu real MIDI files, %.1f MB, largest %.1f KB; %u cores\n", files,
                set.originals, mb, static_cast<double>(largest) / 1e3, cores);

    // The fast ones, in alternation.
    Range one, all, floorOne, floorAll, otherOne, otherAll;
    int statusOne = -1, statusAll = -1, otherStatusOne = -1, otherStatusAll = -1;
    auto runProgram = [&](const std::string& program, const char* jobs, int& status) {
        fs::remove_all(out);
        const Child c = spawnAndWait({program, "remap", "--map", map.string(), "--jobs", jobs,
                                      "--out", out.string(), src.string()});
        status = c.status;
        return c.seconds;
    };
    auto runCli = [&](const char* jobs, int& status) { return runProgram(cli, jobs, status); };
    const std::string allJobs = std::to_string(cores);
    for (int round = 0; round < rounds; ++round) {
        floorOne.add(ioFloor(sources, outCopy, 1));
        one.add(runCli("1", statusOne));
        floorAll.add(ioFloor(sources, outCopy, cores));
        all.add(runCli(allJobs.c_str(), statusAll));
        if (!other.empty()) {
            otherOne.add(runProgram(other, "1", otherStatusOne));
            otherAll.add(runProgram(other, allJobs.c_str(), otherStatusAll));
        }
    }
    const long written =
        std::distance(fs::recursive_directory_iterator(out), fs::recursive_directory_iterator());
    fs::remove_all(outCopy);

    double window = 0, script = 0;
    long windowWritten = 0;
    int py = -1;
    if (!cliOnly) {
        // The window's run, once.
        fs::remove_all(out);
        fs::create_directories(out);
        const fs::path home = fs::current_path();
        fs::current_path(app);
        PageOne page;
        page.Edit1 = src.string();
        page.Edit2 = out.string();
        page.ComboBox1 = "bench.txt";
        page.RadioButton1 = false;
        page.RadioButton4 = false;
        Memos memos;
        RunLog log(memos.MemoLog);
        ScriptedDialogs dialogs;
        QuietWindow quiet;
        TranspositionRun run(app.string(), page, memos, log, dialogs, quiet);
        auto start = Clock::now();
        run.Button1Click();
        window = secondsSince(start);
        fs::current_path(home);
        windowWritten = std::distance(fs::directory_iterator(out), fs::directory_iterator());

        // The mido script, once.
        start = Clock::now();
        py = executeAndWait("/usr/bin/python3",
                            {std::string(TONALIS_SOURCE_DIR) + "/bench/mido_transpose.py",
                             src.string(), outPy.string(), pyMap, "_converted_to_XXX"});
        script = secondsSince(start);
    }

    char note[512];
    std::printf("\n%d rounds each, in alternation\n", rounds);
    line("tonalis-cli --jobs 1", one, files, mb);
    line("I/O floor, 1 thread", floorOne, files, mb);
    line(("tonalis-cli --jobs " + allJobs).c_str(), all, files, mb);
    line(("I/O floor, " + allJobs + " threads").c_str(), floorAll, files, mb);
    std::printf("  (exit status %d and %d; %ld files written)\n", statusOne, statusAll, written);
    if (!other.empty()) {
        line("other tonalis-cli --jobs 1", otherOne, files, mb);
        line(("other tonalis-cli --jobs " + allJobs).c_str(), otherAll, files, mb);
        std::printf("  (%s; exit status %d and %d)\n", other.c_str(), otherStatusOne,
                    otherStatusAll);
    }
    if (!cliOnly) {
        std::snprintf(note, sizeof note, "(once; %ld files written)", windowWritten);
        line("window's run", window, files, mb, note);
        std::snprintf(note, sizeof note, "(once; exit status %d)", py);
        line("mido script", script, files, mb, note);
    }

    std::printf("\n--jobs 1 against its floor:        %5.2f x the 1-thread floor's time "
                "(%.2f-%.2f; aim: within 1.5)\n",
                one.best / floorOne.best, one.best / floorOne.worst, one.worst / floorOne.best);
    std::printf("--jobs %s against its floor:        %5.2f x the %u-thread floor's time "
                "(%.2f-%.2f; aim: within 1.5)\n",
                allJobs.c_str(), all.best / floorAll.best, cores, all.best / floorAll.worst,
                all.worst / floorAll.best);
    if (!other.empty())
        std::printf("other build against the floors:    %5.2f x and %.2f x\n",
                    otherOne.best / floorOne.best, otherAll.best / floorAll.best);
    if (!cliOnly) {
        std::printf("--jobs 1 vs the window's run:   %6.1f x faster (aim: at least 20)\n",
                    window / one.best);
        std::printf("--jobs 1 vs the mido script:    %6.1f x faster (aim: at least 100)\n",
                    script / one.best);
    }

    // Peak memory: the program alone (its start), on the set, and on one large file.
    const long startKiB = peakKiBOf(self, {cli, "check", "--map", map.string()});
    fs::remove_all(out);
    const long setOne = peakKiBOf(self, {cli, "remap", "--map", map.string(), "--jobs", "1",
                                         "--out", out.string(), src.string()});
    fs::remove_all(out);
    const long setAll =
        peakKiBOf(self, {cli, "remap", "--map", map.string(), "--out", out.string(), src.string()});
    fs::remove_all(out);
    const fs::path report = root / "report.json";
    const long setReport =
        peakKiBOf(self, {cli, "remap", "--map", map.string(), "--out", out.string(), "--report",
                         report.string(), src.string()});
    fs::remove_all(out);
    std::printf("\npeak memory (maximum resident set): the program's start %ld KiB\n", startKiB);
    std::printf("  the set, --jobs 1:   %7ld KiB, %ld KiB above the start = %.2f KiB a file\n",
                setOne, setOne - startKiB, static_cast<double>(setOne - startKiB) / files);
    std::printf("  the set, all cores:  %7ld KiB, %ld KiB above the start = %.2f KiB a file\n",
                setAll, setAll - startKiB, static_cast<double>(setAll - startKiB) / files);
    std::printf("  the same, --report:  %7ld KiB, %ld KiB above the start = %.2f KiB a file\n",
                setReport, setReport - startKiB, static_cast<double>(setReport - startKiB) / files);
    if (largeMB > 0) {
        const fs::path large = root / "large" / "large.mid";
        fs::create_directories(large.parent_path());
        writeLargeFile(large, largeMB);
        const double largeKiB = static_cast<double>(fs::file_size(large)) / 1024;
        auto start = Clock::now();
        const long largeOne = peakKiBOf(
            self, {cli, "remap", "--map", map.string(), "--suffix", "_x", large.string()});
        const double largeSeconds = secondsSince(start);
        fs::remove(large.parent_path() / "large_x.mid");
        start = Clock::now();
        ioFloor({large}, root / "large-copy", 1);
        const double largeFloor = secondsSince(start);
        fs::remove_all(root / "large-copy");
        std::printf("  one %.1f MB file:    %7ld KiB, %ld KiB above the start = %.2f x the file "
                    "(aim: at most 1.2); %.2f s = %.2f x its I/O floor\n",
                    largeKiB * 1024 / 1e6, largeOne, largeOne - startKiB,
                    static_cast<double>(largeOne - startKiB) / largeKiB, largeSeconds,
                    largeSeconds / largeFloor);
        // The same file in a dry run, and from standard input to standard output through
        // pipes (a shell between: its own pages and cat's are far below the file's).
        const auto quoted = [](const std::string& text) { return "'" + text + "'"; };
        const auto largeRuns = [&](const std::string& program) {
            const long dry = peakKiBOf(
                self, {program, "remap", "--map", map.string(), "--dry-run", large.string()});
            const long piped = peakKiBOf(self, {"/bin/sh", "-c",
                                                "cat " + quoted(large.string()) + " | " +
                                                    quoted(program) + " remap --map " +
                                                    quoted(map.string()) + " - | cat > /dev/null"});
            return std::pair{dry, piped};
        };
        const auto times = [&](long kib) { return static_cast<double>(kib - startKiB) / largeKiB; };
        // In alternation with the other build, when there is one.
        for (int round = 0; round < (other.empty() ? 1 : 2); ++round) {
            const auto [dry, piped] = largeRuns(cli);
            std::printf("  the same, --dry-run: %7ld KiB = %.2f x the file; \"-\" through pipes "
                        "%ld KiB = %.2f x\n",
                        dry, times(dry), piped, times(piped));
            if (!other.empty()) {
                const auto [otherDry, otherPiped] = largeRuns(other);
                std::printf("    other build:       %7ld KiB = %.2f x the file; \"-\" through "
                            "pipes %ld KiB = %.2f x\n",
                            otherDry, times(otherDry), otherPiped, times(otherPiped));
            }
        }
    }
    fs::remove_all(root);
    return 0;
}
