#include "command_line.h"

#include <vector>

namespace tonalis::conv {

std::optional<CommandLine> parseCommandLine(int argc, const char* const* argv,
                                            std::string_view options, std::string& error) {
    CommandLine cl;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            files.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help") {
            cl.help = true;
            continue;
        }
        for (char c : arg.substr(1)) {
            const bool offered = options.find(c) != std::string_view::npos;
            if (c == 'h') {
                cl.help = true;
            } else if (c == 'x' && offered) {
                cl.everyStatus = true;
            } else if (c == 'z' && offered) {
                cl.stopAtFirstError = true;
            } else {
                error = "unknown option '" + std::string(arg) + "'";
                return std::nullopt;
            }
        }
    }
    if (files.size() > 2) {
        error = "too many file arguments (at most an input and an output)";
        return std::nullopt;
    }
    if (!files.empty()) {
        cl.input = files[0];
    }
    if (files.size() == 2) {
        cl.output = files[1];
    }
    return cl;
}

std::string inputName(const std::string& path) {
    return path == "-" ? std::string("standard input") : path;
}

std::string outputName(const std::string& path) {
    return path == "-" ? std::string("standard output") : path;
}

} // namespace tonalis::conv
