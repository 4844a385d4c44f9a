// Test helper: args_helper <record file> <exit code> [arguments...]
// Writes the arguments after the exit code to the record file in UTF-8, each ended by a NUL
// byte, and exits with the given code.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

int record(const std::vector<std::string>& args) {
    if (args.size() < 3)
        return 100;
    const std::filesystem::path file(std::u8string(args[1].begin(), args[1].end()));
#ifdef _WIN32
    std::FILE* out = _wfopen(file.c_str(), L"wb");
#else
    std::FILE* out = std::fopen(file.c_str(), "wb");
#endif
    if (!out)
        return 101;
    for (std::size_t i = 3; i < args.size(); ++i) {
        std::fputs(args[i].c_str(), out);
        std::fputc('\0', out);
    }
    std::fclose(out);
    return std::atoi(args[2].c_str());
}

} // namespace

#ifdef _WIN32
// Arguments in UTF-16, as Windows hands them over.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        const std::u8string utf8 = std::filesystem::path(argv[i]).u8string();
        args.emplace_back(utf8.begin(), utf8.end());
    }
    return record(args);
}
#else
int main(int argc, char** argv) {
    return record(std::vector<std::string>(argv, argv + argc));
}
#endif
