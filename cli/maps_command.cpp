/*
 * Prints the working folder's maps, either as bare names or as a table with a description of each.
 * The names are collected and sorted first, because the column width depends on all of them; each
 * map is loaded only when its row is printed. A map that fails to load gets its reason in its row
 * and does not change the exit code, which reports on the folder alone.
 */
#include "maps_command.h"

#include "errors.h"
#include "file_plan.h"
#include "map_file.h"
#include "map_summary.h"
#include "work_folder.h"

#include <algorithm>
#include <filesystem>

namespace tonalis::cli {

namespace {

namespace fs = std::filesystem;

bool isTextName(const fs::path& name) {
    std::string ext = name.extension().string();
    // Lowers ASCII letters by hand, so the result does not depend on the locale and "A.TXT" is
    // listed too. A file named just ".txt" has no extension for fs::path and is left out.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return ext == ".txt";
}

// What the map at `path` does, or why it is no valid map.
std::string whatItDoes(const fs::path& path) {
    LineBuffer core;
    if (const auto failure = loadTransposerFile(shown(path), core))
        return "not a valid map: " + mapFailureText(*failure);
    // The file is loaded a second time because the description takes both forms. It may have gone
    // or become unreadable since the first load, hence a separate message.
    LineBuffer whole;
    try {
        whole.load(shown(path));
    } catch (const FileError& e) {
        return std::string("cannot be read: ") + e.what();
    }
    return describeMapInOneLine(core, whole);
}

} // namespace

int mapsCommand(bool namesOnly, const Streams& streams) {
    const auto work = workFolder();
    if (!work) {
        std::fprintf(streams.err,
                     "tonalis-cli: no working folder: set TONALIS_WORKFOLDER or HOME\n");
        return 2;
    }
    const fs::path folder = *work / "transposer";
    std::vector<fs::path> names;
    std::error_code ec;
    // The error_code forms report a failure through ec instead of throwing. It ends the loop, and
    // the check after the loop tells it apart from a normal end.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // A failed type query on one entry goes into its own code, so that entry is passed over
        // without ending the listing.
        std::error_code ignored;
        if (isTextName(it->path().filename()) && it->is_regular_file(ignored))
            names.push_back(it->path().filename());
    }
    if (ec) {
        std::fprintf(streams.err,
                     "tonalis-cli: %s: cannot list the maps: %s (the working folder is made "
                     "when tonalis first starts; TONALIS_WORKFOLDER chooses another one)\n",
                     shown(folder).c_str(), ec.message().c_str());
        return 2;
    }
    // Directory iteration has no guaranteed order; sorting makes the output repeatable.
    std::sort(names.begin(), names.end());
    if (namesOnly) {
        for (const fs::path& name : names)
            std::fprintf(streams.out, "%s\n", shown(name).c_str());
        std::fflush(streams.out);
        return 0;
    }
    if (names.empty()) {
        std::fprintf(streams.out, "No maps in %s\n", shown(folder).c_str());
        std::fflush(streams.out);
        return 0;
    }
    std::size_t width = 0;
    for (const fs::path& name : names)
        width = std::max(width, shown(name).size());
    std::fprintf(streams.out, "Maps in %s:\n", shown(folder).c_str());
    for (const fs::path& name : names)
        std::fprintf(streams.out, "  %-*s  %s\n", static_cast<int>(width), shown(name).c_str(),
                     whatItDoes(folder / name).c_str());
    std::fflush(streams.out);
    return 0;
}

} // namespace tonalis::cli
