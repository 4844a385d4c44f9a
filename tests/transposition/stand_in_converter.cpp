// A stand-in for both converters in the run tests: copies its input file to its output file
// and records the call. It appends one line per call to calls.txt beside itself: the program's
// own name and each argument, separated by a tab.
//
// An input holding "FAIL:" and the program's own name (say "FAIL:Csvmidi.exe") makes it exit
// with status 3 and write nothing; one holding "FAIL_AFTER_WRITE:" and its name makes it write
// the copy and then exit with status 1. "SAY:" and its name makes it write nothing, say on its
// standard error "<name>: <input>: stand-in refused" and a second line, and exit with status 5;
// "KILL:" and its name makes it end by signal 9. "WARN:" and its name makes it copy as usual but
// say two warnings on its standard error in the converters' form, "<name>: <input>: byte 14:
// warning: stand-in read around" and one at byte 20; "MUTTER:" and its name makes it copy and
// say "stand-in muttered" alone.

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string utf8(const fs::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

int standIn(const std::vector<fs::path>& argv) {
    const fs::path& self = argv[0];
    const std::string name = utf8(self.filename());
    {
        std::ofstream calls(self.parent_path() / "calls.txt", std::ios::app | std::ios::binary);
        calls << name;
        for (std::size_t i = 1; i < argv.size(); ++i)
            calls << '\t' << utf8(argv[i]);
        calls << '\n';
    }
    if (argv.size() != 3)
        return 2;
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        return 2;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool failAfterWrite = text.find("FAIL_AFTER_WRITE:" + name) != std::string::npos;
    if (text.find("FAIL:" + name) != std::string::npos)
        return 3;
    if (text.find("SAY:" + name) != std::string::npos) {
        std::fprintf(stderr, "%s: %s: stand-in refused\nsecond line\n", name.c_str(),
                     utf8(argv[1]).c_str());
        return 5;
    }
    if (text.find("WARN:" + name) != std::string::npos)
        std::fprintf(stderr,
                     "%s: %s: byte 14: warning: stand-in read around\n"
                     "%s: %s: byte 20: warning: second warning\n",
                     name.c_str(), utf8(argv[1]).c_str(), name.c_str(), utf8(argv[1]).c_str());
    if (text.find("MUTTER:" + name) != std::string::npos)
        std::fprintf(stderr, "stand-in muttered\n");
#ifndef _WIN32
    if (text.find("KILL:" + name) != std::string::npos)
        std::raise(SIGKILL); // Windows has no signals to end a program by
#endif
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << text;
    return out && !failAfterWrite ? 0 : 1;
}

} // namespace

// Arguments as paths: on Windows from their UTF-16 form, elsewhere as the bytes given.
#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
    return standIn(std::vector<fs::path>(argv, argv + argc));
}
