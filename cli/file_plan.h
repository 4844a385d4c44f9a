#pragma once
// Which files a remap reads and where each new file goes, decided before any file is touched.
//
//   a file argument     the file itself (a regular file, or a link to one, named "*.mid" in any
//                       letter case)
//   a folder argument   its "*.mid" regular files; with `recursive` those of every sub-folder
//                       too (folders reached through links are not entered)
//
// The new file of a source is its name without the last four characters (".mid"), the suffix
// and ".mid": beside the source, or under the output folder, where a folder argument's files
// keep their place below that folder. Sources are sorted by path within each argument, so the
// order does not depend on the file system.
//
// A plan is refused when a new file would land on a source of the run, when two sources would
// get the same new file (names compared as the file system compares them), or when a file
// already exists where a new file would go: nothing the run did not write is ever replaced.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tonalis::cli {

namespace fs = std::filesystem;

struct PlannedFile {
    fs::path source;
    fs::path output;
};

struct PlanRequest {
    std::vector<std::string> paths;
    std::string suffix = "_converted_to_XXX";
    std::optional<fs::path> outFolder;
    bool recursive = false;
};

struct Plan {
    std::vector<PlannedFile> files;
    std::vector<std::string> errors;    // wrong arguments: nothing can be planned
    std::vector<std::string> conflicts; // the run is refused; each names the files concerned
};

Plan planRemap(const PlanRequest& request);

// A path as text for messages and the report: UTF-8 on Windows, the name's own bytes elsewhere.
std::string shown(const fs::path& p);

// True for a name ending in ".mid" in any letter case.
bool isMidiName(const fs::path& name);

} // namespace tonalis::cli
