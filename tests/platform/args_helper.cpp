// Test helper: args_helper <record file> <exit code> [arguments...]
// Writes the arguments after the exit code to the record file, each ended by a NUL byte, and
// exits with the given code.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3)
        return 100;
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out)
        return 101;
    for (int i = 3; i < argc; ++i) {
        std::fputs(argv[i], out);
        std::fputc('\0', out);
    }
    std::fclose(out);
    return std::atoi(argv[2]);
}
