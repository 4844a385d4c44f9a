#include "file_plan.h"

#include "files.h"
#include "folder_names.h"
#include "folder_walk.h"
#include "paths.h"
#include "shared_names.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string_view>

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

// A name compared as the file system compares names: in one letter case where it ignores it.
bool nameBefore(std::string_view a, std::string_view b) {
    if (!kNamesFoldLetterCase)
        return a < b;
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        return static_cast<unsigned char>(lower(x)) < static_cast<unsigned char>(lower(y));
    });
}

bool sameName(std::string_view a, std::string_view b) {
    return !nameBefore(a, b) && !nameBefore(b, a);
}

// The key of the folder that `file` (named `name`) is in: the file's key without the name.
std::string folderKey(const fs::path& file, std::string_view name, const fs::path& current) {
    std::string key = nameKey(file, current);
    if (key.size() > name.size() &&
        sameName(std::string_view(key).substr(key.size() - name.size()), name)) {
        key.resize(key.size() - name.size());
    } else {
#ifdef _WIN32
        const std::size_t end = key.find_last_of("/\\");
#else
        const std::size_t end = key.find_last_of('/');
#endif
        key.resize(end == std::string::npos ? 0 : end + 1);
    }
    return key;
}

using Text = fs::path::string_type;

// The text that a folder puts before a name joined to it with fs::path's `/`.
Text joinedBefore(const fs::path& folder) {
    Text text = (folder / "x").native();
    text.pop_back();
    return text;
}

} // namespace

std::string shown(const fs::path& p) {
    return pathText(p);
}

// Builds a plan's files and reads them back while it decides.
struct PlanMaker {
    PlannedFiles& files;

    std::uint32_t folder(Text source, Text output, bool whole) {
        files.folders_.push_back({std::move(source), std::move(output), whole});
        return static_cast<std::uint32_t>(files.folders_.size() - 1);
    }
    void file(std::uint32_t folder, std::string_view name, bool link) {
        files.entries_.push_back({folder, static_cast<std::uint32_t>(files.names_.size()),
                                  static_cast<std::uint32_t>(name.size()), OutputAction::WriteNew,
                                  link});
        files.names_ += name;
    }
    void newNamesEndIn(const std::string& suffix) { files.suffix_ = suffix; }
    // Room for `more` files whose names take `bytes`.
    void reserve(std::size_t more, std::size_t bytes) {
        files.entries_.reserve(files.entries_.size() + more);
        files.names_.reserve(files.names_.size() + bytes);
    }
    bool whole(std::uint32_t folder) const { return files.folders_[folder].whole; }
    std::size_t size() const { return files.entries_.size(); }
    std::size_t folders() const { return files.folders_.size(); }
    std::uint32_t folderOf(std::size_t i) const { return files.entries_[i].folder; }
    std::string_view name(std::size_t i) const {
        const auto& entry = files.entries_[i];
        return std::string_view(files.names_).substr(entry.nameAt, entry.nameSize);
    }
    fs::path source(std::size_t i) const {
        const auto& folder = files.folders_[folderOf(i)];
        return folder.whole ? fs::path(folder.source)
                            : fs::path(folder.source + nativeName(name(i)));
    }
    // The new file of file i, whose name is `newName`.
    fs::path output(std::size_t i, std::string_view newName) const {
        const auto& folder = files.folders_[folderOf(i)];
        return folder.whole ? fs::path(folder.output)
                            : fs::path(folder.output + nativeName(newName));
    }
    OutputAction action(std::size_t i) const { return files.entries_[i].action; }
    bool link(std::size_t i) const { return files.entries_[i].link; }
    void set(std::size_t i, OutputAction action, std::string why = {}) {
        files.entries_[i].action = action;
        if (why.empty())
            files.whys_.erase(i);
        else
            files.whys_.insert_or_assign(i, std::move(why));
    }
    // Keeps the files for which `keep` is true, in their order.
    void keepOnly(const std::vector<bool>& keep) {
        std::size_t to = 0;
        for (std::size_t i = 0; i < files.entries_.size(); ++i)
            if (keep[i])
                files.entries_[to++] = files.entries_[i];
        files.entries_.resize(to);
    }
};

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
    PlanMaker make{plan.files};
    make.newNamesEndIn(request.suffix);
    // Each folder's key, and that of its new files' folder, as numbers: a file's key is its
    // folder's and its name.
    std::map<std::string, std::uint32_t> keyNumbers;
    auto keyNumber = [&keyNumbers](std::string key) {
        return keyNumbers.emplace(std::move(key), static_cast<std::uint32_t>(keyNumbers.size()))
            .first->second;
    };
    std::vector<std::uint32_t> sourceKey;
    std::vector<std::uint32_t> outputKey;
    // A folder of the plan for the files of `sourceFolder` (`source` is one of them, named
    // `name`) whose new files go to `outputFolder`.
    auto addFolder = [&](const fs::path& sourceFolder, const fs::path& source,
                         const std::string& name, const fs::path& outputFolder) {
        const std::string newName = newStandardMidiName(name, request.suffix);
        const fs::path output = outputFolder / nativeName(newName);
        const bool whole = joinedBefore(sourceFolder) + nativeName(name) != source.native();
        const std::uint32_t folder =
            whole ? make.folder(source.native(), output.native(), true)
                  : make.folder(joinedBefore(sourceFolder), joinedBefore(outputFolder), false);
        sourceKey.push_back(keyNumber(folderKey(source, name, current)));
        outputKey.push_back(keyNumber(folderKey(output, newName, current)));
        return folder;
    };
    std::map<Text, std::uint32_t> namedFileFolders; // files named on their own, by their folder
    std::set<std::string> skipped;                  // AppleDouble files
    for (const std::string& argument : request.paths) {
        const fs::path path = pathFromUtf8(argument);
        std::error_code ec;
        // What the path names, through a link: one look for a path that is no link.
        const fs::file_status entry = fs::symlink_status(path, ec);
        const bool link = fs::is_symlink(entry);
        const fs::file_status status = link ? fs::status(path, ec) : entry;
        if (fs::is_directory(status)) {
            FolderWalkOptions options;
            options.takes = isStandardMidiName;
            options.recursive = request.recursive;
            options.throughLinks = true;
            options.skipAppleDouble = true;
            options.order = FolderWalkOptions::Order::ByPath;
            const FolderWalkNames walk = walkFolderNames(path, options);
            constexpr std::uint32_t kNone = UINT32_MAX;
            std::vector<std::uint32_t> folders(walk.folders.size(), kNone); // of the plan
            make.reserve(walk.files.size(), walk.names.size());
            for (const FolderWalkNames::File& file : walk.files) {
                const std::string_view name = walk.name(file);
                std::uint32_t folder = folders[file.folder];
                if (folder == kNone) {
                    const fs::path& below = walk.folders[file.folder];
                    const fs::path source = path / walk.path(file);
                    const fs::path outputFolder =
                        request.outFolder ? *request.outFolder / below : source.parent_path();
                    folder = addFolder(below.empty() ? path : path / below, source,
                                       std::string(name), outputFolder);
                    if (!make.whole(folder))
                        folders[file.folder] = folder;
                }
                make.file(folder, name, file.link);
            }
            for (const UnsearchedFolder& folder : walk.unsearched)
                plan.unsearched.push_back(shown(folder.folder) +
                                          ": folder not searched: " + folder.reason.message());
            if (walk.subFoldersLeftOut != 0)
                plan.subFoldersLeftOut.push_back({argument, walk.subFoldersLeftOut});
            for (const FolderWalkNames::File& file : walk.appleDouble)
                skipped.insert(nameKey(path / walk.path(file), current));
        } else if (!fs::exists(status)) {
            plan.errors.push_back(argument + ": no such file or folder");
        } else if (!fs::is_regular_file(status)) {
            plan.errors.push_back(argument + ": not a regular file");
        } else if (!isStandardMidiName(shown(path.filename()))) {
            plan.errors.push_back(
                argument + ": not a MIDI file (its name does not end in .mid, .midi or .kar)");
        } else if (isAppleDoubleName(shown(path.filename()))) {
            skipped.insert(nameKey(path, current));
        } else {
            const std::string name = shown(path.filename());
            const fs::path parent = path.parent_path();
            const Text before = joinedBefore(parent);
            const auto at = namedFileFolders.find(before);
            std::uint32_t folder = 0;
            if (at != namedFileFolders.end() &&
                before + path.filename().native() == path.native()) {
                folder = at->second;
            } else {
                const fs::path outputFolder =
                    request.outFolder ? *request.outFolder / fs::path() : parent;
                folder = addFolder(parent, path, name, outputFolder);
                if (!make.whole(folder))
                    namedFileFolders.emplace(before, folder);
            }
            make.file(folder, name, link);
        }
    }
    plan.appleDoubleSkipped = skipped.size();
    std::set<std::string>().swap(skipped);
    if (!plan.errors.empty())
        return plan;

    // Sources by their key: a file named twice is read once, the first time.
    const auto keyBefore = [&](const std::vector<std::uint32_t>& key, std::uint32_t a,
                               std::string_view nameA, std::uint32_t b, std::string_view nameB) {
        return key[a] != key[b] ? key[a] < key[b] : nameBefore(nameA, nameB);
    };
    std::vector<std::uint32_t> bySource(make.size());
    std::iota(bySource.begin(), bySource.end(), 0u);
    auto sortBySource = [&] {
        std::stable_sort(bySource.begin(), bySource.end(), [&](std::uint32_t a, std::uint32_t b) {
            return keyBefore(sourceKey, make.folderOf(a), make.name(a), make.folderOf(b),
                             make.name(b));
        });
    };
    sortBySource();
    {
        std::vector<bool> keep(make.size(), true);
        bool twice = false;
        for (std::size_t k = 1; k < bySource.size(); ++k) {
            const std::uint32_t a = bySource[k - 1], b = bySource[k];
            if (!keyBefore(sourceKey, make.folderOf(a), make.name(a), make.folderOf(b),
                           make.name(b))) {
                keep[b] = false; // stable: `a` came first
                twice = true;
            }
        }
        if (twice) {
            make.keepOnly(keep);
            bySource.resize(make.size());
            std::iota(bySource.begin(), bySource.end(), 0u);
            sortBySource();
        }
    }
    const std::size_t count = make.size();

    // The new files' names, one after another.
    std::string newNames;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> newNameAt(count);
    {
        std::size_t size = 0; // a new name is as long as its source's and the suffix
        for (std::size_t i = 0; i < count; ++i)
            size += make.name(i).size() + request.suffix.size();
        newNames.reserve(size);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::string newName = newStandardMidiName(make.name(i), request.suffix);
        newNameAt[i] = {static_cast<std::uint32_t>(newNames.size()),
                        static_cast<std::uint32_t>(newName.size())};
        newNames += newName;
    }
    auto newName = [&](std::size_t i) {
        return std::string_view(newNames).substr(newNameAt[i].first, newNameAt[i].second);
    };
    auto output = [&](std::size_t i) { return make.output(i, newName(i)); };
    auto sourceText = [&](std::size_t i) { return shown(make.source(i)); };
    auto outputText = [&](std::size_t i) { return shown(output(i)); };
    // The source whose key is that of file i's new file.
    auto sourceNamed = [&](std::size_t i) -> std::optional<std::size_t> {
        const std::uint32_t key = outputKey[make.folderOf(i)];
        const std::string_view name = newName(i);
        const auto at =
            std::partition_point(bySource.begin(), bySource.end(), [&](std::uint32_t s) {
                return sourceKey[make.folderOf(s)] != key ? sourceKey[make.folderOf(s)] < key
                                                          : nameBefore(make.name(s), name);
            });
        if (at != bySource.end() && sourceKey[make.folderOf(*at)] == key &&
            sameName(make.name(*at), name))
            return *at;
        return std::nullopt;
    };

    // New files compared with the sources and with each other as the file system compares
    // names: a source by its identity on disk, new files by the rule the window's run applies.
    // Only a name that is taken can be a source under another name: the sources' identities
    // are asked for when one is.
    std::optional<std::map<FileIdentity, std::size_t>> sourceIds;
    auto sourceWithId = [&](const FileIdentity& id) -> std::optional<std::size_t> {
        if (!sourceIds) {
            sourceIds.emplace();
            for (std::size_t i = 0; i < count; ++i)
                if (const auto sourceId = fileIdentity(sourceText(i)))
                    sourceIds->emplace(*sourceId, i);
        }
        const auto at = sourceIds->find(id);
        return at == sourceIds->end() ? std::nullopt : std::optional<std::size_t>(at->second);
    };
    // A file that no other name reaches, in a folder that holds no source, can be a source only
    // where a source is a link to it: then the folders' identities and those of the sources
    // that are links are asked for, not every source's.
    auto folderOf = [](const fs::path& file) {
        const fs::path folder = file.parent_path();
        return shown(folder.empty() ? fs::path(".") : folder);
    };
    bool sourceFoldersTold = false;
    std::optional<std::set<FileIdentity>> sourceFolderIds; // none: a folder could not be told
    auto sourceFolders = [&]() -> const std::optional<std::set<FileIdentity>>& {
        if (!sourceFoldersTold) {
            sourceFoldersTold = true;
            sourceFolderIds.emplace();
            std::vector<bool> asked(make.folders());
            for (std::size_t i = 0; i < count; ++i) {
                if (asked[make.folderOf(i)])
                    continue;
                asked[make.folderOf(i)] = true;
                const auto id = fileIdentity(folderOf(make.source(i)));
                if (!id) {
                    sourceFolderIds.reset();
                    break;
                }
                sourceFolderIds->insert(*id);
            }
        }
        return sourceFolderIds;
    };
    std::vector<std::int8_t> outputFolderHolds(make.folders(), -1); // by plan folder, once told
    auto outputFolderMayHoldSources = [&](std::size_t i) {
        std::int8_t& holds = outputFolderHolds[make.folderOf(i)];
        if (holds < 0) {
            const auto id = fileIdentity(folderOf(output(i)));
            const auto& sources = sourceFolders();
            holds = !id || !sources || sources->contains(*id);
        }
        return holds != 0;
    };
    std::optional<std::map<FileIdentity, std::size_t>> linkSourceIds;
    auto sourceLinkedTo = [&](const FileIdentity& id) -> std::optional<std::size_t> {
        if (!linkSourceIds) {
            linkSourceIds.emplace();
            for (std::size_t i = 0; i < count; ++i)
                if (make.link(i))
                    if (const auto sourceId = fileIdentity(sourceText(i)))
                        linkSourceIds->emplace(*sourceId, i);
        }
        const auto at = linkSourceIds->find(id);
        return at == linkSourceIds->end() ? std::nullopt : std::optional<std::size_t>(at->second);
    };
    // Whether anything stands at a new file's place (a dangling link too), the source there, if
    // any (a link to a source counts as the source), and whether the new file's name is another
    // source's own (no link between them): an earlier run's new file found as a source.
    // Each new files' folder is listed once: only a name that may be there is looked up.
    std::vector<const FolderNames*> listed(make.folders());
    std::map<Text, FolderNames> listings;
    std::vector<bool> taken(count);
    constexpr std::uint32_t kNoSource = UINT32_MAX;
    std::vector<std::uint32_t> sourceAt(count, kNoSource);
    std::vector<bool> earlier(count);
    for (std::size_t i = 0; i < count; ++i) {
        const fs::path file = output(i);
        const FolderNames*& names = listed[make.folderOf(i)];
        if (!names) {
            const fs::path folder = file.parent_path();
            names = &listings.try_emplace(folder.native(), folder).first->second;
        }
        const auto facts = names->mayHold(newName(i)) ? entryFacts(shown(file)) : std::nullopt;
        taken[i] = facts.has_value();
        if (const auto at = sourceNamed(i)) {
            sourceAt[i] = static_cast<std::uint32_t>(*at);
            earlier[i] = *at != i;
        } else if (facts) {
            std::optional<std::size_t> source;
            if (facts->onlyName && !outputFolderMayHoldSources(i))
                source = sourceLinkedTo(*facts->identity);
            else if (const auto id = facts->link ? fileIdentity(shown(file)) : facts->identity)
                source = sourceWithId(*id);
            if (source) {
                sourceAt[i] = static_cast<std::uint32_t>(*source);
                earlier[i] = *source != i && !facts->link;
            }
        }
    }
    std::vector<std::uint32_t>().swap(bySource);
    std::map<Text, FolderNames>().swap(listings);
    // Skipping, a source that another source's new file names is an earlier run's new file.
    if (request.existing == Existing::Skip)
        for (std::size_t i = 0; i < count; ++i)
            if (earlier[i])
                make.set(sourceAt[i], OutputAction::Earlier, "the new file of " + sourceText(i));
    std::map<std::size_t, std::size_t> sharedWith; // a new file and the earlier one it repeats
    {
        // Each plan folder's new files' folder, as the rule compares folders.
        std::vector<std::string> folders(make.folders());
        std::vector<bool> named(make.folders());
        std::vector<NewFileInFolder> newFiles;
        newFiles.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t folder = make.folderOf(i);
            if (!named[folder]) {
                folders[folder] = shown(output(i).parent_path());
                named[folder] = true;
            }
            newFiles.push_back({folder, newName(i)});
        }
        for (const auto& [earlier, later] : sharedNewFiles(folders, newFiles))
            sharedWith.emplace(later, earlier);
    }
    // Files to be replaced, by their identity: two names of one file (a link to another new
    // file) would have one source's new file replaced by another's.
    std::map<FileIdentity, std::size_t> replaced;
    auto refuse = [&](std::size_t i, std::string message, std::string why) {
        plan.conflicts.push_back(std::move(message));
        make.set(i, OutputAction::Refused, std::move(why));
    };
    // Both sources of one new file are refused; the message names the pair once.
    auto refuseShared = [&](std::size_t earlier, std::size_t later) {
        const std::string first = sourceText(earlier);
        const std::string second = sourceText(later);
        refuse(later, second + " and " + first + " would both be written to " + outputText(later),
               "the new file would also be the new file of " + first);
        if (make.action(earlier) != OutputAction::Refused)
            make.set(earlier, OutputAction::Refused,
                     "the new file would also be the new file of " + second);
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (make.action(i) == OutputAction::Earlier)
            continue;
        if (sourceAt[i] != kNoSource) {
            if (request.existing == Existing::Skip && sourceAt[i] != i) {
                make.set(i, OutputAction::Skip); // a source stays as it is all the same
                continue;
            }
            plan.earlierOutputs = plan.earlierOutputs || earlier[i];
            refuse(i,
                   outputText(i) + ": the new file of " + sourceText(i) +
                       " would replace a source file",
                   "the new file would replace a source file");
            continue;
        }
        if (const auto at = sharedWith.find(i); at != sharedWith.end() &&
                                                make.action(at->second) != OutputAction::Earlier &&
                                                make.action(at->second) != OutputAction::Skip) {
            refuseShared(at->second, i);
            continue;
        }
        if (!taken[i])
            continue; // nothing there, not even a dangling link
        switch (request.existing) {
        case Existing::Refuse:
            plan.outputsExist = true;
            refuse(i,
                   outputText(i) + ": the new file of " + sourceText(i) +
                       " would replace a file that exists",
                   "the new file would replace a file that exists");
            break;
        case Existing::Skip:
            make.set(i, OutputAction::Skip);
            break;
        case Existing::Replace: {
            const fs::path file = output(i);
            if (const auto id = fileIdentity(shown(file)); id && !isRegular(file)) {
                refuse(i,
                       shown(file) + ": the new file of " + sourceText(i) +
                           " would replace something that is not a regular file",
                       "the new file would replace something that is not a regular file");
            } else if (id && !replaced.emplace(*id, i).second) {
                refuseShared(replaced.at(*id), i);
            } else {
                make.set(i, OutputAction::Replace);
            }
            break;
        }
        }
    }
    return plan;
}

} // namespace tonalis::cli
