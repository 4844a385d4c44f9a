/*
 * Turns the argument list into a CommandLine that is ready to run, or an exit status to end with.
 * startProgram() parses first, then answers help, then compares the two paths, so a wrong option
 * is reported even beside -h. On Windows, runWithUtf8Arguments() goes around all this and hands
 * its callback converted arguments.
 */
#include "command_line.h"

#include "file_io.h"

#include <cstdio>
#include <filesystem>
#include <vector>

namespace tonalis::conv {

std::optional<CommandLine> parseCommandLine(int argc, const char* const* argv,
                                            std::string_view options, std::string& error) {
    CommandLine cl;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A lone "-" is shorter than two characters, so it counts as a file: standard input or
        // output by its place.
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
        // Letters may be bundled: with options "xz", "-xz" sets both flags. Another long option
        // such as "--foo" fails here at its second dash.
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

std::optional<CommandLine> startProgram(int argc, const char* const* argv, std::string_view options,
                                        const char* usage, void (*say)(const std::string&),
                                        int& status) {
    std::string error;
    auto cl = parseCommandLine(argc, argv, options, error);
    // Usage goes to stderr with status 2 here, but to stdout with status 0 when asked for, so help
    // can be piped.
    if (!cl) {
        say(error);
        std::fputs(usage, stderr);
        status = 2;
        return std::nullopt;
    }
    if (cl->help) {
        std::fputs(usage, stdout);
        status = 0;
        return std::nullopt;
    }
    if (sameFile(cl->input, cl->output)) {
        say(outputName(cl->output) + ": is the input file; it is not overwritten");
        status = 2;
        return std::nullopt;
    }
    return cl;
}

#ifdef _WIN32
int runWithUtf8Arguments(int argc, const wchar_t* const* argv,
                         int (*run)(int, const char* const*)) {
    std::vector<std::string> texts;
    for (int i = 0; i < argc; ++i) {
        const std::u8string utf8 = std::filesystem::path(argv[i]).u8string();
        texts.emplace_back(utf8.begin(), utf8.end());
    }
    // Pointers are taken only once `texts` is complete: growing it moves the strings, and a short
    // string's characters may move with it. Both vectors live until `run` returns, so it must not
    // keep the pointers.
    std::vector<const char*> pointers;
    for (const std::string& t : texts) {
        pointers.push_back(t.c_str());
    }
    // Ends the list with a null pointer, as argv does in main.
    pointers.push_back(nullptr);
    return run(argc, pointers.data());
}
#endif

} // namespace tonalis::conv
