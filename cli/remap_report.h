#pragma once
// What a remap tells at its end: a summary for people and a JSON report for programs.
//
// The report's form is described field by field in docs/remap-report.schema.json (a JSON
// Schema) and in the README; "version" changes whenever a field changes its meaning or goes.
// In short:
//   { "version": 1, "map": path, "dryRun": bool, "channels": [1..16, the remapped channels],
//     "summary": { "read", "written" (a dry run: "wouldBeWritten"), "replacing" (--overwrite),
//                  "unchanged", "allNotesRemoved", "failed", "skipped" (--skip-existing),
//                  "conflicts" (a dry run), "damaged", "notesMoved", "notesRemoved",
//                  "notesKept", "notesOnOtherChannels", "keyPressureMoved",
//                  "keyPressureRemoved", "keyPressureKept" },
//     "subFoldersNotSearched": [ { "folder": PATH, "subFolders": 3 } ] (without --recursive),
//     "appleDoubleSkipped": 2,
//     "files": [ { "source": path, "status": "written" | "would be written" | "unchanged" |
//                  "all notes removed" | "failed" | "skipped" | "conflict",
//                  "output": path or null, "replacing": true (over a file that exists),
//                  "skipped": "output exists", "conflict": text (a dry run only),
//                  "error": text (failed only), "warnings": [text...] (when the reader read
//                  around damage),
//                  "channels": { "10": { "36": { "notes": 12, "keyPressure": 0, "movedTo": 38 },
//                                        "40": { "notes": 3, "keyPressure": 1, "removed": true },
//                                        "42": { "notes": 7, "keyPressure": 0, "keptAt": 42 } } },
//                  "otherChannels": { "1": 80 } } ] }
// "notes" counts note-on events with a velocity above 0; their note-offs go with them.
// "keyPressure" counts the key-pressure events of that note, which go where it goes.
// "otherChannels" counts the notes of the channels that --channel leaves as they are.
// Channels are counted from 1.

#include "note_rules.h"
#include "remap_run.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tonalis::cli {

inline constexpr int kReportVersion = 1;

struct RemapTotals {
    std::size_t read = 0, written = 0, unchanged = 0, allNotesRemoved = 0, failed = 0;
    std::size_t replacing = 0; // of the written, those over a file that existed
    std::size_t skipped = 0;   // not read: the new file exists (--skip-existing)
    std::size_t conflicts = 0; // not read: the new file is in conflict (a dry run only)
    std::size_t damaged = 0;   // read around damage: written, unchanged or failed (--strict)
    std::size_t foldersNotSearched = 0; // folders that could not be listed: the run failed
    std::size_t appleDoubleSkipped = 0; // "._*" files beside the MIDI files, never read
    std::uint64_t notesMoved = 0, notesRemoved = 0, notesKept = 0, notesOnOtherChannels = 0;
    std::uint64_t keyPressureMoved = 0, keyPressureRemoved = 0, keyPressureKept = 0;
};

RemapTotals totals(const std::vector<FileResult>& results, const NoteRules& rules);
// One more file in the totals.
void addToTotals(RemapTotals& t, const FileResult& result, const NoteRules& rules);

// True for a file that gets no new file because every note on its remapped channels is
// removed (it has at least one).
bool allNotesRemoved(const FileResult& result, const NoteRules& rules);

// "Files: 3 read, 2 written, 1 unchanged, 0 failed. Notes: 40 moved, 2 removed, 8 kept."
// Files whose notes are all removed, new files that replace a file, skipped files, files in
// conflict, damaged files, folders not searched and AppleDouble files skipped (after the failed
// files) and notes on other channels are named where there are any.
std::string summaryLine(const RemapTotals& t, bool dryRun);

// One line on one file, for --verbose:
//   "Song.mid -> Song_x.mid: written; notes 12 moved, 1 removed, 3 kept"
std::string fileLine(const PlannedFile& file, const FileResult& result, const NoteRules& rules,
                     bool dryRun);

// What a file's line tells, in a few bytes: kept for each file of a run until its end.
struct FileFacts {
    FileStatus status = FileStatus::Failed;
    bool allNotesRemoved = false;
    bool replaced = false; // written over a file that existed
    std::uint32_t warnings = 0;
    std::uint64_t moved = 0, removed = 0, kept = 0; // notes
};
FileFacts factsOf(const FileResult& result, const NoteRules& rules);
std::string fileLine(const PlannedFile& file, const FileFacts& facts, bool dryRun);

struct ReportContext {
    std::string mapPath;
    bool dryRun = false;
    std::vector<int> channels;                   // as given, from 1; empty: all
    std::vector<std::string> foldersNotSearched; // "FOLDER: folder not searched: REASON"
    Existing existing = Existing::Refuse;        // what became of new files that exist
    // Folder arguments whose sub-folders were left out (no --recursive), and how many.
    std::vector<std::pair<std::string, std::size_t>> subFoldersNotSearched;
    std::size_t appleDoubleSkipped = 0;
};

nlohmann::ordered_json remapReport(const ReportContext& context, const PlannedFiles& files,
                                   const std::vector<FileResult>& results, const NoteRules& rules);

// The report as text; names that are not UTF-8 keep their readable part.
std::string reportText(const nlohmann::ordered_json& report);

// A file's entry of the report's "files" list.
nlohmann::ordered_json fileEntry(const PlannedFile& file, const FileResult& result,
                                 const NoteRules& rules, bool dryRun);

// The report's text made from its files' entries one at a time, as files finish, so that a run
// holds none of them: they wait in a temporary file (in memory where none can be made).
class ReportEntries {
public:
    ReportEntries();
    ~ReportEntries();
    ReportEntries(const ReportEntries&) = delete;
    ReportEntries& operator=(const ReportEntries&) = delete;

    void add(const nlohmann::ordered_json& entry);
    // False when an entry could not be kept: the report would miss it.
    bool complete() const { return !failed_; }
    // Hands the text to `sink` in pieces: the same text as reportText of remapReport over the
    // same files.
    void write(const ReportContext& context, const RemapTotals& totals,
               const std::function<void(std::string_view)>& sink);

private:
    std::FILE* spill_ = nullptr;
    std::string held_; // the entries' text where no temporary file could be made
    std::size_t count_ = 0;
    bool failed_ = false;
};

} // namespace tonalis::cli
