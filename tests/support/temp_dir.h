#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the
// end of the test. Path texts are UTF-8 with the platform's separator, as the code under test
// takes and gives them.

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tonalis::testing_support {

// A path from a UTF-8 text, with the platform's separators ("a/b" is "a\b" on Windows).
inline std::filesystem::path pathOf(std::string_view utf8) {
    std::filesystem::path p(std::u8string(utf8.begin(), utf8.end()));
    return p.make_preferred();
}

// The UTF-8 text of a path.
inline std::string textOf(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

// Makes a new folder named `prefix` and a random tag under the temporary folder.
inline std::filesystem::path makeTempFolder(std::string_view prefix) {
    namespace fs = std::filesystem;
    static std::mt19937_64 random(std::random_device{}());
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string tag(prefix);
        for (auto bits = random(); tag.size() < prefix.size() + 12; bits >>= 5)
            tag += "abcdefghijklmnopqrstuvwxyz012345"[bits & 31];
        // create_directory is false when the name is taken: never share someone's folder.
        if (fs::create_directory(base / tag))
            return base / tag;
    }
    throw std::system_error(std::make_error_code(std::errc::file_exists),
                            "no fresh temporary folder");
}

class TempDir {
public:
    TempDir() : path_(makeTempFolder("tonalis-")) {}
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The UTF-8 text of a path inside; "/" in `name` becomes the platform's separator.
    std::string operator/(const std::string& name) const { return textOf(path_ / pathOf(name)); }
    // Names of the entries directly inside, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_))
            names.push_back(textOf(e.path().filename()));
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

// Whether this system lets this user make symbolic links here (Windows allows them only to
// administrators or in developer mode).
inline bool canMakeLinks(const std::filesystem::path& folder) {
    std::error_code ec;
    const auto link = folder / "tonalis-link-check";
    std::filesystem::create_symlink(folder / "missing", link, ec);
    if (ec)
        return false;
    std::filesystem::remove(link, ec);
    return true;
}

} // namespace tonalis::testing_support
