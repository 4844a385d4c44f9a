#include "bench_support.h"

#include <cstdio>
#include <memory>
#include <string>

namespace tonalis::bench {

namespace fs = std::filesystem;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<fs::path> packagedMidiFiles() {
    std::vector<fs::path> found;
    std::unique_ptr<FILE, int (*)(FILE*)> list(popen("dpkg -L openttd-openmsx mma", "r"), pclose);
    if (!list)
        return found;
    char line[4096];
    while (std::fgets(line, sizeof line, list.get())) {
        std::string path(line);
        while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
            path.pop_back();
        if (path.size() > 4 && (path.ends_with(".mid") || path.ends_with(".MID")) &&
            fs::is_regular_file(path))
            found.emplace_back(path);
    }
    return found;
}

} // namespace tonalis::bench
