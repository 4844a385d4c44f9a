#include "file_plan.h"

#include "files.h"
#include "folder_walk.h"
#include "paths.h"
#include "shared_names.h"

#include <algorithm>
#include <map>
#include <set>

namespace tonalis::cli {

namespace {

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The key under which the file system finds a path: absolute and normal, and in one letter
// case where the file system ignores it.
std::string nameKey(const fs::path& p) {
    std::error_code ec;
    fs::path full = fs::absolute(p, ec);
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
    return pathFromUtf8(newStandardMidiName(shown(source.filename()), suffix));
}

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
    std::set<std::string> seenSources;
    std::set<std::string> skipped; // AppleDouble files
    auto add = [&](const fs::path& source, const fs::path& relative) {
        if (!seenSources.insert(nameKey(source)).second)
            return; // named twice: read once
        const fs::path folder =
            request.outFolder ? *request.outFolder / relative.parent_path() : source.parent_path();
        plan.files.push_back({source, folder / outputName(source, request.suffix)});
    };
    for (const std::string& argument : request.paths) {
        const fs::path path = pathFromUtf8(argument);
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            FolderWalkOptions options;
            options.takes = isStandardMidiName;
            options.recursive = request.recursive;
            options.throughLinks = true;
            options.skipAppleDouble = true;
            options.order = FolderWalkOptions::Order::ByPath;
            const FolderWalk walk = walkFolder(path, options);
            for (const fs::path& relative : walk.files)
                add(path / relative, relative);
            for (const UnsearchedFolder& folder : walk.unsearched)
                plan.unsearched.push_back(shown(folder.folder) +
                                          ": folder not searched: " + folder.reason.message());
            if (walk.subFoldersLeftOut != 0)
                plan.subFoldersLeftOut.push_back({argument, walk.subFoldersLeftOut});
            for (const fs::path& relative : walk.appleDouble)
                skipped.insert(nameKey(path / relative));
        } else if (!fs::exists(path, ec)) {
            plan.errors.push_back(argument + ": no such file or folder");
        } else if (!isRegular(path)) {
            plan.errors.push_back(argument + ": not a regular file");
        } else if (!isStandardMidiName(shown(path.filename()))) {
            plan.errors.push_back(argument + ": not a MIDI file (its name does not end in .mid)");
        } else if (isAppleDoubleName(shown(path.filename()))) {
            skipped.insert(nameKey(path));
        } else {
            add(path, path.filename());
        }
    }
    plan.appleDoubleSkipped = skipped.size();
    if (!plan.errors.empty())
        return plan;

    // New files compared with the sources and with each other as the file system compares
    // names: a source by its identity on disk, new files by the rule the window's run applies.
    std::set<FileIdentity> sourceIds;
    std::vector<NewFileName> newNames;
    for (const PlannedFile& file : plan.files) {
        if (const auto id = fileIdentity(shown(file.source)))
            sourceIds.insert(*id);
        newNames.push_back({shown(file.output.parent_path()), shown(file.output.filename())});
    }
    std::map<std::size_t, std::size_t> sharedWith; // a new file and the earlier one it repeats
    for (const auto& [earlier, later] : sharedNewFiles(newNames))
        sharedWith.emplace(later, earlier);
    for (std::size_t i = 0; i < plan.files.size(); ++i) {
        const PlannedFile& file = plan.files[i];
        const std::string output = shown(file.output);
        if (const auto id = fileIdentity(output);
            (id && sourceIds.count(*id) != 0) || seenSources.count(nameKey(file.output)) != 0) {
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
        std::error_code ec;
        if (fs::exists(fs::symlink_status(file.output, ec)))
            plan.conflicts.push_back(output + ": the new file of " + shown(file.source) +
                                     " would replace a file that exists");
    }
    return plan;
}

} // namespace tonalis::cli
