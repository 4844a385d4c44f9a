#pragma once
// Which files a remap reads and where each new file goes, decided before any file is touched.
//
//   a file argument     the file itself (a regular file, or a link to one, with a Standard
//                       MIDI File's name: isStandardMidiName of paths.h, ".mid", ".midi" or
//                       ".kar" in any letter case)
//   a folder argument   its regular files with such a name; with `recursive` those of every
//                       sub-folder too, through links to folders as well (walkFolder of
//                       folder_walk.h: each real folder is listed once, so a loop of links ends)
//
// AppleDouble files ("._Song.mid", macOS metadata) are skipped and counted, named or found.
// A folder that cannot be listed in full (no right to read it, say) is named in `unsearched`;
// the files found elsewhere are still planned. Without `recursive`, the sub-folders a folder
// argument holds are counted in `subFoldersLeftOut`.
//
// The new file of a source is its name without the extension, the suffix and the extension in
// lower case (newStandardMidiName of paths.h): beside the source, or under the output folder,
// where a folder argument's files keep their place below that folder. Sources are sorted by
// path within each argument, so the order does not depend on the file system.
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
    // Folders not listed in full: "folder: folder not searched: why". The run fails, the
    // files found elsewhere are done.
    std::vector<std::string> unsearched;
    // Folder arguments holding sub-folders, without `recursive`: the argument and how many.
    struct LeftOut {
        std::string folder;
        std::size_t subFolders = 0;
    };
    std::vector<LeftOut> subFoldersLeftOut;
    std::size_t appleDoubleSkipped = 0;
};

Plan planRemap(const PlanRequest& request);

// A path as text for messages and the report: UTF-8 on Windows, the name's own bytes elsewhere.
std::string shown(const fs::path& p);

} // namespace tonalis::cli
