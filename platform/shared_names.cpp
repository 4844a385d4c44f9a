#include "shared_names.h"

#include "files.h"
#include "paths.h"
#include "text.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>
#include <string_view>

namespace tonalis {

namespace {

// Where a folder stands on disk: the identity of the folder, or of its nearest existing folder
// (`existing`) with the rest of the path below it as text.
struct Place {
    std::optional<FileIdentity> id;
    std::string rest;
    std::string existing;
};

Place placeOf(const std::string& folder) {
    Place place;
    const std::string root(1, separator());
    std::string existing = folder.empty() ? "." : folder;
    std::string rest;
    for (;;) {
        if (auto id = fileIdentity(existing)) {
            place.id = id;
            place.rest = std::move(rest);
            place.existing = std::move(existing);
            return place;
        }
        // The part of `existing` below the folder above it goes in front of the rest.
        std::string up;
        std::size_t below = 0;
        if (const auto parent = textBeforeLastSeparator(existing)) {
            up = *parent;
            below = up.size();
        } else if (existing != root && existing.starts_with(root)) {
            up = root; // a folder directly in the root
            below = 1;
        } else if (existing != "." && !existing.starts_with(root)) {
            up = "."; // a relative path: below the current folder
        } else {
            place.rest = folder; // nothing of it exists: compared as written
            return place;
        }
        rest.insert(0, std::string_view(existing).substr(below));
        if (up == ".")
            rest.insert(0, root);
        existing = std::move(up);
    }
}

// Each run of neighbours in [first, last) that `same` finds equal to the run's first, as a
// range.
template <typename It, typename Same, typename Run>
void forEachRun(It first, It last, Same same, Run run) {
    while (first != last) {
        It end = std::next(first);
        while (end != last && same(*first, *end))
            ++end;
        run(first, end);
        first = end;
    }
}

} // namespace

std::vector<std::pair<std::size_t, std::size_t>>
sharedNewFiles(const std::vector<NewFileName>& files) {
    std::vector<std::string> folders;
    std::map<std::string_view, std::size_t> folderAt;
    std::vector<NewFileInFolder> inFolders;
    inFolders.reserve(files.size());
    for (const NewFileName& file : files) {
        const auto [at, added] = folderAt.emplace(file.folder, folders.size());
        if (added)
            folders.push_back(file.folder);
        inFolders.push_back({at->second, file.name});
    }
    return sharedNewFiles(folders, inFolders);
}

std::vector<std::pair<std::size_t, std::size_t>>
sharedNewFiles(const std::vector<std::string>& folders, const std::vector<NewFileInFolder>& files) {
    // Each folder's place, found once for each text, and two numbers for it: one for each
    // place, and one for each place in capitals.
    std::map<std::string, Place> placeByText;
    std::vector<const Place*> places(folders.size());
    std::map<std::pair<std::optional<FileIdentity>, std::string>, std::uint32_t> exactPlaces;
    std::map<std::pair<std::optional<FileIdentity>, std::string>, std::uint32_t> foldedPlaces;
    std::vector<std::uint32_t> exactPlace(folders.size());
    std::vector<std::uint32_t> foldedPlace(folders.size());
    for (std::size_t f = 0; f < folders.size(); ++f) {
        auto known = placeByText.find(folders[f]);
        if (known == placeByText.end())
            known = placeByText.emplace(folders[f], placeOf(folders[f])).first;
        const Place& place = known->second;
        places[f] = &place;
        exactPlace[f] =
            exactPlaces.emplace(std::pair(place.id, place.rest), static_cast<std::uint32_t>(f))
                .first->second;
        foldedPlace[f] =
            foldedPlaces
                .emplace(std::pair(place.id, toUpper(place.rest)), static_cast<std::uint32_t>(f))
                .first->second;
    }

    // The files in the order of their place and name, the first of each run of equal ones the
    // earliest: the others share its path.
    std::vector<std::pair<std::size_t, std::size_t>> shared;
    std::vector<bool> repeats(files.size());
    std::vector<std::uint32_t> order(files.size());
    std::iota(order.begin(), order.end(), 0u);
    auto exactKey = [&](std::uint32_t i) {
        return std::pair(exactPlace[files[i].folder], files[i].name);
    };
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return exactKey(a) != exactKey(b) ? exactKey(a) < exactKey(b) : a < b;
    });
    forEachRun(
        order.begin(), order.end(),
        [&](std::uint32_t a, std::uint32_t b) { return exactKey(a) == exactKey(b); },
        [&](auto first, auto end) {
            for (auto i = std::next(first); i != end; ++i) {
                repeats[*i] = true;
                shared.emplace_back(*first, *i);
            }
        });

    // The same in capitals, where the folder's file system ignores letter case: sorted by a
    // hash of the capitals, and a run of equal hashes by the capitals themselves.
    std::vector<std::uint64_t> hashes(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        hashes[i] = std::hash<std::string>{}(toUpper(files[i].name));
    std::map<std::string, bool> folds; // by an existing folder, asked only when it matters
    auto sharesFolded = [&](std::uint32_t first, std::uint32_t i) {
        if (repeats[i])
            return;
        // Nothing of the folder exists: whether its names fold cannot be told, so they do.
        const Place& place = *places[files[i].folder];
        auto probed = folds.find(place.existing);
        if (probed == folds.end())
            probed =
                folds.emplace(place.existing, place.id ? foldsLetterCase(place.existing) : true)
                    .first;
        if (probed->second)
            shared.emplace_back(first, i);
    };
    auto hashKey = [&](std::uint32_t i) {
        return std::pair(foldedPlace[files[i].folder], hashes[i]);
    };
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return hashKey(a) != hashKey(b) ? hashKey(a) < hashKey(b) : a < b;
    });
    forEachRun(
        order.begin(), order.end(),
        [&](std::uint32_t a, std::uint32_t b) { return hashKey(a) == hashKey(b); },
        [&](auto from, auto to) {
            if (std::distance(from, to) < 2)
                return;
            std::vector<std::pair<std::string, std::uint32_t>> run; // capitals, file
            for (auto k = from; k != to; ++k)
                run.emplace_back(toUpper(files[*k].name), *k);
            std::sort(run.begin(), run.end());
            forEachRun(
                run.begin(), run.end(),
                [](const auto& a, const auto& b) { return a.first == b.first; },
                [&](auto first, auto end) {
                    for (auto i = std::next(first); i != end; ++i)
                        sharesFolded(first->second, i->second);
                });
        });
    std::sort(shared.begin(), shared.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    return shared;
}

} // namespace tonalis
