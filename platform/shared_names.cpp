#include "shared_names.h"

#include "files.h"
#include "paths.h"
#include "text.h"

#include <map>
#include <optional>
#include <tuple>

namespace tonalis {

namespace {

// Where a folder stands on disk: the identity of the folder, or of its nearest existing folder
// (`existing`) with the rest of the path below it as text.
struct Place {
    std::optional<FileIdentity> id;
    std::string rest;
    std::string existing;
};

// A place and a name, in the letter case written or in capitals.
using Key = std::tuple<std::optional<FileIdentity>, std::string, std::string>;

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

} // namespace

std::vector<std::pair<std::size_t, std::size_t>>
sharedNewFiles(const std::vector<NewFileName>& files) {
    std::vector<std::pair<std::size_t, std::size_t>> shared;
    std::map<std::string, Place> places; // by the folder's text, each found once
    std::map<std::string, bool> folds;   // by an existing folder, asked only when it matters
    std::map<Key, std::size_t> exact;
    std::map<Key, std::size_t> folded;
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto known = places.find(files[i].folder);
        if (known == places.end())
            known = places.emplace(files[i].folder, placeOf(files[i].folder)).first;
        const Place& place = known->second;
        if (const auto [at, added] = exact.emplace(Key{place.id, place.rest, files[i].name}, i);
            !added) {
            shared.emplace_back(at->second, i);
            continue;
        }
        const auto [at, added] =
            folded.emplace(Key{place.id, toUpper(place.rest), toUpper(files[i].name)}, i);
        if (added)
            continue;
        // Nothing of the folder exists: whether its names fold cannot be told, so they do.
        auto probed = folds.find(place.existing);
        if (probed == folds.end())
            probed =
                folds.emplace(place.existing, place.id ? foldsLetterCase(place.existing) : true)
                    .first;
        if (probed->second)
            shared.emplace_back(at->second, i);
    }
    return shared;
}

} // namespace tonalis
