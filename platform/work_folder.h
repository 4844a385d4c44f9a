#pragma once
// The user's working folder, found as the `tonalis` launcher finds it, and files named on the
// command line that may stand in one of its sub-folders (transposer/ for note maps).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tonalis {

// The first that is set: TONALIS_WORKFOLDER; $XDG_DATA_HOME/tonalis where XDG_DATA_HOME is an
// absolute path (a relative one is invalid and ignored); $HOME/.local/share/tonalis. None when
// neither TONALIS_WORKFOLDER nor HOME is set. The folder need not exist.
std::optional<std::filesystem::path> workFolder();

// The same rule over any source of environment variables (the value of a variable, empty when
// it is not set).
std::optional<std::filesystem::path>
workFolderFrom(const std::function<std::string(const std::string& name)>& variable);

struct NamedFile {
    std::filesystem::path path;                     // the file to use
    std::optional<std::filesystem::path> elsewhere; // where it was also looked for, in vain
};

// An argument without a folder part ("kit.txt") that names nothing in the current folder is
// looked for in the working folder's `subfolder`, and taken from there when it is there. Any
// other argument is taken as it is. When the file is found nowhere, `path` is the argument and
// `elsewhere` the sub-folder's path.
NamedFile findNamedFile(const std::string& argument, const std::string& subfolder);

} // namespace tonalis
