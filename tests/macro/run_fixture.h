/*
 * Builds the surroundings of a macro run and restores the environment afterwards. Members are
 * initialised in the order they are declared, so app comes first, home and log use earlier
 * members, and run comes last because it takes nearly all of them. The constructor body then adds
 * and selects the default map; a test that saves calls makeOut first.
 */
#pragma once
// A macro run over a temporary working folder with a "transposer" folder, scripted dialogs
// and HOME pointing into the folder.

#include "../support/temp_dir.h"
#include "macro_file.h"
#include "macro_run.h"

#include "files.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

// The worked example's note map, as a transposer file.
inline const std::string kWorkedExample = "123456789012345678901234567890\r\n"
                                          "36   38   100\r\n"
                                          "38   36   101\r\n"
                                          "40   41\r\n"
                                          "52   55   102\r\n"
                                          "53   55   102\r\n"
                                          "60   72   DEL\r\n"
                                          "END of map\r\n"
                                          "six lines\r\n";

class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
        // Copied before set, since changing the environment may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv(name_.c_str()))
            old_ = old;
        set(value.c_str());
    }
    ~ScopedEnv() { set(old_ ? old_->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const char* value) {
#ifdef _WIN32
        _putenv_s(name_.c_str(), value ? value : "");
#else
        if (value)
            setenv(name_.c_str(), value, 1);
        else
            unsetenv(name_.c_str());
#endif
    }
    std::string name_;
    // Empty when the variable was not set, so the destructor removes it instead of leaving an
    // empty value.
    std::optional<std::string> old_;
};

struct MacroRunFixture {
    tonalis::testing_support::TempDir app;
    ScopedEnv home{tonalis::homeVariable(), app.path().string() + "/home"};
    tonalis::PageTwo page;
    tonalis::Memos memos;
    int clears = 0;
    // The lambda holds this, so the fixture must stay where it was built; ScopedEnv's deleted
    // copying ensures that.
    tonalis::RunLog log{memos.MemoLog, false, {}, [this] { ++clears; }};
    tonalis::ScriptedDialogs dialogs;
    tonalis::SaveDialogState SaveDialog1 = tonalis::makeSaveDialog1();
    tonalis::MacroRun run{app.path().string(), page, memos, log, dialogs, SaveDialog1};

    MacroRunFixture() {
        // Has to precede addTransposer, because writeFile throws when the folder is missing.
        std::filesystem::create_directory(app.path() / "transposer");
        addTransposer("map.txt", kWorkedExample);
        page.ComboBox2 = "map.txt";
    }
    void addTransposer(const std::string& name, const std::string& bytes) {
        tonalis::writeFile(app / ("transposer/" + name), bytes);
    }
    // Only builds the path; the folder exists once makeOut has run.
    std::string out(const std::string& name) const { return app / ("out/" + name); }
    void makeOut() { std::filesystem::create_directory(app.path() / "out"); }
};
