#include "remap_report.h"

#include <map>
#include <set>

namespace tonalis::cli {

using nlohmann::ordered_json;

namespace {

enum class Fate : std::uint8_t { Moved, Removed, Kept };

Fate fateOf(const NoteRules& rules, std::uint8_t note) {
    const NoteRule& rule = rules[note];
    if (!rule.kept)
        return Fate::Removed;
    return rule.target != note ? Fate::Moved : Fate::Kept;
}

struct FateCounts {
    std::uint64_t moved = 0, removed = 0, kept = 0;
};

FateCounts countFates(const std::vector<NoteCount>& counts, const NoteRules& rules) {
    FateCounts f;
    for (const NoteCount& n : counts) {
        switch (fateOf(rules, n.note)) {
        case Fate::Moved:
            f.moved += n.count;
            break;
        case Fate::Removed:
            f.removed += n.count;
            break;
        case Fate::Kept:
            f.kept += n.count;
            break;
        }
    }
    return f;
}

} // namespace

bool allNotesRemoved(const FileResult& result, const NoteRules& rules) {
    if (result.status != FileStatus::Unchanged || result.notes.empty())
        return false;
    const FateCounts f = countFates(result.notes, rules);
    return f.moved == 0 && f.kept == 0;
}

RemapTotals totals(const std::vector<FileResult>& results, const NoteRules& rules) {
    RemapTotals t;
    for (const FileResult& r : results) {
        if (r.damaged)
            ++t.damaged;
        switch (r.status) {
        case FileStatus::Skipped:
            ++t.skipped;
            continue; // not read
        case FileStatus::Refused:
            ++t.conflicts;
            continue;
        case FileStatus::Written:
            ++t.written;
            if (r.replaced)
                ++t.replacing;
            break;
        case FileStatus::Unchanged:
            ++(allNotesRemoved(r, rules) ? t.allNotesRemoved : t.unchanged);
            break;
        case FileStatus::Failed:
            ++t.failed;
            continue; // its notes went nowhere
        }
        const FateCounts notes = countFates(r.notes, rules);
        t.notesMoved += notes.moved;
        t.notesRemoved += notes.removed;
        t.notesKept += notes.kept;
        const FateCounts pressure = countFates(r.keyPressure, rules);
        t.keyPressureMoved += pressure.moved;
        t.keyPressureRemoved += pressure.removed;
        t.keyPressureKept += pressure.kept;
        for (std::uint32_t n : r.otherChannels)
            t.notesOnOtherChannels += n;
    }
    t.read = results.size() - t.skipped - t.conflicts;
    return t;
}

std::string summaryLine(const RemapTotals& t, bool dryRun) {
    const std::string replacing =
        t.replacing
            ? std::to_string(t.replacing) + (dryRun ? " replacing a file" : " replaced a file")
            : "";
    std::string line = "Files: " + std::to_string(t.read) + " read, " + std::to_string(t.written);
    if (dryRun)
        line += " to write (" + (replacing.empty() ? "" : replacing + "; ") +
                "dry run: nothing written), ";
    else
        line += " written" + (replacing.empty() ? "" : " (" + replacing + ")") + ", ";
    line += std::to_string(t.unchanged) + " unchanged, ";
    if (t.allNotesRemoved != 0)
        line += std::to_string(t.allNotesRemoved) + " with all notes removed (no new file), ";
    line +=
        std::to_string(t.failed) + " failed" +
        (t.skipped ? ", " + std::to_string(t.skipped) + " skipped" : "") +
        (t.conflicts ? ", " + std::to_string(t.conflicts) + " in conflict (a real run is refused)"
                     : "") +
        (t.damaged ? ", " + std::to_string(t.damaged) + " damaged" : "") +
        (t.foldersNotSearched
             ? ", " + std::to_string(t.foldersNotSearched) +
                   (t.foldersNotSearched == 1 ? " folder" : " folders") + " not searched"
             : "") +
        (t.appleDoubleSkipped
             ? ", " + std::to_string(t.appleDoubleSkipped) + " AppleDouble " +
                   (t.appleDoubleSkipped == 1 ? "file" : "files") + " (._*) skipped"
             : "") +
        ". Notes: " + std::to_string(t.notesMoved) + " moved, " + std::to_string(t.notesRemoved) +
        " removed, " + std::to_string(t.notesKept) + " kept";
    if (t.notesOnOtherChannels != 0)
        line +=
            ", " + std::to_string(t.notesOnOtherChannels) + " on other channels left as they were";
    return line + ".";
}

namespace {

const char* statusName(const FileResult& r, const NoteRules& rules, bool dryRun) {
    switch (r.status) {
    case FileStatus::Written:
        return dryRun ? "would be written" : "written";
    case FileStatus::Unchanged:
        return allNotesRemoved(r, rules) ? "all notes removed" : "unchanged";
    case FileStatus::Skipped:
        return "skipped";
    case FileStatus::Refused:
        return "conflict";
    case FileStatus::Failed:
        break;
    }
    return "failed";
}

// The new file's place is named for a file that has one, written or not; an earlier run's
// new file, left alone, has none.
bool namesOutput(const PlannedFile& file, FileStatus status) {
    return status == FileStatus::Written || status == FileStatus::Refused ||
           (status == FileStatus::Skipped && file.action != OutputAction::Earlier);
}

} // namespace

std::string fileLine(const PlannedFile& file, const FileResult& r, const NoteRules& rules,
                     bool dryRun) {
    std::string line = shown(file.source);
    if (namesOutput(file, r.status))
        line += " -> " + shown(file.output);
    line += std::string(": ") + statusName(r, rules, dryRun);
    if (r.replaced)
        line += dryRun ? " (replacing the file there)" : " (replaced the file there)";
    if (r.status == FileStatus::Skipped)
        return line + " (" + file.why + ")";
    if (r.status == FileStatus::Refused)
        return line + ": " + file.why;
    if (r.status == FileStatus::Failed)
        return line;
    const FateCounts f = countFates(r.notes, rules);
    line += "; notes " + std::to_string(f.moved) + " moved, " + std::to_string(f.removed) +
            " removed, " + std::to_string(f.kept) + " kept";
    if (!r.warnings.empty())
        line += "; " + std::to_string(r.warnings.size()) + " warning" +
                (r.warnings.size() == 1 ? "" : "s");
    return line;
}

ordered_json remapReport(const ReportContext& context, const std::vector<PlannedFile>& files,
                         const std::vector<FileResult>& results, const NoteRules& rules) {
    const RemapTotals t = totals(results, rules);
    ordered_json report;
    report["version"] = kReportVersion;
    report["map"] = context.mapPath;
    report["dryRun"] = context.dryRun;
    ordered_json channelList = ordered_json::array();
    if (context.channels.empty()) {
        for (int c = 1; c <= 16; ++c)
            channelList.push_back(c);
    } else {
        for (int c : std::set<int>(context.channels.begin(), context.channels.end()))
            channelList.push_back(c);
    }
    report["channels"] = std::move(channelList);
    report["summary"] = {{"read", t.read},
                         {context.dryRun ? "wouldBeWritten" : "written", t.written},
                         {"replacing", t.replacing},
                         {"unchanged", t.unchanged},
                         {"allNotesRemoved", t.allNotesRemoved},
                         {"failed", t.failed},
                         {"skipped", t.skipped},
                         {"conflicts", t.conflicts},
                         {"damaged", t.damaged},
                         {"notesMoved", t.notesMoved},
                         {"notesRemoved", t.notesRemoved},
                         {"notesKept", t.notesKept},
                         {"notesOnOtherChannels", t.notesOnOtherChannels},
                         {"keyPressureMoved", t.keyPressureMoved},
                         {"keyPressureRemoved", t.keyPressureRemoved},
                         {"keyPressureKept", t.keyPressureKept}};
    // The counts that only some runs can give are there for those runs alone.
    ordered_json& summary = report["summary"];
    if (context.existing != Existing::Replace)
        summary.erase("replacing");
    if (context.existing != Existing::Skip)
        summary.erase("skipped");
    if (!context.dryRun)
        summary.erase("conflicts");
    report["foldersNotSearched"] = context.foldersNotSearched;
    ordered_json leftOut = ordered_json::array();
    for (const auto& [folder, count] : context.subFoldersNotSearched)
        leftOut.push_back({{"folder", folder}, {"subFolders", count}});
    report["subFoldersNotSearched"] = std::move(leftOut);
    report["appleDoubleSkipped"] = context.appleDoubleSkipped;
    ordered_json list = ordered_json::array();
    for (std::size_t i = 0; i < files.size() && i < results.size(); ++i) {
        const FileResult& r = results[i];
        ordered_json f;
        f["source"] = shown(files[i].source);
        f["status"] = statusName(r, rules, context.dryRun);
        f["output"] = namesOutput(files[i], r.status) ? ordered_json(shown(files[i].output))
                                                      : ordered_json(nullptr);
        if (r.replaced)
            f["replacing"] = true;
        if (r.status == FileStatus::Skipped)
            f["skipped"] = files[i].why;
        if (r.status == FileStatus::Refused)
            f["conflict"] = files[i].why;
        if (r.failure)
            f["error"] = failureText(*r.failure);
        if (!r.warnings.empty())
            f["warnings"] = r.warnings;
        ordered_json channels = ordered_json::object();
        ordered_json others = ordered_json::object();
        if (r.status != FileStatus::Failed) {
            // The notes and the key pressure of each channel and source note, in that order.
            std::map<std::pair<int, int>, std::pair<std::uint32_t, std::uint32_t>> counts;
            for (const NoteCount& n : r.notes)
                counts[{n.channel, n.note}].first = n.count;
            for (const NoteCount& n : r.keyPressure)
                counts[{n.channel, n.note}].second = n.count;
            for (const auto& [at, count] : counts) {
                const auto note = static_cast<std::uint8_t>(at.second);
                ordered_json entry = {{"notes", count.first}, {"keyPressure", count.second}};
                switch (fateOf(rules, note)) {
                case Fate::Removed:
                    entry["removed"] = true;
                    break;
                case Fate::Moved:
                    entry["movedTo"] = rules[note].target;
                    break;
                case Fate::Kept:
                    entry["keptAt"] = rules[note].target;
                    break;
                }
                channels[std::to_string(at.first + 1)][std::to_string(at.second)] = entry;
            }
            for (std::size_t c = 0; c < r.otherChannels.size(); ++c)
                if (r.otherChannels[c] != 0)
                    others[std::to_string(c + 1)] = r.otherChannels[c];
        }
        f["channels"] = std::move(channels);
        f["otherChannels"] = std::move(others);
        list.push_back(std::move(f));
    }
    report["files"] = std::move(list);
    return report;
}

std::string reportText(const ordered_json& report) {
    return report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

} // namespace tonalis::cli
