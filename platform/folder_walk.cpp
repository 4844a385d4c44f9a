#include "folder_walk.h"

#include "files.h"
#include "paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <set>
#include <string_view>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace tonalis {

namespace {

#ifdef _WIN32
// An entry's type, through a link to what it names. The listing tells the type of most
// entries: only links, and entries whose type the listing does not give, are looked at.
fs::file_status statusThroughLinks(const fs::directory_entry& entry, std::error_code& ec) {
    std::error_code linkError;
    if (entry.is_symlink(linkError) || linkError)
        return entry.status(ec);
    if (entry.is_regular_file(ec))
        return fs::file_status(fs::file_type::regular);
    if (ec)
        return fs::file_status(fs::file_type::none);
    if (entry.is_directory(ec))
        return fs::file_status(fs::file_type::directory);
    return entry.symlink_status(ec); // not a link: the same
}
#endif

class Walker {
public:
    Walker(const fs::path& top, const FolderWalkOptions& options) : top_(top), options_(options) {}

    FolderWalkNames run() {
        enter(fs::path());
        for (std::size_t i = 0; i < linked_.size(); ++i)
            enter(linked_[i]);
        // Folders walked in order leave their files in order (a folder's files and sub-folders
        // are taken in the order of their names); only folders reached through links, walked
        // last, put some out of it.
        if (options_.order == FolderWalkOptions::Order::ByPath && !linked_.empty()) {
            auto byPath = [this](const FolderWalkNames::File& a, const FolderWalkNames::File& b) {
                return result_.path(a) < result_.path(b);
            };
            std::sort(result_.files.begin(), result_.files.end(), byPath);
            std::sort(result_.appleDouble.begin(), result_.appleDouble.end(), byPath);
        }
        return std::move(result_);
    }

private:
    fs::path at(const fs::path& relative) const {
        return relative.empty() ? top_ : top_ / relative;
    }

    void enter(const fs::path& relative) {
        const auto id = fileIdentity(pathText(at(relative)));
        if (id && !entered_.insert(*id).second)
            return; // already listed under another name
        list(relative);
    }

    void list(const fs::path& relative) {
        const fs::path folder = at(relative);
        std::error_code failure;
        const auto self = static_cast<std::uint32_t>(result_.folders.size());
        result_.folders.push_back(relative);
#ifdef _WIN32
        std::vector<fs::directory_entry> entries;
        fs::directory_iterator it(folder, failure);
        for (const fs::directory_iterator end; !failure && it != end; it.increment(failure))
            entries.push_back(*it);
        if (options_.order == FolderWalkOptions::Order::ByPath)
            // One folder's entries differ only in their names: their paths' text orders them
            // as their paths do.
            std::sort(entries.begin(), entries.end(),
                      [](const fs::directory_entry& a, const fs::directory_entry& b) {
                          return a.path().native() < b.path().native();
                      });
        for (const fs::directory_entry& entry : entries) {
            std::error_code statusError;
            const fs::file_status status = statusThroughLinks(entry, statusError);
            if (status.type() == fs::file_type::not_found)
                continue; // a dangling link, or gone since the listing
            if (statusError) {
                if (!failure)
                    failure = statusError;
                continue;
            }
            std::error_code linkError;
            const bool link = entry.is_symlink(linkError) || linkError;
            found(self, relative, pathText(entry.path().filename()), status.type(), link);
        }
#else
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) {
            const std::error_code why(errno, std::generic_category());
            result_.unsearched.push_back({folder, why});
            return;
        }
        // The names one after another, and each entry's place among them and its type.
        struct Listed {
            std::uint32_t at, size;
            unsigned char type;
        };
        std::string names;
        std::vector<Listed> entries;
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(dir);
            if (!entry) {
                if (errno != 0)
                    failure = std::error_code(errno, std::generic_category());
                break;
            }
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            entries.push_back({static_cast<std::uint32_t>(names.size()),
                               static_cast<std::uint32_t>(name.size()), entry->d_type});
            names += name;
        }
        auto nameOf = [&names](const Listed& entry) {
            return std::string_view(names).substr(entry.at, entry.size);
        };
        if (options_.order == FolderWalkOptions::Order::ByPath)
            std::sort(entries.begin(), entries.end(),
                      [&](const Listed& a, const Listed& b) { return nameOf(a) < nameOf(b); });
        const int at = ::dirfd(dir);
        for (const Listed& entry : entries) {
            const std::string name(nameOf(entry));
            fs::file_type type = fs::file_type::unknown;
            bool link = entry.type == DT_LNK;
            if (entry.type == DT_REG) {
                type = fs::file_type::regular;
            } else if (entry.type == DT_DIR) {
                type = fs::file_type::directory;
            } else if (entry.type == DT_LNK || entry.type == DT_UNKNOWN) {
                // Looked at: links to what they name, and entries the listing gives no type.
                struct stat status {};
                bool seen = true;
                if (entry.type == DT_UNKNOWN) {
                    seen = ::fstatat(at, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
                    link = seen && S_ISLNK(status.st_mode);
                }
                if (seen && link)
                    seen = ::fstatat(at, name.c_str(), &status, 0) == 0;
                if (!seen) {
                    if (errno != ENOENT && errno != ENOTDIR && !failure)
                        failure = std::error_code(errno, std::generic_category());
                    continue; // a dangling link, or gone since the listing
                }
                type = S_ISREG(status.st_mode)   ? fs::file_type::regular
                       : S_ISDIR(status.st_mode) ? fs::file_type::directory
                                                 : fs::file_type::unknown;
            }
            found(self, relative, name, type, link);
        }
        ::closedir(dir);
#endif
        if (failure)
            result_.unsearched.push_back({folder, failure});
    }

    // An entry of the folder at `relative` (`folder` in result_.folders), named `name` (UTF-8),
    // of `type` through links; `link` where it is a link.
    void found(std::uint32_t folder, const fs::path& relative, const std::string& name,
               fs::file_type type, bool link) {
        if (type == fs::file_type::regular) {
            take(folder, name, link);
        } else if (type == fs::file_type::directory) {
            if (!options_.recursive)
                ++result_.subFoldersLeftOut;
            else if (!link)
                enter(relative / pathFromUtf8(name));
            else if (options_.throughLinks)
                linked_.push_back(relative / pathFromUtf8(name));
        }
    }

    // A file of `folder` (in result_.folders); `link` where it is a link.
    void take(std::uint32_t folder, const std::string& name, bool link) {
        if (!options_.takes(name))
            return;
        const FolderWalkNames::File file{folder, static_cast<std::uint32_t>(result_.names.size()),
                                         static_cast<std::uint32_t>(name.size()), link};
        result_.names += name;
        if (options_.skipAppleDouble && isAppleDoubleName(name))
            result_.appleDouble.push_back(file);
        else
            result_.files.push_back(file);
    }

    fs::path top_;
    const FolderWalkOptions& options_;
    std::set<FileIdentity> entered_;
    std::vector<fs::path> linked_; // folders reached through links, entered last
    FolderWalkNames result_;
};

} // namespace

std::string_view FolderWalkNames::name(const File& file) const {
    return std::string_view(names).substr(file.nameAt, file.nameSize);
}

fs::path FolderWalkNames::path(const File& file) const {
    return folders[file.folder] / pathFromUtf8(std::string(name(file)));
}

FolderWalkNames walkFolderNames(const fs::path& folder, const FolderWalkOptions& options) {
    return Walker(folder, options).run();
}

FolderWalk walkFolder(const fs::path& folder, const FolderWalkOptions& options) {
    FolderWalkNames names = walkFolderNames(folder, options);
    FolderWalk walk;
    walk.files.reserve(names.files.size());
    for (const FolderWalkNames::File& file : names.files)
        walk.files.push_back(names.path(file));
    for (const FolderWalkNames::File& file : names.appleDouble)
        walk.appleDouble.push_back(names.path(file));
    walk.unsearched = std::move(names.unsearched);
    walk.subFoldersLeftOut = names.subFoldersLeftOut;
    return walk;
}

} // namespace tonalis
