/*
 * Picks the folder from environment variables tried in turn, the first usable one winning; nothing
 * is created or looked up on disk.
 */
#include "work_folder.h"

#include "environment.h"

namespace tonalis {

namespace {

// A char8_t string makes the path take the bytes as UTF-8 on every platform.
std::filesystem::path pathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

} // namespace

std::filesystem::path userWorkFolder() {
    std::string value;
    ReadEnvironmentVariable("TONALIS_WORKFOLDER", value);
    if (!value.empty())
        return pathOf(value);
    ReadEnvironmentVariable("XDG_DATA_HOME", value);
    if (!value.empty() && pathOf(value).is_absolute())
        return pathOf(value) / "tonalis";
    ReadEnvironmentVariable("HOME", value);
    if (!value.empty())
        return pathOf(value) / ".local" / "share" / "tonalis";
    return {};
}

} // namespace tonalis
