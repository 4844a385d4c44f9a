#pragma once
// The command line of both converter programs: `[options] [IN [OUT]]`, where a missing file
// or "-" means standard input or output and "--" ends the options.

#include <optional>
#include <string>
#include <string_view>

namespace tonalis::conv {

struct CommandLine {
    std::string input = "-";
    std::string output = "-";
    bool everyStatus = false;      // -x
    bool stopAtFirstError = false; // -z
    bool help = false;             // -h, --help
};

// `options` lists the one-letter options the program takes ("xz" or ""). On a wrong command
// line, returns nothing and sets `error`.
std::optional<CommandLine> parseCommandLine(int argc, const char* const* argv,
                                            std::string_view options, std::string& error);

// The common start of both programs: parses the command line, prints the usage for -h, and
// refuses an output that is the input file. Returns the command line to go on with, or nothing
// with `status` set to the exit status to end with. Messages go to `say`.
std::optional<CommandLine> startProgram(int argc, const char* const* argv, std::string_view options,
                                        const char* usage, void (*say)(const std::string&),
                                        int& status);

#ifdef _WIN32
// Windows hands a program its arguments in UTF-16 (wmain); runs `run` with them in UTF-8,
// which the programs work in.
int runWithUtf8Arguments(int argc, const wchar_t* const* argv, int (*run)(int, const char* const*));
#endif

// The name of an input or output in messages.
std::string inputName(const std::string& path);
std::string outputName(const std::string& path);

} // namespace tonalis::conv
