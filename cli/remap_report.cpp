#include "remap_report.h"

namespace tonalis::cli {

using nlohmann::ordered_json;

RemapTotals totals(const std::vector<FileResult>& results, const NoteRules& rules) {
    RemapTotals t;
    t.read = results.size();
    for (const FileResult& r : results) {
        if (r.damaged)
            ++t.damaged;
        switch (r.status) {
        case FileStatus::Written:
            ++t.written;
            break;
        case FileStatus::Unchanged:
            ++t.unchanged;
            break;
        case FileStatus::Failed:
            ++t.failed;
            continue; // its notes went nowhere
        }
        for (const NoteCount& n : r.notes) {
            const NoteRule& rule = rules[n.note];
            if (!rule.kept)
                t.notesRemoved += n.count;
            else if (rule.target != n.note)
                t.notesMoved += n.count;
            else
                t.notesKept += n.count;
        }
    }
    return t;
}

std::string summaryLine(const RemapTotals& t, bool dryRun) {
    return "Files: " + std::to_string(t.read) + " read, " + std::to_string(t.written) +
           (dryRun ? " to write (dry run: nothing written), " : " written, ") +
           std::to_string(t.unchanged) + " unchanged, " + std::to_string(t.failed) + " failed" +
           (t.damaged ? ", " + std::to_string(t.damaged) + " damaged" : "") +
           ". Notes: " + std::to_string(t.notesMoved) + " moved, " +
           std::to_string(t.notesRemoved) + " removed, " + std::to_string(t.notesKept) + " kept.";
}

namespace {

const char* statusName(FileStatus s, bool dryRun) {
    switch (s) {
    case FileStatus::Written:
        return dryRun ? "would be written" : "written";
    case FileStatus::Unchanged:
        return "unchanged";
    case FileStatus::Failed:
        break;
    }
    return "failed";
}

} // namespace

ordered_json remapReport(const ReportContext& context, const std::vector<PlannedFile>& files,
                         const std::vector<FileResult>& results, const NoteRules& rules) {
    const RemapTotals t = totals(results, rules);
    ordered_json report;
    report["map"] = context.mapPath;
    report["dryRun"] = context.dryRun;
    if (context.channels.empty())
        report["channels"] = "all";
    else
        report["channels"] = context.channels;
    report["summary"] = {{"read", t.read},
                         {"written", t.written},
                         {"unchanged", t.unchanged},
                         {"failed", t.failed},
                         {"damaged", t.damaged},
                         {"notesMoved", t.notesMoved},
                         {"notesRemoved", t.notesRemoved},
                         {"notesKept", t.notesKept}};
    ordered_json list = ordered_json::array();
    for (std::size_t i = 0; i < files.size() && i < results.size(); ++i) {
        const FileResult& r = results[i];
        ordered_json f;
        f["source"] = shown(files[i].source);
        f["status"] = statusName(r.status, context.dryRun);
        f["output"] = r.status == FileStatus::Written ? ordered_json(shown(files[i].output))
                                                      : ordered_json(nullptr);
        if (r.failure)
            f["error"] = failureText(*r.failure);
        if (!r.warnings.empty())
            f["warnings"] = r.warnings;
        ordered_json channels = ordered_json::object();
        if (r.status != FileStatus::Failed) {
            for (const NoteCount& n : r.notes) {
                const NoteRule& rule = rules[n.note];
                ordered_json entry = {{"notes", n.count}};
                if (!rule.kept)
                    entry["removed"] = true;
                else if (rule.target != n.note)
                    entry["movedTo"] = rule.target;
                else
                    entry["keptAt"] = rule.target;
                channels[std::to_string(n.channel + 1)][std::to_string(n.note)] = entry;
            }
        }
        f["channels"] = channels;
        list.push_back(std::move(f));
    }
    report["files"] = std::move(list);
    return report;
}

std::string reportText(const ordered_json& report) {
    return report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

} // namespace tonalis::cli
