#pragma once
// What a remap tells at its end: a summary for people and a JSON report for programs.
//
// The report:
//   { "map": path, "dryRun": bool, "channels": [1..16 as musicians count] or "all",
//     "summary": { "read", "written", "unchanged", "failed", "damaged", "notesMoved",
//                  "notesRemoved",
//                  "notesKept" },
//     "files": [ { "source": path, "status": "written" | "would be written" | "unchanged" |
//                  "failed", "output": path or null, "error": text (failed only),
//                  "warnings": [text...] (when the reader read around damage),
//                  "channels": { "10": { "36": { "notes": 12, "movedTo": 38 },
//                                        "40": { "notes": 3, "removed": true },
//                                        "42": { "notes": 7, "keptAt": 42 } } } } ] }
// "notes" counts note-on events with a velocity above 0; their note-offs and key pressure go
// with them. Channels are counted from 1.

#include "note_rules.h"
#include "remap_run.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tonalis::cli {

struct RemapTotals {
    std::size_t read = 0, written = 0, unchanged = 0, failed = 0;
    std::size_t damaged = 0; // read around damage: written, unchanged or failed (--strict)
    std::uint64_t notesMoved = 0, notesRemoved = 0, notesKept = 0;
};

RemapTotals totals(const std::vector<FileResult>& results, const NoteRules& rules);

// "Files: 3 read, 2 written, 1 unchanged, 0 failed. Notes: 40 moved, 2 removed, 8 kept.", with
// ", 1 damaged" after the failed files when the reader read around damage in any file.
std::string summaryLine(const RemapTotals& t, bool dryRun);

struct ReportContext {
    std::string mapPath;
    bool dryRun = false;
    std::vector<int> channels; // as given, from 1; empty: all
};

nlohmann::ordered_json remapReport(const ReportContext& context,
                                   const std::vector<PlannedFile>& files,
                                   const std::vector<FileResult>& results, const NoteRules& rules);

// The report as text; names that are not UTF-8 keep their readable part.
std::string reportText(const nlohmann::ordered_json& report);

} // namespace tonalis::cli
