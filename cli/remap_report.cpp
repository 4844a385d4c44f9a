/*
 * Counts what became of the notes and files of a remap and puts the counts into words and JSON. A
 * note's fate comes from its rule alone, and totals, file lines and JSON entries all take it from
 * fateOf, so they agree. The JSON starts as a frame with an empty file list: remapReport fills
 * that list in memory, while ReportEntries keeps the entries' text aside and puts it in the list's
 * place at the end. That second way needs add() for each file in order, then write() with the
 * finished totals.
 */
#include "remap_report.h"

#include <map>
#include <set>

namespace tonalis::cli {

using nlohmann::ordered_json;

namespace {

enum class Fate : std::uint8_t { Moved, Removed, Kept };

// The target is looked at only for a note that is kept. A rule that sends note 36 to 36 gives
// Kept, one that sends it to 38 gives Moved.
Fate fateOf(const NoteRules& rules, std::uint8_t note) {
    const NoteRule& rule = rules[note];
    if (!rule.kept)
        return Fate::Removed;
    return rule.target != note ? Fate::Moved : Fate::Kept;
}

struct FateCounts {
    std::uint64_t moved = 0, removed = 0, kept = 0;
};

// Adds up events, not entries: two entries of 12 and 3 for moved notes give 15 moved.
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

// The empty list is turned away first, because a file without notes also has none moved and none
// kept and would pass the last test.
bool allNotesRemoved(const FileResult& result, const NoteRules& rules) {
    if (result.status != FileStatus::Unchanged || result.notes.empty())
        return false;
    const FateCounts f = countFates(result.notes, rules);
    return f.moved == 0 && f.kept == 0;
}

// Works in two steps: files that were never read leave at the first switch, and the second sorts
// those that were. The note counts come last, so that a failed file can leave before them.
void addToTotals(RemapTotals& t, const FileResult& r, const NoteRules& rules) {
    switch (r.status) {
    case FileStatus::Skipped:
        ++t.skipped;
        return; // not read
    case FileStatus::Refused:
        ++t.conflicts;
        return; // not read
    default:
        break;
    }
    // A failed file counts as read too, even where its source could not be opened, so `read` is
    // the sum of written, unchanged, allNotesRemoved and failed.
    ++t.read;
    if (r.damaged)
        ++t.damaged;
    switch (r.status) {
    case FileStatus::Written:
        ++t.written;
        if (r.replaced)
            ++t.replacing;
        break;
    case FileStatus::Unchanged:
        // Exactly one of the two counters goes up, so a file whose notes are all removed is not
        // among the unchanged ones.
        ++(allNotesRemoved(r, rules) ? t.allNotesRemoved : t.unchanged);
        break;
    case FileStatus::Failed:
        ++t.failed;
        return; // its notes went nowhere
    case FileStatus::Skipped:
    case FileStatus::Refused:
        break;
    }
    const FateCounts notes = countFates(r.notes, rules);
    t.notesMoved += notes.moved;
    t.notesRemoved += notes.removed;
    t.notesKept += notes.kept;
    // Key pressure is judged by the rule of its note, and counted apart so that it does not swell
    // the note counts.
    const FateCounts pressure = countFates(r.keyPressure, rules);
    t.keyPressureMoved += pressure.moved;
    t.keyPressureRemoved += pressure.removed;
    t.keyPressureKept += pressure.kept;
    for (std::uint32_t n : r.otherChannels)
        t.notesOnOtherChannels += n;
}

// foldersNotSearched and appleDoubleSkipped stay 0 here, as no file's result carries them; a
// caller that wants them in the summary has to set them.
RemapTotals totals(const std::vector<FileResult>& results, const NoteRules& rules) {
    RemapTotals t;
    for (const FileResult& r : results)
        addToTotals(t, r, rules);
    return t;
}

// For a dry run over two files, one of them to replace a file, the line begins "Files: 2 read, 1
// to write (1 replacing a file; dry run: nothing written), 1 unchanged, 0 failed".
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

// These words are also the "status" values of the JSON report, so a new wording here changes what
// programs read.
const char* statusName(FileStatus status, bool allRemoved, bool dryRun) {
    switch (status) {
    case FileStatus::Written:
        return dryRun ? "would be written" : "written";
    case FileStatus::Unchanged:
        return allRemoved ? "all notes removed" : "unchanged";
    case FileStatus::Skipped:
        return "skipped";
    case FileStatus::Refused:
        return "conflict";
    case FileStatus::Failed:
        break;
    }
    return "failed";
}

const char* statusName(const FileResult& r, const NoteRules& rules, bool dryRun) {
    return statusName(r.status, allNotesRemoved(r, rules), dryRun);
}

// The new file's place is named for a file that has one, written or not; an earlier run's
// new file, left alone, has none.
bool namesOutput(const PlannedFile& file, FileStatus status) {
    return status == FileStatus::Written || status == FileStatus::Refused ||
           (status == FileStatus::Skipped && file.action != OutputAction::Earlier);
}

// The report as a JSON object whose "files" list is empty.
ordered_json reportFrame(const ReportContext& context, const RemapTotals& t) {
    ordered_json report;
    report["version"] = kReportVersion;
    report["map"] = context.mapPath;
    report["dryRun"] = context.dryRun;
    ordered_json channelList = ordered_json::array();
    // No channels given means all, and the report spells them out as 1 to 16 so that its reader
    // need not know that rule.
    if (context.channels.empty()) {
        for (int c = 1; c <= 16; ++c)
            channelList.push_back(c);
    } else {
        // The set sorts the channels and drops repeats: 10, 2, 10 is reported as 2, 10.
        for (int c : std::set<int>(context.channels.begin(), context.channels.end()))
            channelList.push_back(c);
    }
    report["channels"] = std::move(channelList);
    // All keys go in first and those that do not apply are erased below, which keeps one fixed
    // order for every kind of run.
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
    // ordered_json holds its members in a vector, so a new key in `report` can move the others:
    // `summary` must not be used from here on.
    report["foldersNotSearched"] = context.foldersNotSearched;
    ordered_json leftOut = ordered_json::array();
    for (const auto& [folder, count] : context.subFoldersNotSearched)
        leftOut.push_back({{"folder", folder}, {"subFolders", count}});
    report["subFoldersNotSearched"] = std::move(leftOut);
    report["appleDoubleSkipped"] = context.appleDoubleSkipped;
    // "files" has to stay the last key, since ReportEntries::write looks for its empty list at the
    // very end of the text.
    report["files"] = ordered_json::array();
    return report;
}

} // namespace

// Warnings are reduced to their number and note lists to three sums, so the result itself can be
// dropped once its facts are taken.
FileFacts factsOf(const FileResult& r, const NoteRules& rules) {
    FileFacts facts;
    facts.status = r.status;
    facts.replaced = r.replaced;
    facts.allNotesRemoved = allNotesRemoved(r, rules);
    facts.warnings = static_cast<std::uint32_t>(r.warnings.size());
    const FateCounts f = countFates(r.notes, rules);
    facts.moved = f.moved;
    facts.removed = f.removed;
    facts.kept = f.kept;
    return facts;
}

// The line grows from left to right and stops early where nothing more is known: skipped and
// refused files end with the plan's reason, a failed one with its status, and only files that were
// remapped go on to note counts.
std::string fileLine(const PlannedFile& file, const FileFacts& r, bool dryRun) {
    std::string line = shown(file.source);
    if (namesOutput(file, r.status))
        line += " -> " + shown(file.output);
    line += std::string(": ") + statusName(r.status, r.allNotesRemoved, dryRun);
    if (r.replaced)
        line += dryRun ? " (replacing the file there)" : " (replaced the file there)";
    if (r.status == FileStatus::Skipped)
        return line + " (" + file.why + ")";
    if (r.status == FileStatus::Refused)
        return line + ": " + file.why;
    if (r.status == FileStatus::Failed)
        return line;
    line += "; notes " + std::to_string(r.moved) + " moved, " + std::to_string(r.removed) +
            " removed, " + std::to_string(r.kept) + " kept";
    if (r.warnings != 0)
        line += "; " + std::to_string(r.warnings) + " warning" + (r.warnings == 1 ? "" : "s");
    return line;
}

// Goes through the facts so that a line made at once and one made at the end of the run read the
// same.
std::string fileLine(const PlannedFile& file, const FileResult& r, const NoteRules& rules,
                     bool dryRun) {
    return fileLine(file, factsOf(r, rules), dryRun);
}

ordered_json fileEntry(const PlannedFile& file, const FileResult& r, const NoteRules& rules,
                       bool dryRun) {
    ordered_json f;
    f["source"] = shown(file.source);
    f["status"] = statusName(r, rules, dryRun);
    // "output" is there for every file, null where none is named, whereas the keys below appear
    // only when they apply.
    f["output"] =
        namesOutput(file, r.status) ? ordered_json(shown(file.output)) : ordered_json(nullptr);
    if (r.replaced)
        f["replacing"] = true;
    if (r.status == FileStatus::Skipped)
        f["skipped"] = file.why;
    if (r.status == FileStatus::Refused)
        f["conflict"] = file.why;
    if (r.failure)
        f["error"] = failureText(*r.failure);
    if (!r.warnings.empty())
        f["warnings"] = r.warnings;
    // Both start as objects, so a failed file shows {} for them and not null.
    ordered_json channels = ordered_json::object();
    ordered_json others = ordered_json::object();
    if (r.status != FileStatus::Failed) {
        // The notes and the key pressure of each channel and source note, in that order.
        std::map<std::pair<int, int>, std::pair<std::uint32_t, std::uint32_t>> counts;
        // Both lists meet under one key, and a side that is missing stays 0: channel 9, note 36
        // with 12 notes and no key pressure becomes "10": {"36": {"notes": 12, "keyPressure": 0}}
        // plus its fate. The integer keys also give numeric order, so channel 9 comes before 10.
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
            // Channels count from 0 inside and from 1 in the report, while note numbers are
            // written unchanged.
            channels[std::to_string(at.first + 1)][std::to_string(at.second)] = entry;
        }
        for (std::size_t c = 0; c < r.otherChannels.size(); ++c)
            if (r.otherChannels[c] != 0)
                others[std::to_string(c + 1)] = r.otherChannels[c];
    }
    f["channels"] = std::move(channels);
    f["otherChannels"] = std::move(others);
    return f;
}

// results[i] must belong to files[i]. The file list ends with the shorter of the two, but the
// totals cover every result.
ordered_json remapReport(const ReportContext& context, const PlannedFiles& files,
                         const std::vector<FileResult>& results, const NoteRules& rules) {
    ordered_json report = reportFrame(context, totals(results, rules));
    ordered_json& list = report["files"];
    for (std::size_t i = 0; i < files.size() && i < results.size(); ++i)
        list.push_back(fileEntry(files[i], results[i], rules, context.dryRun));
    return report;
}

// With the replace handler, bytes that are not UTF-8 become the replacement character; the default
// handler would throw and lose the whole report over one file name.
std::string reportText(const ordered_json& report) {
    return report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

namespace {
// The text of an entry as it stands in the report's "files" list, two levels in.
std::string entryText(const ordered_json& entry) {
    // Indent and error handler must match those of reportText, or the pieced-together report would
    // differ from the one made in memory.
    const std::string text = entry.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string out = "    ";
    // An eighth more is a guess at the room the added indents take; a wrong guess costs a
    // reallocation, not the result.
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        out += c;
        if (c == '\n') // a JSON text has line breaks only between its parts
            out += "    ";
    }
    return out;
}
} // namespace

// A null from tmpfile is no failure: add() and write() then use held_ instead.
ReportEntries::ReportEntries() : spill_(std::tmpfile()) {}

ReportEntries::~ReportEntries() {
    if (spill_)
        std::fclose(spill_);
}

// The separator goes before every entry but the first, so the text never ends in a comma and
// write() can close the list at any count.
void ReportEntries::add(const ordered_json& entry) {
    std::string text = (count_ == 0 ? "" : ",\n") + entryText(entry);
    ++count_;
    if (!spill_) {
        held_ += text;
        return;
    }
    // A short write, as on a full disk, is remembered for good and shows in complete(); later
    // entries are still taken.
    if (std::fwrite(text.data(), 1, text.size(), spill_) != text.size())
        failed_ = true;
}

// Sends the frame up to its empty list, then the entries in the order they were added, then the
// closing brackets. Reading the entries back can fail as well, so complete() gives its final
// answer only after this call.
void ReportEntries::write(const ReportContext& context, const RemapTotals& totals,
                          const std::function<void(std::string_view)>& sink) {
    const std::string frame = reportText(reportFrame(context, totals));
    // The frame ends with the empty list: "[]", a line break, "}" and a line break.
    constexpr std::string_view kEmptyEnd = "[]\n}\n";
    // Without entries the frame is already the full report, "files": [] included.
    if (count_ == 0 || !frame.ends_with(kEmptyEnd)) {
        sink(frame);
        return;
    }
    sink(std::string_view(frame).substr(0, frame.size() - kEmptyEnd.size()));
    sink("[\n");
    if (!spill_) {
        sink(held_);
    } else {
        // C asks for a flush or a seek between writing and reading one stream, and the seek also
        // takes the position back to the first entry.
        if (std::fflush(spill_) != 0 || std::fseek(spill_, 0, SEEK_SET) != 0)
            failed_ = true;
        // Blocks of 64 KiB keep the memory used here the same however many files the run had.
        std::string block(std::size_t{1} << 16, '\0');
        for (std::size_t n;
             !failed_ && (n = std::fread(block.data(), 1, block.size(), spill_)) > 0;)
            sink(std::string_view(block.data(), n));
        // fread gives 0 at the end of the file and on an error alike; ferror tells them apart.
        if (std::ferror(spill_))
            failed_ = true;
    }
    sink("\n  ]\n}\n");
}

} // namespace tonalis::cli
