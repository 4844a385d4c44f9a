#pragma once
// The program's standard streams and its command line's arguments.

#include <cstdio>

namespace tonalis {

// Makes standard output and standard error pass bytes as they are (Windows would write each
// "\n" as "\r\n").
void binaryStandardStreams();

// True when the stream is a terminal.
bool isTerminal(std::FILE* stream);

#ifdef _WIN32
// Windows hands a program its arguments in UTF-16 (wmain); runs `run` with them in UTF-8,
// which the programs work in.
int runWithUtf8Arguments(int argc, wchar_t** argv, int (*run)(int, char**));
// The entry of a program whose `run(argc, argv)` takes its arguments in UTF-8.
#define TONALIS_UTF8_MAIN(run)                                                                     \
    int wmain(int argc, wchar_t** argv) {                                                          \
        return tonalis::runWithUtf8Arguments(argc, argv, run);                                     \
    }
#else
#define TONALIS_UTF8_MAIN(run)                                                                     \
    int main(int argc, char** argv) {                                                              \
        return run(argc, argv);                                                                    \
    }
#endif

} // namespace tonalis
