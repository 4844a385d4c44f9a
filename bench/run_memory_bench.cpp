// Peak memory of the window's run on one large MIDI file of dense drum notes (many short notes
// with running status, about 11 bytes of CSV per byte of MIDI), against the size of its CSV text.
// The run happens in a child process, so that its peak is its own.
//
// usage: run_memory_bench [megabytes]   (20 MB of MIDI when not given; 200 for the large case)

#include "process.h"
#include "transposition_run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tonalis;
namespace fs = std::filesystem;

namespace {

struct QuietWindow : RunWindow {
    void Edit2Changed(const std::string&) override {}
    void resetLogStyle() override {}
    void idle() override {}
};

void put32(std::ofstream& out, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
    out.write(b, 4);
}

// One track of drum notes on channel 10: each note on and its note off (note on, velocity 0)
// one tick apart, with running status, so three bytes an event.
void writeDenseDrums(const fs::path& path, std::size_t bytes) {
    const std::size_t events = bytes / 3;
    std::ofstream out(path, std::ios::binary);
    out.write("MThd\0\0\0\6\0\0\0\1\1\xE0", 14);
    out.write("MTrk", 4);
    put32(out, static_cast<std::uint32_t>(1 + 3 * events + 4));
    std::string body;
    body.reserve(1 << 20);
    body += '\x99';
    const char kit[] = {35, 36, 38, 40, 42, 44, 46, 49, 51, 57};
    for (std::size_t i = 0; i < events; ++i) {
        if (i == 0) {
            body.insert(0, 1, '\0'); // delta of the first event, before its status byte
            body += kit[0];
            body += '\x64';
            continue;
        }
        body += '\x01';
        body += kit[(i / 2) % sizeof kit];
        body += i % 2 ? '\0' : '\x64';
        if (body.size() >= (1 << 20)) {
            out.write(body.data(), static_cast<std::streamsize>(body.size()));
            body.clear();
        }
    }
    body += std::string("\0\xFF\x2F\0", 4);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
}

} // namespace

int main(int argc, char** argv) {
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 20;
    std::string pattern = (fs::temp_directory_path() / "tonalis-memory-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const fs::path root = pattern, app = root / "app", out = root / "out";
    fs::create_directories(app / "transposer");
    fs::create_directories(out);
    for (const char* program : {"Midicsv.exe", "Csvmidi.exe"})
        fs::copy_file(fs::path(TONALIS_BIN_DIR) / program, app / program);
    // The kit moves up a whole tone, 57 stays.
    std::ofstream(app / "transposer" / "drums.txt")
        << "1234567890123\r\n 35   37\r\n 36   38\r\n 38   40\r\n 40   42\r\n 42   44\r\n"
           " 44   46\r\n 46   48\r\n 49   51\r\n 51   53\r\n 57   57\r\nEND\r\n";
    std::ofstream(app / "setup.txt") << "<MIDIFILE>\r\ndrums.txt\r\n<MIDIFILE\\>\r\n<LASTM>\r\n";
    const fs::path midi = root / "drums.mid";
    writeDenseDrums(midi, static_cast<std::size_t>(megabytes * 1e6));

    // The size of the CSV text, from a conversion of its own.
    executeAndWait((app / "Midicsv.exe").string(), {midi.string(), (root / "size.csv").string()});
    const auto csvBytes = static_cast<double>(fs::file_size(root / "size.csv"));
    fs::remove(root / "size.csv");

    int report[2];
    if (pipe(report) != 0)
        return 1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        fs::current_path(app);
        PageOne page;
        page.Edit1 = midi.string();
        page.Edit2 = out.string();
        page.Edit3 = "_x";
        page.ComboBox1 = "drums.txt";
        page.RadioButton1 = true;
        Memos memos;
        RunLog log(memos.MemoLog);
        ScriptedDialogs dialogs;
        QuietWindow window;
        TranspositionRun run(app.string(), page, memos, log, dialogs, window);
        run.Button1Click();
        rusage self{};
        getrusage(RUSAGE_SELF, &self);
        const std::string last = memos.MemoLog.count() ? memos.MemoLog.lines().back() : "";
        char line[512];
        const int n = std::snprintf(line, sizeof line, "%ld %s", self.ru_maxrss, last.c_str());
        (void)!write(report[1], line, static_cast<std::size_t>(n));
        _exit(0);
    }
    close(report[1]);
    char line[512] = {};
    (void)!read(report[0], line, sizeof line - 1);
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    long ownKb = 0;
    int used = 0;
    std::sscanf(line, "%ld %n", &ownKb, &used);

    const double midiBytes = static_cast<double>(fs::file_size(midi));
    std::printf("dense drums: %.1f MB of MIDI, %.1f MB of CSV text; run took %.1f s; last log "
                "line: %s\n",
                midiBytes / 1e6, csvBytes / 1e6, seconds, line + used);
    std::printf("window's run peak:     %8.1f MB = %.2f x the CSV text (aim: under 2)\n",
                ownKb * 1024 / 1e6, ownKb * 1024 / csvBytes);
    fs::remove_all(root);
    return 0;
}
