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
// A plan is refused when a new file would land on a source of the run (a link to a source
// counts as the source), or when two sources would get the same new file (names compared as
// the file system compares them, and files that exist by their identity on disk). A file that
// already exists where a new file would go refuses the plan too, unless the request says to
// skip its source (`Existing::Skip`) or to replace it (`Existing::Replace`, only a regular
// file, or a link to one: the platform layer writes through the link).
//
// With `Existing::Skip` a source that is the new file of another source (an earlier run wrote
// it beside its source) is that new file, not a source: both are skipped, so running the same
// request again after an interruption ends with the files of an uninterrupted run.

#include "planned_files.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tonalis::cli {

namespace fs = std::filesystem;

// What a request does with a file that exists where a new file would go.
enum class Existing : std::uint8_t { Refuse, Skip, Replace };

struct PlanRequest {
    std::vector<std::string> paths;
    std::string suffix = "_converted_to_XXX";
    std::optional<fs::path> outFolder;
    bool recursive = false;
    Existing existing = Existing::Refuse;
};

struct Plan {
    PlannedFiles files;
    std::vector<std::string> errors;    // wrong arguments: nothing can be planned
    std::vector<std::string> conflicts; // the run is refused; each names the files concerned
    bool outputsExist = false;          // some conflict is a file that exists where a new file goes
    bool earlierOutputs = false; // some conflict is a source that is another source's new file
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
