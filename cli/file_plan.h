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

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tonalis::cli {

namespace fs = std::filesystem;

// What becomes of the new file's place.
enum class OutputAction : std::uint8_t {
    WriteNew, // nothing there: the new file is written as a new file
    Replace,  // a file is there and is replaced, whole or not at all
    Skip,     // a file is there and is left alone, the source unread: `why` is "output exists"
    Earlier,  // the source is an earlier run's new file, left alone: `why` names its source
    Refused,  // `why` says why the run is refused
};

struct PlannedFile {
    fs::path source;
    fs::path output;
    OutputAction action = OutputAction::WriteNew;
    // Skip: "output exists". Earlier: "the new file of SOURCE". Refused: "the new file would
    // replace a file that exists", "... a source file", "the new file would also be the new
    // file of SOURCE", "... something that is not a regular file".
    std::string why;
};

// The files of a plan, held compactly for many files: each folder once, each file by its name,
// and its action (its `why` only where it says more than the action). A file is handed out as a
// PlannedFile with its two paths built for that file alone.
class PlannedFiles {
public:
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    PlannedFile operator[](std::size_t i) const;
    // Adds a file as it is given (standard input and output, a plan made by hand).
    void add(const PlannedFile& file);

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = PlannedFile;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = PlannedFile;
        const_iterator() = default;
        const_iterator(const PlannedFiles* files, std::size_t at) : files_(files), at_(at) {}
        PlannedFile operator*() const { return (*files_)[at_]; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(files_, at_++); }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

    private:
        const PlannedFiles* files_ = nullptr;
        std::size_t at_ = 0;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

private:
    friend struct PlanMaker;
    using Text = fs::path::string_type;
    struct Folder {
        // The text before each file's name: the folder and a separator where one is needed, as
        // fs::path's `/` joins them. A file named whole has its own folder, with both paths.
        Text source;
        Text output;
        bool whole = false;
    };
    struct Entry {
        std::uint32_t folder = 0;
        std::uint32_t nameAt = 0; // the name (as `shown` gives it) in names_
        std::uint32_t nameSize = 0;
        OutputAction action = OutputAction::WriteNew;
        bool link = true; // the source is a link, or may be one
    };
    std::vector<Folder> folders_;
    std::vector<Entry> entries_;
    std::string names_;
    std::string suffix_; // of the new files' names
    // A file's `why` where its action does not tell it (Skip: "output exists").
    std::map<std::size_t, std::string> whys_;
};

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
