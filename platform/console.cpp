/*
 * Sets up and queries the standard streams, and on Windows turns wide arguments into UTF-8 before
 * the program proper runs.
 */
#include "console.h"

#ifdef _WIN32
#include "wide_text.h"

#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#else
#include <unistd.h>
#endif

namespace tonalis {

void binaryStandardStreams() {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

bool isTerminal(std::FILE* stream) {
#ifdef _WIN32
    return _isatty(_fileno(stream)) != 0;
#else
    return ::isatty(::fileno(stream)) != 0;
#endif
}

#ifdef _WIN32
int runWithUtf8Arguments(int argc, wchar_t** argv, int (*run)(int, char**)) {
    std::vector<std::string> texts;
    for (int i = 0; i < argc; ++i)
        texts.push_back(narrow(argv[i]));
    // Pointers are taken only once texts is complete: a growing vector may move its strings and
    // leave earlier pointers dangling.
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    // By C convention argv[argc] is null.
    pointers.push_back(nullptr);
    return run(argc, pointers.data());
}
#endif

} // namespace tonalis
