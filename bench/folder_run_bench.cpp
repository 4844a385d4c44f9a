// A folder run over 1,000 real MIDI files (copies of the files that the Debian packages
// openttd-openmsx and mma ship), beside a Python script with mido that applies the same map to
// the same files, and beside the floor of starting two trivial processes per file.
//
// The folder run and the floor are measured in alternation, a few rounds each, and the best time
// of each is printed, so that other work on the machine disturbs the comparison less.
//
// usage: folder_run_bench [files [rounds]]   (1000 files, 3 rounds when not given)

#include "process.h"
#include "transposition_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace tonalis;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The MIDI files the two packages install, as dpkg lists them.
std::vector<fs::path> packagedMidiFiles() {
    std::vector<fs::path> found;
    std::unique_ptr<FILE, int (*)(FILE*)> list(popen("dpkg -L openttd-openmsx mma", "r"), pclose);
    if (!list)
        return found;
    char line[4096];
    while (std::fgets(line, sizeof line, list.get())) {
        std::string path(line);
        while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
            path.pop_back();
        if (path.size() > 4 && (path.ends_with(".mid") || path.ends_with(".MID")) &&
            fs::is_regular_file(path))
            found.emplace_back(path);
    }
    return found;
}

struct QuietWindow : RunWindow {
    void Edit2Changed(const std::string&) override {}
    void resetLogStyle() override {}
    void idle() override {}
};

} // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const std::vector<fs::path> real = packagedMidiFiles();
    if (real.empty()) {
        std::fprintf(stderr, "no MIDI files found: install openttd-openmsx and mma\n");
        return 1;
    }

    std::string pattern = (fs::temp_directory_path() / "tonalis-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const fs::path root = pattern;
    const fs::path app = root / "app", src = root / "src", out = root / "out",
                   outPy = root / "out-mido";
    for (const auto& f : {app / "transposer", src, out, outPy})
        fs::create_directories(f);
    for (const char* program : {"Midicsv.exe", "Csvmidi.exe"})
        fs::copy_file(fs::path(TONALIS_BIN_DIR) / program, app / program);

    // The map: notes 20 to 107 move up a whole tone; the rest are removed.
    std::string core, pyMap;
    for (int n = 20; n <= 107; ++n) {
        char line[16];
        std::snprintf(line, sizeof line, "%3d  %3d\r\n", n, n + 2);
        core += line;
        pyMap += (pyMap.empty() ? "" : ",") + std::to_string(n) + ":" + std::to_string(n + 2);
    }
    std::ofstream(app / "transposer" / "bench.txt") << "1234567890123\r\n" << core << "END\r\n";
    std::ofstream(app / "setup.txt") << "<MIDIFILE>\r\nbench.txt\r\n<MIDIFILE\\>\r\n<LASTM>\r\n";
    std::uintmax_t bytes = 0;
    for (int i = 0; i < files; ++i) {
        const fs::path& from = real[static_cast<std::size_t>(i) % real.size()];
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%04d_", i);
        fs::copy_file(from, src / (prefix + from.filename().string()));
        bytes += fs::file_size(from);
    }
    std::printf("%d copies of %zu real MIDI files, %.1f MB\n", files, real.size(), bytes / 1e6);

    // The folder run, as the Start button does it, and the floor: two trivial processes per
    // file; the best of a few rounds of each.
    const fs::path home = fs::current_path();
    double ours = 1e9, floor = 1e9;
    long written = 0;
    std::string lastLine;
    for (int round = 0; round < rounds; ++round) {
        auto start = Clock::now();
        for (int i = 0; i < 2 * files; ++i)
            executeAndWait("/bin/true", {});
        floor = std::min(floor, secondsSince(start));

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
        start = Clock::now();
        run.Button1Click();
        ours = std::min(ours, secondsSince(start));
        fs::current_path(home);
        written = std::distance(fs::directory_iterator(out), fs::directory_iterator());
        lastLine = memos.MemoLog.count() ? memos.MemoLog.lines().back() : "";
    }
    std::printf("folder run:    %7.2f s  %7.1f files/s  (best of %d; %ld files written; last log "
                "line: %s)\n",
                ours, files / ours, rounds, written, lastLine.c_str());
    std::printf("process floor: %7.2f s  %7.1f files/s  (best of %d; two starts of /bin/true per "
                "file)\n",
                floor, files / floor, rounds);

    // The same map in Python with mido.
    const auto start = Clock::now();
    const int py = executeAndWait("/usr/bin/python3",
                                  {std::string(TONALIS_SOURCE_DIR) + "/bench/mido_transpose.py",
                                   src.string(), outPy.string(), pyMap, "_converted_to_XXX"});
    const double script = secondsSince(start);
    std::printf("mido script:   %7.2f s  %7.1f files/s  (exit status %d)\n", script, files / script,
                py);

    std::printf("folder run vs mido script: %.1f x faster (aim: at least 10)\n", script / ours);
    std::printf("folder run vs floor:       %.2f x the floor's time (aim: within 2)\n",
                ours / floor);
    fs::remove_all(root);
    return 0;
}
