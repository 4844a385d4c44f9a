// Test helper: stderr_helper <exit code> [text [times]]
// Writes the text to its standard error as it is, the given number of times (once by default),
// and exits with the given code.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
    if (argc < 2)
        return 100;
#ifdef _WIN32
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    const char* text = argc > 2 ? argv[2] : "";
    const long times = argc > 3 ? std::atol(argv[3]) : 1;
    for (long i = 0; i < times; ++i)
        std::fwrite(text, 1, std::strlen(text), stderr);
    std::fflush(stderr);
    return std::atoi(argv[1]);
}
