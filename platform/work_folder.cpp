#include "work_folder.h"

#include "environment.h"

namespace tonalis {

namespace fs = std::filesystem;

namespace {

// Variables hold UTF-8 text.
fs::path fromUtf8(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

} // namespace

std::optional<fs::path>
workFolderFrom(const std::function<std::string(const std::string& name)>& variable) {
    if (const std::string chosen = variable("TONALIS_WORKFOLDER"); !chosen.empty())
        return fromUtf8(chosen);
    if (const std::string dataHome = variable("XDG_DATA_HOME"); !dataHome.empty()) {
        const fs::path p = fromUtf8(dataHome);
        if (p.is_absolute())
            return p / "tonalis";
    }
    if (const std::string home = variable("HOME"); !home.empty())
        return fromUtf8(home) / ".local" / "share" / "tonalis";
    return std::nullopt;
}

std::optional<fs::path> workFolder() {
    return workFolderFrom([](const std::string& name) {
        std::string value;
        ReadEnvironmentVariable(name, value);
        return value;
    });
}

NamedFile findNamedFile(const std::string& argument, const std::string& subfolder) {
    const fs::path given(argument);
    std::error_code ec;
    if (argument.empty() || given.has_parent_path() || given.has_root_path() ||
        fs::exists(fs::symlink_status(given, ec)))
        return {given, std::nullopt};
    const std::optional<fs::path> folder = workFolder();
    if (!folder)
        return {given, std::nullopt};
    const fs::path there = *folder / subfolder;
    if (fs::exists(there / given, ec))
        return {there / given, std::nullopt};
    return {given, there};
}

} // namespace tonalis
