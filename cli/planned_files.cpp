/*
 * Stores a plan as small entries that point into shared folder texts and one long string of names,
 * and rebuilds full paths when a file is asked for. Each access builds a new PlannedFile, so
 * changing the result does not change the plan.
 */
#include "planned_files.h"

#include "files.h"
#include "paths.h"

namespace tonalis::cli {

fs::path::string_type nativeName(std::string_view name) {
#ifdef _WIN32
    return pathFromUtf8(std::string(name)).native();
#else
    return fs::path::string_type(name);
#endif
}

PlannedFile PlannedFiles::operator[](std::size_t i) const {
    const Entry& entry = entries_[i];
    const Folder& folder = folders_[entry.folder];
    PlannedFile file;
    if (folder.whole) {
        file.source = folder.source;
        file.output = folder.output;
    } else {
        const std::string_view name(names_.data() + entry.nameAt, entry.nameSize);
        // Plain joining works because the folder text already ends in a separator where one is
        // needed.
        file.source = folder.source + nativeName(name);
        file.output = folder.output + nativeName(newStandardMidiName(name, suffix_));
    }
    file.action = entry.action;
    // A stored reason takes precedence over the standard one for Skip.
    if (const auto at = whys_.find(i); at != whys_.end())
        file.why = at->second;
    else if (entry.action == OutputAction::Skip)
        file.why = "output exists";
    return file;
}

void PlannedFiles::add(const PlannedFile& file) {
    const std::string name = pathText(file.source.filename());
    // Both positions are taken before the folder and name are appended, so they point at what is
    // added next.
    entries_.push_back({static_cast<std::uint32_t>(folders_.size()),
                        static_cast<std::uint32_t>(names_.size()),
                        static_cast<std::uint32_t>(name.size()), file.action, true});
    folders_.push_back({file.source.native(), file.output.native(), true});
    names_ += name;
    // Stores a reason only where operator[] could not derive it from the action.
    if (file.why != (file.action == OutputAction::Skip ? "output exists" : ""))
        whys_.emplace(entries_.size() - 1, file.why);
}

} // namespace tonalis::cli
