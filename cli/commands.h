#pragma once
// The three commands of tonalis-cli, each a plain function over its options that returns the
// exit status: 0 done, 1 some file failed (the others done), 2 a wrong command line, an
// invalid map, or a run refused before any file was touched.

#include "line_buffer.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace tonalis::cli {

struct RemapOptions {
    std::string map;
    std::string suffix = "_converted_to_XXX";
    std::optional<std::string> out;
    bool recursive = false;
    std::vector<int> channels; // 1-16; empty: every channel
    unsigned jobs = 0;         // 0: one per core
    bool dryRun = false;
    bool strict = false;       // a damaged file fails (exit 1) and gets no new file
    bool skipExisting = false; // a new file that exists is left alone, its source not read
    bool overwrite = false;    // a new file that exists is replaced (never a source)
    std::optional<std::string> report;
    std::vector<std::string> paths;
};

struct MacroOptions {
    std::string map;
    std::string title;
    std::string description = "Converts from XXX to ZZZ";
    std::string group = "My Transponder";
    std::optional<std::string> out; // none: standard output
};

// How much a command tells beside its errors: Quiet nothing (no progress, summary or warning),
// Verbose also one line per file.
enum class Messages : std::uint8_t { Quiet, Normal, Verbose };

struct Streams {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    bool progressOnTerminal = false; // progress rewrites one line (standard error is a terminal)
    Messages messages = Messages::Normal;
};

// One line on `err`, after the program's name: "tonalis-cli: <line>".
void say(std::FILE* err, const std::string& line);

// Loads and validates the map named on the command line: a bare name that is no file here is
// looked for in the working folder's transposer/ folder. `path` receives the file used. On
// failure says why on `err` and returns false.
bool loadMap(const std::string& argument, LineBuffer& core, std::FILE* err, std::string& path);

// True when the two UTF-8 paths name one file on disk.
bool sameFile(const std::string& a, const std::string& b);

int remapCommand(const RemapOptions& options, const Streams& streams);
int macroCommand(const MacroOptions& options, const Streams& streams);
int checkCommand(const std::string& map, const Streams& streams);

} // namespace tonalis::cli
