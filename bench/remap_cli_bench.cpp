// tonalis-cli remap on the 1,000-file set of the folder benchmark (copies of the MIDI files
// that the Debian packages openttd-openmsx and mma ship, the same map), side by side in one
// run with the window's folder run, the Python/mido script and a floor of copying every file
// (reading and writing the same bytes). Prints files per second and MB per second for each,
// and the peak memory of tonalis-cli against the largest file, on the set and on one large
// generated file.
//
// usage: remap_cli_bench [files [rounds [other-tonalis-cli]]]   (1000 files, 3 rounds when not
// given). With another build of tonalis-cli, that one runs too, in alternation with this
// build's, and its figures are printed beside them.
// The slow ones (the window's run, the mido script) run once; the others take the best of the
// rounds.

#include "bench_support.h"
#include "output.h"
#include "process.h"
#include "smf_writer.h"
#include "transposition_run.h"

#include <algorithm>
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

// Reads every file and writes its bytes to a new file; `jobs` threads.
double copyFloor(const std::vector<fs::path>& files, const fs::path& out, unsigned jobs) {
    fs::remove_all(out);
    fs::create_directories(out);
    const auto start = Clock::now();
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        std::vector<char> buffer;
        for (std::size_t i; (i = next.fetch_add(1)) < files.size();) {
            std::ifstream in(files[i], std::ios::binary);
            buffer.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            std::ofstream o(out / files[i].filename(), std::ios::binary);
            o.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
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

struct QuietWindow : RunWindow {
    void Edit2Changed(const std::string&) override {}
    void resetLogStyle() override {}
    void idle() override {}
};

// One large format-1 file of about `megabytes` MB: notes on 16 channels.
void writeLargeFile(const fs::path& path, std::size_t megabytes) {
    conv::Output out;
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
    std::ofstream(path, std::ios::binary) << out.memory();
}

void line(const char* name, double seconds, int files, double megabytes, const char* note) {
    std::printf("%-24s %8.3f s  %9.1f files/s  %8.2f MB/s  %s\n", name, seconds, files / seconds,
                megabytes / seconds, note);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--peak")
        return peakMain(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const std::string other = argc > 3 ? argv[3] : "";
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

    // The fast ones, in alternation, best of the rounds.
    double one = 1e9, all = 1e9, floorOne = 1e9, floorAll = 1e9;
    double otherOne = 1e9, otherAll = 1e9;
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
        floorOne = std::min(floorOne, copyFloor(sources, outCopy, 1));
        one = std::min(one, runCli("1", statusOne));
        floorAll = std::min(floorAll, copyFloor(sources, outCopy, cores));
        all = std::min(all, runCli(allJobs.c_str(), statusAll));
        if (!other.empty()) {
            otherOne = std::min(otherOne, runProgram(other, "1", otherStatusOne));
            otherAll = std::min(otherAll, runProgram(other, allJobs.c_str(), otherStatusAll));
        }
    }
    const long written =
        std::distance(fs::recursive_directory_iterator(out), fs::recursive_directory_iterator());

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
    const double window = secondsSince(start);
    fs::current_path(home);
    const long windowWritten = std::distance(fs::directory_iterator(out), fs::directory_iterator());

    // The mido script, once.
    start = Clock::now();
    const int py = executeAndWait("/usr/bin/python3",
                                  {std::string(TONALIS_SOURCE_DIR) + "/bench/mido_transpose.py",
                                   src.string(), outPy.string(), pyMap, "_converted_to_XXX"});
    const double script = secondsSince(start);

    char note[512];
    std::printf("\n");
    std::snprintf(note, sizeof note, "(best of %d; exit status %d; %ld files written)", rounds,
                  statusOne, written);
    line("tonalis-cli --jobs 1", one, files, mb, note);
    std::snprintf(note, sizeof note, "(best of %d; exit status %d)", rounds, statusAll);
    line(("tonalis-cli --jobs " + allJobs).c_str(), all, files, mb, note);
    if (!other.empty()) {
        std::snprintf(note, sizeof note, "(best of %d; exit status %d; %s)", rounds, otherStatusOne,
                      other.c_str());
        line("other tonalis-cli --jobs 1", otherOne, files, mb, note);
        std::snprintf(note, sizeof note, "(best of %d; exit status %d)", rounds, otherStatusAll);
        line(("other tonalis-cli --jobs " + allJobs).c_str(), otherAll, files, mb, note);
    }
    std::snprintf(note, sizeof note, "(once; %ld files written)", windowWritten);
    line("window's run", window, files, mb, note);
    std::snprintf(note, sizeof note, "(once; exit status %d)", py);
    line("mido script", script, files, mb, note);
    std::snprintf(note, sizeof note, "(best of %d; read and write every file)", rounds);
    line("copy floor, 1 thread", floorOne, files, mb, note);
    line(("copy floor, " + allJobs + " threads").c_str(), floorAll, files, mb, note);

    std::printf("\n--jobs 1 vs the window's run:   %6.1f x faster (aim: at least 20)\n",
                window / one);
    std::printf("--jobs 1 vs the mido script:    %6.1f x faster (aim: at least 100)\n",
                script / one);
    std::printf("all cores vs the copy floor:    %6.2f x its time, %.2f x the %u-thread copy's "
                "(aim: within 3)\n",
                all / floorOne, all / floorAll, cores);

    // Peak memory: the program alone (its start), on the set, and on one large file.
    const long startKiB = peakKiBOf(self, {cli, "check", "--map", map.string()});
    fs::remove_all(out);
    const long setOne = peakKiBOf(self, {cli, "remap", "--map", map.string(), "--jobs", "1",
                                         "--out", out.string(), src.string()});
    fs::remove_all(out);
    const long setAll =
        peakKiBOf(self, {cli, "remap", "--map", map.string(), "--out", out.string(), src.string()});
    const fs::path large = root / "large" / "large.mid";
    fs::create_directories(large.parent_path());
    writeLargeFile(large, 24);
    const double largeKiB = static_cast<double>(fs::file_size(large)) / 1024;
    const long largeOne =
        peakKiBOf(self, {cli, "remap", "--map", map.string(), "--suffix", "_x", large.string()});
    std::printf("\npeak memory (maximum resident set): the program's start %ld KiB\n", startKiB);
    std::printf("  the set, --jobs 1:   %6ld KiB, %ld KiB above the start = %.2f x the largest "
                "file (aim: under 4)\n",
                setOne, setOne - startKiB,
                static_cast<double>(setOne - startKiB) / (static_cast<double>(largest) / 1024));
    std::printf("  the set, all cores:  %6ld KiB, %ld KiB above the start\n", setAll,
                setAll - startKiB);
    std::printf("  one %.1f MB file:    %6ld KiB, %ld KiB above the start = %.2f x the file "
                "(aim: under 4)\n",
                largeKiB * 1024 / 1e6, largeOne, largeOne - startKiB,
                static_cast<double>(largeOne - startKiB) / largeKiB);
    fs::remove_all(root);
    return 0;
}
