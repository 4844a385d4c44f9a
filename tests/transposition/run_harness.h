#pragma once
// A transposition run wired to a temporary application folder: converters, a transposer
// folder, a setup file, recorded boxes and a recording window. The process works inside the
// application folder while the harness lives, as the program does.

#include "test_folder.h"
#include "transposition_run.h"

namespace tonalis::test {

class RecordingWindow : public RunWindow {
public:
    std::vector<std::string> edit2Changes;
    int styleResets = 0;
    int idles = 0;
    void Edit2Changed(const std::string& text) override { edit2Changes.push_back(text); }
    void resetLogStyle() override { ++styleResets; }
    void idle() override { ++idles; }
    // From this many idle() calls on, the window asks the run to stop; never when negative.
    int stopAfterIdles = -1;
    bool stopRequested() override { return stopAfterIdles >= 0 && idles >= stopAfterIdles; }
};

inline const std::string kSetupText = "<MIDIFILE>\r\nmap.txt\r\n<MIDIFILE\\>\r\n<LASTM>old.txt\r\n";

enum class Converters { StandIn, Real, None };

struct RunHarness {
    TempFolder root;
    fs::path app = root.path() / "app";
    PageOne page;
    Memos memos;
    RunLog log{memos.MemoLog};
    ScriptedDialogs dialogs;
    RecordingWindow window;
    TranspositionRun run{app.string(), page, memos, log, dialogs, window};
    fs::path previousFolder = fs::current_path();

    explicit RunHarness(Converters converters = Converters::StandIn) {
        fs::create_directories(app / "transposer");
        if (converters != Converters::None) {
            const fs::path bin = TONALIS_BIN_DIR;
            const bool real = converters == Converters::Real;
            installProgram(bin /
                               (real ? "Midicsv.exe" : "transposition_stand_in" TONALIS_EXE_SUFFIX),
                           app, "Midicsv.exe");
            installProgram(bin /
                               (real ? "Csvmidi.exe" : "transposition_stand_in" TONALIS_EXE_SUFFIX),
                           app, "Csvmidi.exe");
        }
        writeText(app / "setup.txt", kSetupText);
        page.ComboBox1 = "map.txt";
        fs::current_path(app);
    }
    ~RunHarness() {
        std::error_code ec;
        fs::current_path(previousFolder, ec);
    }

    void writeMap(const std::vector<std::string>& core, const std::string& name = "map.txt") {
        writeText(app / "transposer" / name, transposerText(core));
    }
    // The converter calls the stand-in recorded, one per line.
    std::string calls() const { return readText(app / "calls.txt"); }
    const std::vector<std::string>& logLines() const { return memos.MemoLog.lines(); }
    std::string setupText() const { return readText(app / "setup.txt"); }
};

} // namespace tonalis::test
