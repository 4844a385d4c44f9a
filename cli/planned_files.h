#pragma once
// The files of a remap's plan: what becomes of each source and where its new file goes, held
// compactly so that a plan of many files weighs little.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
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

// A file's name as messages show it (UTF-8 on Windows), in the form of a path's text.
fs::path::string_type nativeName(std::string_view name);

} // namespace tonalis::cli
