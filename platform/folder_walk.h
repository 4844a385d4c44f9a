#pragma once
// The one walk through a folder for the MIDI files in it, for the window's listing and the
// command line's.
//
// A file is listed when it is a regular file (or a link to one: pipes, devices and sockets are
// no MIDI files) and the name rule takes its name. A folder's entries that cannot be looked at,
// and a folder that cannot be listed in full, make the folder "not searched"; what was found
// elsewhere is listed all the same. Each real folder (known by its identity on disk) is listed
// once, so links and mounts never repeat a file and a loop of them ends.

#include "paths.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tonalis {

struct FolderWalkOptions {
    // Which file names are listed: the window's ".mid" or the command line's wider rule.
    bool (*takes)(std::string_view fileName) = isMidiName;
    // Sub-folders are walked too, each where it stands: a depth-first walk.
    bool recursive = false;
    // With `recursive`, folders reached through links are walked as well, after every folder
    // reached without one; otherwise a link to a folder is passed over.
    bool throughLinks = false;
    // AppleDouble files ("._Song.mid", isAppleDoubleName) that the name rule would take are
    // listed apart, in `appleDouble`.
    bool skipAppleDouble = false;
    // The files as the folders list them (the file system's order), or sorted by path.
    enum class Order { AsListed, ByPath } order = Order::AsListed;
};

// A folder that could not be listed in full, and why.
struct UnsearchedFolder {
    std::filesystem::path folder; // the walked folder, joined with the path below it
    std::error_code reason;
};

struct FolderWalk {
    std::vector<std::filesystem::path> files; // relative to the walked folder
    std::vector<UnsearchedFolder> unsearched;
    // Without `recursive`: the sub-folders of the walked folder (links to folders included),
    // left out. With it: 0.
    std::size_t subFoldersLeftOut = 0;
    std::vector<std::filesystem::path> appleDouble; // with `skipAppleDouble`, as `files`
};

// Walks `folder`. A folder that does not exist or cannot be opened is itself not searched.
FolderWalk walkFolder(const std::filesystem::path& folder, const FolderWalkOptions& options);

// The same walk, its files held compactly for many files: each folder once, each file by the
// folder it is in and its name.
struct FolderWalkNames {
    struct File {
        std::uint32_t folder = 0; // in `folders`
        std::uint32_t nameAt = 0; // in `names`
        std::uint32_t nameSize = 0;
        bool link = false; // a link to a regular file, or maybe one
    };
    std::vector<std::filesystem::path> folders; // relative to the walked folder; "" for itself
    std::string names;                          // the files' names (UTF-8), one after another
    std::vector<File> files;                    // in the order of `files` of FolderWalk
    std::vector<File> appleDouble;
    std::vector<UnsearchedFolder> unsearched;
    std::size_t subFoldersLeftOut = 0;

    std::string_view name(const File& file) const;
    std::filesystem::path path(const File& file) const; // relative to the walked folder
};

FolderWalkNames walkFolderNames(const std::filesystem::path& folder,
                                const FolderWalkOptions& options);

} // namespace tonalis
