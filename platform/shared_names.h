#pragma once
// When new files would share one path, as the file system compares names. The one rule of
// both engines for two sources whose new files collide.
//
// Two new files share a path when they go to the same folder on disk (compared by the folder's
// identity, so other spellings of a folder and links to it are one folder) under the same
// name, or under names that differ only in letter case where that folder's file system ignores
// letter case (foldsLetterCase, asked once per folder). A folder that does not exist yet is
// placed below its nearest existing folder, whose file system it will be on.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tonalis {

struct NewFileName {
    std::string folder; // the folder it goes to
    std::string name;   // its name in that folder
};

// For every new file whose path an earlier one already takes: (that earlier one, this one), as
// indexes into `files`, in the order of the later one.
std::vector<std::pair<std::size_t, std::size_t>>
sharedNewFiles(const std::vector<NewFileName>& files);

// A new file by the index of its folder in a list of folders, and its name in that folder.
struct NewFileInFolder {
    std::size_t folder;
    std::string_view name;
};

// The same, for many new files in a few folders: each folder is written once, in `folders`.
std::vector<std::pair<std::size_t, std::size_t>>
sharedNewFiles(const std::vector<std::string>& folders, const std::vector<NewFileInFolder>& files);

} // namespace tonalis
