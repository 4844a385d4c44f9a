#include "file_plan.h"

#include "files.h"
#include "folder_walk.h"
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
    std::error_code noFolder;
    const fs::path current = fs::current_path(noFolder);
    std::set<std::string> seenSources;
    std::set<std::string> skipped; // AppleDouble files
    auto add = [&](const fs::path& source, const fs::path& relative) {
        if (!seenSources.insert(nameKey(source, current)).second)
            return; // named twice: read once
        const fs::path folder =
            request.outFolder ? *request.outFolder / relative.parent_path() : source.parent_path();
        PlannedFile planned;
        planned.source = source;
        planned.output = folder / outputName(source, request.suffix);
        plan.files.push_back(std::move(planned));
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
                skipped.insert(nameKey(path / relative, current));
        } else if (!fs::exists(path, ec)) {
            plan.errors.push_back(argument + ": no such file or folder");
        } else if (!isRegular(path)) {
            plan.errors.push_back(argument + ": not a regular file");
        } else if (!isStandardMidiName(shown(path.filename()))) {
            plan.errors.push_back(
                argument + ": not a MIDI file (its name does not end in .mid, .midi or .kar)");
        } else if (isAppleDoubleName(shown(path.filename()))) {
            skipped.insert(nameKey(path, current));
        } else {
            add(path, path.filename());
        }
    }
    plan.appleDoubleSkipped = skipped.size();
    // The planning sets go as soon as they are done with: with many files they weigh about as
    // much as the plan itself, and they are not held all at once.
    std::set<std::string>().swap(seenSources);
    std::set<std::string>().swap(skipped);
    if (!plan.errors.empty())
        return plan;

    // New files compared with the sources and with each other as the file system compares
    // names: a source by its identity on disk, new files by the rule the window's run applies.
    // Only a name that is taken can be a source under another name: the sources' identities
    // are asked for when one is.
    std::optional<std::map<FileIdentity, std::size_t>> sourceIds;
    auto sourceWithId = [&](const FileIdentity& id) -> std::optional<std::size_t> {
        if (!sourceIds) {
            sourceIds.emplace();
            for (std::size_t i = 0; i < plan.files.size(); ++i)
                if (const auto sourceId = fileIdentity(shown(plan.files[i].source)))
                    sourceIds->emplace(*sourceId, i);
        }
        const auto at = sourceIds->find(id);
        return at == sourceIds->end() ? std::nullopt : std::optional<std::size_t>(at->second);
    };
    std::map<std::string, std::size_t> sourceKeys;
    for (std::size_t i = 0; i < plan.files.size(); ++i)
        sourceKeys.emplace(nameKey(plan.files[i].source, current), i);
    // Whether anything stands at a new file's place (a dangling link too), the source there, if
    // any (a link to a source counts as the source), and whether the new file's name is another
    // source's own (no link between them): an earlier run's new file found as a source.
    std::vector<bool> taken(plan.files.size());
    std::vector<std::optional<std::size_t>> sourceAt(plan.files.size());
    std::vector<bool> earlier(plan.files.size());
    for (std::size_t i = 0; i < plan.files.size(); ++i) {
        const PlannedFile& file = plan.files[i];
        std::error_code ec;
        taken[i] = fs::exists(fs::symlink_status(file.output, ec));
        if (const auto at = sourceKeys.find(nameKey(file.output, current));
            at != sourceKeys.end()) {
            sourceAt[i] = at->second;
            earlier[i] = at->second != i;
        } else if (const auto id = taken[i] ? fileIdentity(shown(file.output)) : std::nullopt) {
            if ((sourceAt[i] = sourceWithId(*id)))
                earlier[i] = *sourceAt[i] != i && !fs::is_symlink(file.output, ec);
        }
    }
    std::map<std::string, std::size_t>().swap(sourceKeys);
    // Skipping, a source that another source's new file names is an earlier run's new file.
    if (request.existing == Existing::Skip)
        for (std::size_t i = 0; i < plan.files.size(); ++i)
            if (earlier[i]) {
                plan.files[*sourceAt[i]].action = OutputAction::Earlier;
                plan.files[*sourceAt[i]].why = "the new file of " + shown(plan.files[i].source);
            }
    std::map<std::size_t, std::size_t> sharedWith; // a new file and the earlier one it repeats
    {
        std::vector<NewFileName> newNames;
        newNames.reserve(plan.files.size());
        for (const PlannedFile& file : plan.files)
            newNames.push_back({shown(file.output.parent_path()), shown(file.output.filename())});
        for (const auto& [earlier, later] : sharedNewFiles(newNames))
            sharedWith.emplace(later, earlier);
    }
    // Files to be replaced, by their identity: two names of one file (a link to another new
    // file) would have one source's new file replaced by another's.
    std::map<FileIdentity, std::size_t> replaced;
    auto refuse = [&plan](std::size_t i, std::string message, std::string why) {
        plan.conflicts.push_back(std::move(message));
        plan.files[i].action = OutputAction::Refused;
        plan.files[i].why = std::move(why);
    };
    // Both sources of one new file are refused; the message names the pair once.
    auto refuseShared = [&](std::size_t earlier, std::size_t later) {
        const std::string first = shown(plan.files[earlier].source);
        const std::string second = shown(plan.files[later].source);
        refuse(later,
               second + " and " + first + " would both be written to " +
                   shown(plan.files[later].output),
               "the new file would also be the new file of " + first);
        if (plan.files[earlier].action != OutputAction::Refused) {
            plan.files[earlier].action = OutputAction::Refused;
            plan.files[earlier].why = "the new file would also be the new file of " + second;
        }
    };
    for (std::size_t i = 0; i < plan.files.size(); ++i) {
        PlannedFile& file = plan.files[i];
        if (file.action == OutputAction::Earlier)
            continue;
        const std::string output = shown(file.output);
        if (sourceAt[i]) {
            if (request.existing == Existing::Skip && *sourceAt[i] != i) {
                file.action = OutputAction::Skip; // a source stays as it is all the same
                file.why = "output exists";
                continue;
            }
            plan.earlierOutputs = plan.earlierOutputs || earlier[i];
            refuse(i,
                   output + ": the new file of " + shown(file.source) +
                       " would replace a source file",
                   "the new file would replace a source file");
            continue;
        }
        if (const auto at = sharedWith.find(i);
            at != sharedWith.end() && plan.files[at->second].action != OutputAction::Earlier &&
            plan.files[at->second].action != OutputAction::Skip) {
            refuseShared(at->second, i);
            continue;
        }
        if (!taken[i])
            continue; // nothing there, not even a dangling link
        switch (request.existing) {
        case Existing::Refuse:
            plan.outputsExist = true;
            refuse(i,
                   output + ": the new file of " + shown(file.source) +
                       " would replace a file that exists",
                   "the new file would replace a file that exists");
            break;
        case Existing::Skip:
            file.action = OutputAction::Skip;
            file.why = "output exists";
            break;
        case Existing::Replace:
            if (const auto id = fileIdentity(output); id && !isRegular(file.output)) {
                refuse(i,
                       output + ": the new file of " + shown(file.source) +
                           " would replace something that is not a regular file",
                       "the new file would replace something that is not a regular file");
            } else if (id && !replaced.emplace(*id, i).second) {
                refuseShared(replaced.at(*id), i);
            } else {
                file.action = OutputAction::Replace;
            }
            break;
        }
    }
    return plan;
}

} // namespace tonalis::cli
