#include "file_plan.h"

#include "files.h"
#include "paths.h"
#include "shared_names.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace tonalis::cli {

namespace {

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The key under which the file system finds a path: absolute (from `current`, the working
// folder asked once) and normal, and in one letter case where the file system ignores it.
std::string nameKey(const fs::path& p, const fs::path& current) {
    std::error_code ec;
    fs::path full;
    if (p.is_absolute())
        full = p;
    else if (!p.has_root_name() && !current.empty())
        full = current / p;
    else
        full = fs::absolute(p, ec);
    if (ec)
        full = p;
    std::string key = shown(full.lexically_normal());
    if (kNamesFoldLetterCase)
        key = lowerAscii(key);
    return key;
}

bool isRegular(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec); // follows links
}

fs::path outputName(const fs::path& source, const std::string& suffix) {
    return pathFromUtf8(baseName(shown(source.filename())) + suffix + ".mid");
}

bool isMidiPath(const fs::path& p) {
    return isMidiName(shown(p.filename()));
}

// What a folder argument holds: its "*.mid" regular files (and with `recursive` those below it)
// as paths relative to it, and a line for every folder that could not be listed in full.
//
// Folders reached through links are entered after the folder's own tree, each real folder once
// (known by its identity on disk), so a link never repeats a file and a loop of links ends.
class FolderWalk {
public:
    FolderWalk(const fs::path& top, bool recursive) : top_(top), recursive_(recursive) {}

    void run() {
        enter(fs::path());
        for (std::size_t i = 0; i < linked_.size(); ++i)
            enter(linked_[i]);
        std::sort(files_.begin(), files_.end());
    }
    std::vector<fs::path>& files() { return files_; }
    std::vector<std::string>& unsearched() { return unsearched_; }

private:
    fs::path at(const fs::path& relative) const {
        return relative.empty() ? top_ : top_ / relative;
    }

    void enter(const fs::path& relative) {
        const auto id = fileIdentity(shown(at(relative)));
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
        std::sort(entries.begin(), entries.end());
        std::error_code failure = ec;
        for (const fs::directory_entry& entry : entries) {
            std::error_code statusError;
            const fs::file_status status = entry.status(statusError); // follows links
            if (status.type() == fs::file_type::not_found)
                continue; // a dangling link, or gone since the listing
            if (statusError) {
                if (!failure)
                    failure = statusError;
                continue;
            }
            const fs::path name = relative / entry.path().filename();
            if (fs::is_regular_file(status)) {
                if (isMidiPath(entry.path()))
                    files_.push_back(name);
            } else if (recursive_ && fs::is_directory(status)) {
                std::error_code linkError;
                if (entry.is_symlink(linkError))
                    linked_.push_back(name);
                else
                    enter(name);
            }
        }
        if (failure)
            unsearched_.push_back(shown(folder) + ": folder not searched: " + failure.message());
    }

    fs::path top_;
    bool recursive_;
    std::set<FileIdentity> entered_;
    std::vector<fs::path> linked_; // folders reached through links, entered last
    std::vector<fs::path> files_;
    std::vector<std::string> unsearched_;
};

} // namespace

std::string shown(const fs::path& p) {
    return pathText(p);
}

Plan planRemap(const PlanRequest& request) {
    Plan plan;
    if (request.suffix.find_first_of("/\\") != std::string::npos)
        plan.errors.push_back("the suffix \"" + request.suffix + "\" holds a path separator");
    if (request.outFolder) {
        std::error_code ec;
        if (fs::exists(*request.outFolder, ec) && !fs::is_directory(*request.outFolder, ec))
            plan.errors.push_back(shown(*request.outFolder) + ": the output folder is a file");
    }
    if (!plan.errors.empty())
        return plan;
    std::error_code noFolder;
    const fs::path current = fs::current_path(noFolder);
    std::set<std::string> seenSources;
    auto add = [&](const fs::path& source, const fs::path& relative) {
        if (!seenSources.insert(nameKey(source, current)).second)
            return; // named twice: read once
        const fs::path folder =
            request.outFolder ? *request.outFolder / relative.parent_path() : source.parent_path();
        plan.files.push_back({source, folder / outputName(source, request.suffix)});
    };
    for (const std::string& argument : request.paths) {
        const fs::path path = pathFromUtf8(argument);
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            FolderWalk walk(path, request.recursive);
            walk.run();
            for (const fs::path& relative : walk.files())
                add(path / relative, relative);
            for (std::string& line : walk.unsearched())
                plan.unsearched.push_back(std::move(line));
        } else if (!fs::exists(path, ec)) {
            plan.errors.push_back(argument + ": no such file or folder");
        } else if (!isRegular(path)) {
            plan.errors.push_back(argument + ": not a regular file");
        } else if (!isMidiPath(path)) {
            plan.errors.push_back(argument + ": not a MIDI file (its name does not end in .mid)");
        } else {
            add(path, path.filename());
        }
    }
    if (!plan.errors.empty())
        return plan;

    // New files compared with the sources and with each other as the file system compares
    // names: a source by its identity on disk, new files by the rule the window's run applies.
    // Only a name that is taken can be a source under another name: the sources' identities
    // are asked for when one is.
    std::optional<std::set<FileIdentity>> sourceIds;
    auto isSource = [&](const std::string& output) {
        if (!sourceIds) {
            sourceIds.emplace();
            for (const PlannedFile& file : plan.files)
                if (const auto id = fileIdentity(shown(file.source)))
                    sourceIds->insert(*id);
        }
        const auto id = fileIdentity(output);
        return id && sourceIds->count(*id) != 0;
    };
    std::vector<NewFileName> newNames;
    for (const PlannedFile& file : plan.files)
        newNames.push_back({shown(file.output.parent_path()), shown(file.output.filename())});
    std::map<std::size_t, std::size_t> sharedWith; // a new file and the earlier one it repeats
    for (const auto& [earlier, later] : sharedNewFiles(newNames))
        sharedWith.emplace(later, earlier);
    for (std::size_t i = 0; i < plan.files.size(); ++i) {
        const PlannedFile& file = plan.files[i];
        const std::string output = shown(file.output);
        std::error_code ec;
        const bool taken = fs::exists(fs::symlink_status(file.output, ec));
        if ((taken && isSource(output)) || seenSources.count(nameKey(file.output, current)) != 0) {
            plan.conflicts.push_back(output + ": the new file of " + shown(file.source) +
                                     " would replace a source file");
            continue;
        }
        if (const auto at = sharedWith.find(i); at != sharedWith.end()) {
            plan.conflicts.push_back(shown(file.source) + " and " +
                                     shown(plan.files[at->second].source) +
                                     " would both be written to " + output);
            continue;
        }
        if (taken)
            plan.conflicts.push_back(output + ": the new file of " + shown(file.source) +
                                     " would replace a file that exists");
    }
    return plan;
}

} // namespace tonalis::cli
