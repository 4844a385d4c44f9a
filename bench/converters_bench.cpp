// Measures the converter programs and prints the figures:
//  - throughput of Midicsv.exe and Csvmidi.exe in MB of MIDI per second on a large generated
//    file (at least 20 MB and two million events), and of the library alone, without the
//    process and the files;
//  - on dense drum files (many short notes under running status, about ten bytes of CSV
//    per byte of MIDI) of 20 and 100 MB: each converter beside `cp` copying the CSV text,
//    in alternating order, and its peak memory;
//  - the wall time and page faults of converting a small (10 KB) file, process start
//    included, beside a static program that does nothing, started the same way;
//  - peak memory (maximum resident set) against the sizes of input and output.
// Each figure is printed beside its aim.
//
// Usage: converters_bench [MB [DRUM_MB...]]   (the size of the large file, 24 MB unless
// given, and of the dense drum files, 20 and 100 MB unless given)
// With TONALIS_BENCH_KEEP set in the environment, the generated files are kept.
// The programs are taken from the folder of this program.

#include "csv_reader.h"
#include "csv_writer.h"
#include "output.h"
#include "smf_reader.h"
#include "smf_writer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using namespace tonalis::conv;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Generated {
    std::vector<std::uint8_t> bytes;
    std::size_t events = 0;
};

// A format-1 file of 16 tracks, one channel each, until it holds `minBytes` and `minEvents`:
// 95 % channel events (notes, controllers, pitch bends, program changes, aftertouch) and 5 %
// lyrics, markers and sysex of 20 to 300 bytes, about ten bytes an event on average.
Generated generate(std::size_t minBytes, std::size_t minEvents, unsigned seed) {
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    Smf smf;
    smf.format = 1;
    smf.division = 480;
    const int trackCount = 16;
    smf.tracks.resize(trackCount);
    std::vector<std::uint64_t> times(trackCount, 0);
    std::size_t bytes = 14 + 8 * trackCount;
    std::size_t events = 0;
    while (bytes < minBytes || events < minEvents) {
        const int t = pick(trackCount);
        const auto channel = static_cast<std::uint8_t>(t);
        Event e;
        times[t] += static_cast<std::uint64_t>(pick(10) < 7 ? pick(60) : pick(1000));
        e.time = times[t];
        const int kind = pick(100);
        if (kind < 95) {
            static constexpr std::uint8_t kStatus[] = {0x90, 0x90, 0x90, 0x90, 0x80, 0x80, 0x80,
                                                       0x80, 0xB0, 0xB0, 0xE0, 0xC0, 0xD0};
            e.status = static_cast<std::uint8_t>(kStatus[pick(sizeof kStatus)] | channel);
            e.data1 = static_cast<std::uint8_t>(pick(128));
            e.data2 = channelDataBytes(e.status) == 2 ? static_cast<std::uint8_t>(pick(128)) : 0;
            bytes += 2 + static_cast<std::size_t>(channelDataBytes(e.status));
        } else {
            const int n = 20 + pick(280);
            const int which = pick(3);
            e.kind = which == 2 ? EventKind::Sysex : EventKind::Meta;
            e.status = which == 0 ? 0x05 : 0x06; // lyric, marker
            e.dataOffset = smf.payload.size();
            e.dataLength = static_cast<std::uint32_t>(n);
            for (int i = 0; i < n; ++i) {
                const int c = which == 2 ? (i + 1 == n ? 0xF7 : pick(128)) : ' ' + pick(95);
                smf.payload.push_back(static_cast<std::uint8_t>(c));
            }
            bytes += 5 + static_cast<std::size_t>(n);
        }
        smf.tracks[t].events.push_back(e);
        ++events;
    }
    for (int t = 0; t < trackCount; ++t) {
        Event end;
        end.time = times[t];
        end.kind = EventKind::EndTrack;
        smf.tracks[t].events.push_back(end);
    }
    return {writeSmf(smf), events};
}

// A format-1 file of dense drum notes until it holds `minBytes`: four tracks of channel-9
// notes, each struck and released (a note-on of velocity 0) a few ticks apart, all under
// one running status, so that most events take three bytes.
std::vector<std::uint8_t> denseDrums(std::size_t minBytes, unsigned seed) {
    std::mt19937 random(seed);
    const int trackCount = 4;
    const std::size_t perTrack = minBytes / trackCount + 1;
    std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd', 0,          0,    0,
                                     6,   0,   1,   0,   trackCount, 0x01, 0xE0};
    static constexpr std::uint8_t kDrums[] = {36, 38, 42, 44, 46, 49, 51, 45, 48, 50};
    for (int t = 0; t < trackCount; ++t) {
        const std::size_t at = out.size();
        out.insert(out.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});
        out.insert(out.end(), {0x00, 0x99});
        bool first = true;
        while (out.size() - at < perTrack) {
            const std::uint8_t note = kDrums[random() % sizeof kDrums];
            if (!first) {
                out.push_back(static_cast<std::uint8_t>(random() % 60));
            }
            first = false;
            out.insert(out.end(), {note, static_cast<std::uint8_t>(1 + random() % 127)});
            out.insert(out.end(), {static_cast<std::uint8_t>(1 + random() % 20), note, 0});
        }
        out.insert(out.end(), {0x00, 0xFF, 0x2F, 0x00});
        const auto length = static_cast<std::uint32_t>(out.size() - at - 8);
        for (int i = 0; i < 4; ++i) {
            out[at + 4 + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(length >> (24 - 8 * i));
        }
    }
    return out;
}

void save(const fs::path& p, const std::vector<std::uint8_t>& b) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::vector<std::uint8_t> load(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct Run {
    double seconds = 0;
    long peakKiB = 0;
    long faults = 0; // minor and major page faults
    int status = -1;
};

Run spawnAndWait(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    Run r;
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return r;
    }
    int ws = 0;
    rusage usage{};
    wait4(pid, &ws, 0, &usage);
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.peakKiB = usage.ru_maxrss;
    r.faults = usage.ru_minflt + usage.ru_majflt;
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    return r;
}

// `converters_bench --run RESULT PROGRAM ARGS...`: runs the program and writes its figures
// to RESULT. A program started by this large process would count its resident memory as
// its own peak; started by a fresh small runner, it counts only the runner's few MB.
int runnerMain(int argc, char** argv) {
    const std::vector<std::string> args(argv + 4, argv + argc);
    const Run r = spawnAndWait(argv[3], args);
    std::FILE* f = std::fopen(argv[2], "w");
    if (!f) {
        return 1;
    }
    std::fprintf(f, "%.9f %ld %ld %d\n", r.seconds, r.peakKiB, r.faults, r.status);
    std::fclose(f);
    return 0;
}

fs::path gSelf;
fs::path gWork;

// Runs the program through the runner and returns its wall time, peak memory and status.
Run runProgram(const std::string& program, const std::vector<std::string>& args) {
    const std::string result = (gWork / "run-result").string();
    std::vector<std::string> runnerArgs = {"--run", result, program};
    runnerArgs.insert(runnerArgs.end(), args.begin(), args.end());
    if (spawnAndWait(gSelf.string(), runnerArgs).status != 0) {
        return {};
    }
    Run r;
    std::ifstream f(result);
    f >> r.seconds >> r.peakKiB >> r.faults >> r.status;
    return r;
}

// The fastest of `n` runs (and the largest peak memory seen).
Run best(int n, const std::string& program, const std::vector<std::string>& args) {
    Run b;
    for (int i = 0; i < n; ++i) {
        const Run r = runProgram(program, args);
        if (r.status != 0) {
            std::fprintf(stderr, "%s failed with status %d\n", program.c_str(), r.status);
            std::exit(1);
        }
        if (i == 0 || r.seconds < b.seconds) {
            b.seconds = r.seconds;
        }
        b.peakKiB = std::max(b.peakKiB, r.peakKiB);
        b.faults = std::max(b.faults, r.faults);
        b.status = 0;
    }
    return b;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double mb(std::size_t bytes) {
    return static_cast<double>(bytes) / 1e6;
}

template <class F> double timeBest(int n, F f) {
    double bestSeconds = 1e9;
    for (int i = 0; i < n; ++i) {
        const auto start = Clock::now();
        f();
        bestSeconds =
            std::min(bestSeconds, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return bestSeconds;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--run") {
        return runnerMain(argc, argv);
    }
    const std::size_t largeMB =
        argc > 1 && std::atoi(argv[1]) > 0 ? static_cast<std::size_t>(std::atoi(argv[1])) : 24;
    gSelf = fs::read_symlink("/proc/self/exe");
    const fs::path bin = gSelf.parent_path();
    const std::string midicsv = (bin / "Midicsv.exe").string();
    const std::string csvmidi = (bin / "Csvmidi.exe").string();
    // In the folder for temporary files (TMPDIR when set).
    std::string pattern = (fs::temp_directory_path() / "tonalis-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path work = pattern;
    gWork = work;

    // Throughput on a large file.
    const Generated large = generate(largeMB * 1000 * 1000, 2'000'000, 1);
    save(work / "large.mid", large.bytes);
    const Run toCsv =
        best(5, midicsv, {(work / "large.mid").string(), (work / "large.csv").string()});
    const auto csvSize = fs::file_size(work / "large.csv");
    const Run toMidi =
        best(5, csvmidi, {(work / "large.csv").string(), (work / "back.mid").string()});
    const auto midiSize = fs::file_size(work / "back.mid");
    std::printf("Large file: %.1f MB of MIDI, %zu events, %.1f MB of CSV\n", mb(large.bytes.size()),
                large.events, mb(csvSize));
    std::printf("  Midicsv.exe  %7.3f s  %6.1f MB of MIDI per second  (program, best of 5)\n",
                toCsv.seconds, mb(large.bytes.size()) / toCsv.seconds);
    std::printf("  Csvmidi.exe  %7.3f s  %6.1f MB of MIDI per second  (program, best of 5; "
                "aim >= 100)\n",
                toMidi.seconds, mb(midiSize) / toMidi.seconds);

    // The library alone, in memory.
    // The library alone: from memory, writing to a null device.
    const std::vector<std::uint8_t> csvBytes = load(work / "large.csv");
    const std::string_view csvText(reinterpret_cast<const char*>(csvBytes.data()), csvBytes.size());
    std::FILE* null = std::fopen("/dev/null", "wb");
    std::uint64_t sink = 0;
    const double libToCsv = timeBest(3, [&] {
        Output out(null);
        CsvWriter writer(out);
        readSmf(large.bytes, writer);
        out.flush();
        sink += out.size();
    });
    const double libToMidi = timeBest(3, [&] {
        Output out(null);
        SmfWriter writer(out);
        readCsv(csvText, {}, writer);
        out.flush();
        sink += out.size();
    });
    std::fclose(null);
    std::printf("  MIDI -> CSV  %7.3f s  %6.1f MB of MIDI per second  (library alone)\n", libToCsv,
                mb(large.bytes.size()) / libToCsv);
    std::printf("  CSV -> MIDI  %7.3f s  %6.1f MB of MIDI per second  (library alone)\n", libToMidi,
                mb(midiSize) / libToMidi);

    // Dense drums: each converter beside copying its CSV text, in alternating order.
    std::vector<std::size_t> drumSizes;
    for (int i = 2; i < argc; ++i) {
        drumSizes.push_back(static_cast<std::size_t>(std::atoi(argv[i])));
    }
    if (drumSizes.empty()) {
        drumSizes = {20, 100};
    }
    for (const std::size_t size : drumSizes) {
        const fs::path mid = work / "drums.mid";
        const fs::path csv = work / "drums.csv";
        const fs::path copy = work / "copy.csv";
        const fs::path back = work / "drums-back.mid";
        save(mid, denseDrums(size * 1000 * 1000, 4));
        const double midiMB = mb(fs::file_size(mid));
        std::vector<double> tCp, tM, tC;
        long peakM = 0;
        long peakC = 0;
        const int rounds = size >= 50 ? 3 : 5;
        for (int i = 0; i < rounds; ++i) {
            // Each program writes a new file: removing the old one is not timed.
            std::error_code ec;
            fs::remove(csv, ec);
            const Run m = best(1, midicsv, {mid.string(), csv.string()});
            fs::remove(copy, ec);
            const Run c = best(1, "/bin/cp", {csv.string(), copy.string()});
            fs::remove(back, ec);
            const Run cm = best(1, csvmidi, {csv.string(), back.string()});
            tM.push_back(m.seconds);
            tCp.push_back(c.seconds);
            tC.push_back(cm.seconds);
            peakM = std::max(peakM, m.peakKiB);
            peakC = std::max(peakC, cm.peakKiB);
        }
        if (load(back) != load(mid)) {
            std::fprintf(stderr, "dense drums: Csvmidi.exe did not give back the MIDI file\n");
            return 1;
        }
        const double csvMB = mb(fs::file_size(csv));
        const double cp = median(tCp);
        const double m = median(tM);
        const double c = median(tC);
        const double larger = std::max(midiMB, csvMB);
        std::printf("Dense drums: %.1f MB of MIDI, %.1f MB of CSV (%.1f bytes of CSV a byte), "
                    "median of %d rounds\n",
                    midiMB, csvMB, csvMB / midiMB, rounds);
        std::printf("  cp of the CSV %7.3f s  %6.0f MB of CSV per second\n", cp, csvMB / cp);
        std::printf(
            "  Midicsv.exe   %7.3f s  %6.1f MB of MIDI/s (aim >= 100)  %4.2fx the copy (aim < 2)  "
            "peak %.2fx the larger file (aim < 2)\n",
            m, midiMB / m, m / cp, static_cast<double>(peakM) * 1024 / 1e6 / larger);
        std::printf("  Csvmidi.exe   %7.3f s  %6.1f MB of MIDI/s (aim >= 100), %6.0f MB of CSV/s  "
                    "%4.2fx the copy (aim < 3)  peak %.2fx the larger file (aim < 2), %.1f MB\n",
                    c, midiMB / c, csvMB / c, c / cp,
                    static_cast<double>(peakC) * 1024 / 1e6 / larger,
                    static_cast<double>(peakC) * 1024 / 1e6);
        if (!std::getenv("TONALIS_BENCH_KEEP")) {
            std::error_code ec;
            for (const fs::path& p : {mid, csv, copy, back}) {
                fs::remove(p, ec);
            }
        }
    }

    // A small file, process start included, beside a static program that does nothing.
    // A folder run writes new files; replacing an existing file costs the file system more
    // (ext4, for one, writes the new data out at once when it is renamed over an old file),
    // so both are measured.
    const std::string nothing = (bin / "do_nothing_static").string();
    const Generated small = generate(10 * 1000, 0, 2);
    const std::string smallMid = (work / "small.mid").string();
    const std::string smallCsv = (work / "small.csv").string();
    const std::string smallBack = (work / "small2.mid").string();
    save(smallMid, small.bytes);
    const int runs = 100;
    std::vector<double> t[5];
    std::vector<double> faults[5];
    for (int i = 0; i < runs; ++i) {
        std::error_code ec;
        fs::remove(smallCsv, ec);
        fs::remove(smallBack, ec);
        const Run r[5] = {best(1, nothing, {}), best(1, midicsv, {smallMid, smallCsv}),
                          best(1, csvmidi, {smallCsv, smallBack}),
                          best(1, midicsv, {smallMid, smallCsv}),
                          best(1, csvmidi, {smallCsv, smallBack})};
        for (int k = 0; k < 5; ++k) {
            t[k].push_back(r[k].seconds);
            faults[k].push_back(static_cast<double>(r[k].faults));
        }
    }
    std::printf("Small file: %.1f KB of MIDI, %zu events, median of %d runs, process start "
                "included\n",
                static_cast<double>(small.bytes.size()) / 1000, small.events, runs);
    const double start = median(t[0]);
    std::printf("  do_nothing_static          %6.3f ms  %4.0f page faults\n", start * 1000,
                median(faults[0]));
    const char* names[5] = {"", "Midicsv.exe, new file     ", "Csvmidi.exe, new file     ",
                            "Midicsv.exe, replacing one", "Csvmidi.exe, replacing one"};
    for (int k = 1; k < 5; ++k) {
        std::printf("  %s %6.3f ms  %4.0f page faults  %4.2fx the start%s\n", names[k],
                    median(t[k]) * 1000, median(faults[k]), median(t[k]) / start,
                    k < 3 ? " (aim < 1.3)" : "");
    }

    // Peak memory against input and output size.
    std::printf("Peak memory (maximum resident set) against the larger of input and output "
                "(aim < 2x):\n");
    for (std::size_t size : {std::size_t{1}, std::size_t{5}, largeMB}) {
        const Generated g = size == largeMB ? Generated{} : generate(size * 1000 * 1000, 0, 3);
        const fs::path mid = size == largeMB ? work / "large.mid" : work / "m.mid";
        if (size != largeMB) {
            save(mid, g.bytes);
        }
        const Run m = best(1, midicsv, {mid.string(), (work / "m.csv").string()});
        const Run cm = best(1, csvmidi, {(work / "m.csv").string(), (work / "m2.mid").string()});
        const double in = mb(fs::file_size(mid));
        const double out = mb(fs::file_size(work / "m.csv"));
        const double peakM = static_cast<double>(m.peakKiB) * 1024 / 1e6;
        const double peakC = static_cast<double>(cm.peakKiB) * 1024 / 1e6;
        std::printf("  %5.1f MB MIDI, %6.1f MB CSV:  Midicsv.exe %6.1f MB (%.2fx)  "
                    "Csvmidi.exe %6.1f MB (%.2fx)\n",
                    in, out, peakM, peakM / std::max(in, out), peakC, peakC / std::max(in, out));
    }

    if (std::getenv("TONALIS_BENCH_KEEP")) {
        std::printf("Files kept in %s\n", work.c_str());
    } else {
        std::error_code ec;
        fs::remove_all(work, ec);
    }
    return sink == 0 ? 1 : 0;
}
