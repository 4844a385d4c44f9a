#include "folder_walk.h"

#include "files.h"
#include "paths.h"

#include <algorithm>
#include <set>

namespace fs = std::filesystem;

namespace tonalis {

namespace {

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

class Walker {
public:
    Walker(const fs::path& top, const FolderWalkOptions& options) : top_(top), options_(options) {}

    FolderWalk run() {
        enter(fs::path());
        for (std::size_t i = 0; i < linked_.size(); ++i)
            enter(linked_[i]);
        if (options_.order == FolderWalkOptions::Order::ByPath) {
            // Folders walked in order leave their files in order; only folders reached through
            // links, walked last, put some out of it.
            for (auto* files : {&result_.files, &result_.appleDouble})
                if (!std::is_sorted(files->begin(), files->end()))
                    std::sort(files->begin(), files->end());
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
        std::error_code ec;
        std::vector<fs::directory_entry> entries;
        fs::directory_iterator it(folder, ec);
        for (const fs::directory_iterator end; !ec && it != end; it.increment(ec))
            entries.push_back(*it);
        if (options_.order == FolderWalkOptions::Order::ByPath)
            // One folder's entries differ only in their names: their paths' text orders them
            // as their paths do.
            std::sort(entries.begin(), entries.end(),
                      [](const fs::directory_entry& a, const fs::directory_entry& b) {
                          return a.path().native() < b.path().native();
                      });
        std::error_code failure = ec;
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
            const fs::path name = entry.path().filename();
            if (fs::is_regular_file(status)) {
                take(relative / name, pathText(name));
            } else if (fs::is_directory(status)) {
                if (!options_.recursive) {
                    ++result_.subFoldersLeftOut;
                    continue;
                }
                std::error_code linkError;
                if (!entry.is_symlink(linkError))
                    enter(relative / name);
                else if (options_.throughLinks)
                    linked_.push_back(relative / name);
            }
        }
        if (failure)
            result_.unsearched.push_back({folder, failure});
    }

    void take(const fs::path& file, const std::string& name) {
        if (!options_.takes(name))
            return;
        if (options_.skipAppleDouble && isAppleDoubleName(name))
            result_.appleDouble.push_back(file);
        else
            result_.files.push_back(file);
    }

    fs::path top_;
    const FolderWalkOptions& options_;
    std::set<FileIdentity> entered_;
    std::vector<fs::path> linked_; // folders reached through links, entered last
    FolderWalk result_;
};

} // namespace

FolderWalk walkFolder(const fs::path& folder, const FolderWalkOptions& options) {
    return Walker(folder, options).run();
}

} // namespace tonalis
