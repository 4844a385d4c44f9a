#include "support.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace convtest {

namespace fs = std::filesystem;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes text(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

Bytes mthd(int format, int tracks, int division) {
    auto be16 = [](int v) { return Bytes{std::uint8_t(v >> 8), std::uint8_t(v)}; };
    return text("MThd") + Bytes{0, 0, 0, 6} + be16(format) + be16(tracks) + be16(division);
}

Bytes chunk(std::string_view id, const Bytes& body) {
    const auto n = static_cast<std::uint32_t>(body.size());
    return text(id) +
           Bytes{std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8),
                 std::uint8_t(n)} +
           body;
}

Bytes mtrk(const Bytes& body) {
    return chunk("MTrk", body);
}

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "tonalis-conv-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::vector<std::string> TempFolder::names() const {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(path_)) {
        n.push_back(e.path().filename().string());
    }
    std::sort(n.begin(), n.end());
    return n;
}

Bytes readBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string readText(const fs::path& p) {
    const Bytes b = readBytes(p);
    return std::string(b.begin(), b.end());
}

void writeBytes(const fs::path& p, const Bytes& b) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

void writeText(const fs::path& p, std::string_view s) {
    std::ofstream f(p, std::ios::binary);
    f.write(s.data(), static_cast<std::streamsize>(s.size()));
}

RunResult run(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd,
              std::string_view input) {
    TempFolder io;
    writeText(io / "in", input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, (io / "in").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (io / "out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (io / "err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    RunResult r;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int ws = 0;
        waitpid(pid, &ws, 0);
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = readText(io / "out");
    r.err = readText(io / "err");
    return r;
}

std::string midicsv() {
    return TONALIS_BIN_DIR "/Midicsv.exe";
}
std::string csvmidi() {
    return TONALIS_BIN_DIR "/Csvmidi.exe";
}

fs::path fixture(std::string_view name) {
    return fs::path(TONALIS_SOURCE_DIR) / "tests/converters/fixtures" / name;
}

} // namespace convtest
