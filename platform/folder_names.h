#pragma once
// A folder's names, read once, to tell which of many names can stand in it without asking the
// file system for each.
//
// Names are compared as a file system may compare them: a name matches an entry that differs
// only in ASCII letter case, and a character outside ASCII in an entry may stand for any one
// character of the name (file systems that fold letter case or normalize names take some of
// them for ASCII letters). A name outside ASCII is always in doubt. So `mayHold` is false only
// where no file system could find an entry by that name; where it is true, ask.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tonalis {

class FolderNames {
public:
    // Lists `folder`. A folder that does not exist holds nothing; one that cannot be listed
    // for another reason may hold every name.
    explicit FolderNames(const std::filesystem::path& folder);

    // False when nothing by `name` (UTF-8) can stand in the folder, as it was listed.
    bool mayHold(std::string_view name) const;

private:
    std::string_view lowerName(const std::pair<std::uint32_t, std::uint32_t>& at) const;
    void sortNames();

    bool unread_ = false;
    // Entries all in ASCII, in lower case: one after another in `lower_`, and sorted by name as
    // places in it.
    std::string lower_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ascii_;
    // Entries with characters outside ASCII, in lower case with each of those characters as
    // one 0x80 byte, by their length in characters.
    std::map<std::size_t, std::vector<std::string>> others_;
};

} // namespace tonalis
