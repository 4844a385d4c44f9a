#include "commands.h"

#include "console.h"
#include "file_plan.h"
#include "files.h"
#include "log.h"
#include "macro_body.h"
#include "macro_check.h"
#include "macro_file.h"
#include "map_file.h"
#include "map_summary.h"
#include "new_file.h"
#include "note_rules.h"
#include "paths.h"
#include "progress.h"
#include "remap_report.h"
#include "remap_run.h"
#include "stream_remap.h"
#include "whole_files.h"
#include "work_folder.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <thread>

namespace tonalis::cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kStandardStreams = "-";

} // namespace

constexpr const char* kProgram = "tonalis-cli";

void say(std::FILE* err, const std::string& line) {
    std::fprintf(err, "%s: %s\n", kProgram, line.c_str());
}

// Loads the map named on the command line: a bare name that is no file here is looked for in
// the working folder's transposer/ folder. `path` receives the file used.
bool loadMap(const std::string& argument, LineBuffer& core, std::FILE* err, std::string& path) {
    const NamedFile found = findNamedFile(argument, "transposer");
    path = shown(found.path);
    const auto failure = loadTransposerFile(path, core);
    if (!failure)
        return true;
    // An invalid map names its line the way compilers do: MAP:LINE: message.
    const std::string place = failure->what == Failure::What::Invalid && failure->line
                                  ? path + ":" + std::to_string(*failure->line)
                                  : path;
    say(err, place + ": " + mapFailureText(*failure));
    if (found.elsewhere)
        say(err, argument + " is neither in the current folder nor in " + shown(*found.elsewhere));
    return false;
}

// The sub-folders that a run without --recursive left out, as a hint; empty when none.
std::string leftOutHint(const std::vector<Plan::LeftOut>& leftOut) {
    if (leftOut.empty())
        return {};
    std::size_t count = 0;
    for (const Plan::LeftOut& folder : leftOut)
        count += folder.subFolders;
    std::string where;
    if (leftOut.size() == 1) {
        where = leftOut.front().folder;
        if (!where.empty() && where.back() != '/' && where.back() != separator())
            where += separator();
    } else {
        where = std::to_string(leftOut.size()) + " folders";
    }
    return "hint: " + std::to_string(count) +
           (count == 1 ? " sub-folder of " : " sub-folders of ") + where +
           " not searched; add --recursive to include them";
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(pathFromUtf8(a), pathFromUtf8(b), ec);
}

namespace {

// The conflicts of a plan on `err`, the first 20 and how many more, and what to do about them.
void sayConflicts(const Plan& plan, bool dryRun, std::FILE* err) {
    const std::size_t shownConflicts = std::min<std::size_t>(plan.conflicts.size(), 20);
    for (std::size_t i = 0; i < shownConflicts; ++i)
        say(err, plan.conflicts[i]);
    if (plan.conflicts.size() > shownConflicts)
        say(err, "... and " + std::to_string(plan.conflicts.size() - shownConflicts) + " more");
    say(err,
        std::string(dryRun ? "a real run would be refused: no file would be written"
                           : "refused: no file was written") +
            "; choose another suffix (--suffix) or output folder (--out)" +
            (plan.outputsExist     ? ", or leave the files that exist (--skip-existing) or "
                                     "replace them (--overwrite)"
             : plan.earlierOutputs ? ", or leave an earlier run's new files alone (--skip-existing)"
                                   : ""));
}

// "-": one file from standard input to standard output.
Plan standardStreamsPlan() {
    Plan plan;
    PlannedFile file;
    file.source = kStandardStreams;
    file.output = kStandardStreams;
    plan.files.add(file);
    return plan;
}

} // namespace

int remapCommand(const RemapOptions& options, const Streams& streams) {
    if (options.skipExisting && options.overwrite) {
        say(streams.err, "--skip-existing and --overwrite exclude each other");
        return 2;
    }
    LineBuffer core;
    std::string mapPath;
    if (!loadMap(options.map, core, streams.err, mapPath))
        return 2;
    // "-": one MIDI file from standard input, its new file to standard output.
    const bool piped = std::find(options.paths.begin(), options.paths.end(), kStandardStreams) !=
                       options.paths.end();
    if (piped && (options.paths.size() != 1 || options.out)) {
        say(streams.err, "\"-\" (standard input) must be the only PATH, without --out");
        return 2;
    }
    // As compressors do: no MIDI file is read from or written to a terminal.
    if (piped && (isTerminal(stdin) || (!options.dryRun && isTerminal(stdout)))) {
        say(streams.err, "\"-\" reads a MIDI file from standard input and writes the new file "
                         "to standard output: redirect them (< Song.mid > New.mid)");
        return 2;
    }
    const bool reportToStdout = options.report && *options.report == kStandardStreams;
    if (piped && reportToStdout) {
        say(streams.err, "the new file and the report cannot both go to standard output");
        return 2;
    }
    // The summary and the file lines stay out of a MIDI file or a report on standard output.
    std::FILE* const messages = piped || reportToStdout ? streams.err : streams.out;
    PlanRequest request;
    request.paths = options.paths;
    request.suffix = options.suffix;
    if (options.out)
        request.outFolder = pathFromUtf8(*options.out);
    request.recursive = options.recursive;
    request.existing = options.skipExisting ? Existing::Skip
                       : options.overwrite  ? Existing::Replace
                                            : Existing::Refuse;
    const Plan plan = piped ? standardStreamsPlan() : planRemap(request);
    for (const std::string& e : plan.errors)
        say(streams.err, e);
    if (!plan.errors.empty())
        return 2;
    // A folder not searched fails the run, the files found elsewhere are done all the same.
    for (const std::string& folder : plan.unsearched)
        say(streams.err, folder);
    // A refused run writes nothing; a dry run goes on to show the rest and its report, which
    // names each conflict in its file's entry.
    const bool refused = !plan.conflicts.empty();
    if (refused) {
        sayConflicts(plan, options.dryRun, streams.err);
        if (!options.dryRun)
            return 2;
    }
    if (options.report && !reportToStdout) {
        // The report replaces an earlier report, never a source or the map.
        // A report that is not there yet is no source: the sources are looked at only when it is.
        bool onSource = sameFile(mapPath, *options.report);
        if (const auto report = fileIdentity(*options.report); report && !onSource)
            for (std::size_t i = 0; i < plan.files.size() && !onSource; ++i)
                onSource = fileIdentity(shown(plan.files[i].source)) == report;
        if (onSource) {
            say(streams.err, *options.report + ": the report would replace a source file");
            return 2;
        }
        const fs::path folder = pathFromUtf8(*options.report).parent_path();
        std::error_code ec;
        if (!folder.empty() && !fs::is_directory(folder, ec)) {
            say(streams.err, *options.report + ": the report's folder does not exist");
            return 2;
        }
    }

    RemapSettings settings;
    settings.rules = noteRules(core);
    if (!options.channels.empty()) {
        settings.channels = 0;
        for (int c : options.channels)
            settings.channels = static_cast<ChannelMask>(settings.channels | 1u << (c - 1));
    }
    settings.dryRun = options.dryRun;
    settings.strict = options.strict;
    settings.jobs = options.jobs ? options.jobs : std::max(1u, std::thread::hardware_concurrency());

    // What is kept of each file as it finishes, in the order of the plan: the totals, the
    // words on failed and damaged files, a few bytes for its --verbose line, its report entry
    // in a temporary file.
    const bool verbose = streams.messages == Messages::Verbose;
    bool failed = !plan.unsearched.empty();
    RemapTotals counted;
    std::vector<std::string> fileMessages;
    std::vector<FileFacts> facts;
    std::optional<ReportEntries> entries;
    if (options.report)
        entries.emplace();
    auto finished = [&](std::size_t i, FileResult&& result) {
        failed = failed || result.status == FileStatus::Failed;
        if (const std::string message = fileMessage(result); !message.empty())
            fileMessages.push_back(shown(plan.files[i].source) + ": " + message);
        addToTotals(counted, result, settings.rules);
        if (verbose)
            facts.push_back(factsOf(result, settings.rules));
        if (entries)
            entries->add(fileEntry(plan.files[i], result, settings.rules, options.dryRun));
    };
    if (piped) {
        finished(0, remapStandardInput(settings));
    } else if (streams.messages == Messages::Quiet) {
        runRemap(plan.files, settings, finished);
    } else {
        Progress progress(plan.files.size(), streams.err, streams.progressOnTerminal);
        runRemap(plan.files, settings, finished, [&](std::size_t done) { progress.update(done); });
        progress.finish();
    }

    for (const std::string& message : fileMessages)
        say(streams.err, message);
    if (verbose)
        for (std::size_t i = 0; i < facts.size(); ++i)
            std::fprintf(messages, "%s\n",
                         fileLine(plan.files[i], facts[i], options.dryRun).c_str());
    if (streams.messages != Messages::Quiet) {
        RemapTotals shownTotals = counted;
        shownTotals.foldersNotSearched = plan.unsearched.size();
        shownTotals.appleDoubleSkipped = plan.appleDoubleSkipped;
        std::fprintf(messages, "%s\n", summaryLine(shownTotals, options.dryRun).c_str());
        if (const std::string hint = leftOutHint(plan.subFoldersLeftOut); !hint.empty())
            say(streams.err, hint);
    }
    std::fflush(messages);
    if (options.report) {
        ReportContext context;
        context.mapPath = mapPath;
        context.dryRun = options.dryRun;
        context.channels = options.channels;
        context.foldersNotSearched = plan.unsearched;
        context.existing = request.existing;
        for (const Plan::LeftOut& folder : plan.subFoldersLeftOut)
            context.subFoldersNotSearched.push_back({folder.folder, folder.subFolders});
        context.appleDoubleSkipped = plan.appleDoubleSkipped;
        if (!entries->complete()) {
            say(streams.err, "cannot write the report: its entries could not be kept in a "
                             "temporary file");
            return refused ? 2 : 1;
        }
        if (reportToStdout) {
            bool written = true;
            entries->write(context, counted, [&](std::string_view piece) {
                written = written &&
                          std::fwrite(piece.data(), 1, piece.size(), streams.out) == piece.size();
            });
            if (!written || std::fflush(streams.out) != 0) {
                say(streams.err, "cannot write the report to standard output");
                return refused ? 2 : 1;
            }
        } else {
            try {
                writeFilePieces(*options.report, [&](const ByteSink& sink) {
                    entries->write(context, counted, sink);
                });
            } catch (const std::exception& e) {
                say(streams.err, std::string("cannot write the report: ") + e.what());
                return refused ? 2 : 1;
            }
        }
    }
    std::fflush(streams.out);
    return refused ? 2 : failed ? 1 : 0;
}

int macroCommand(const MacroOptions& options, const Streams& streams) {
    if (options.title.empty()) {
        say(streams.err, "the title is empty");
        return 2;
    }
    LineBuffer core;
    std::string mapPath;
    if (!loadMap(options.map, core, streams.err, mapPath))
        return 2;
    if (options.out && sameFile(*options.out, mapPath)) {
        say(streams.err, *options.out + ": the macro would replace its transposer file");
        return 2;
    }
    const LineBuffer view = buildMacro(core, {options.title, options.group, options.description});
    // Where the macro will not do what the map asks, as the window's log says it.
    if (streams.messages != Messages::Quiet)
        for (const std::string& warning : macroWarnings(core.lines(), view.lines()))
            std::fprintf(streams.err, "%s\n", warning.c_str());
    if (!options.out) {
        const std::string bytes = macroFileBytes(view);
        std::fwrite(bytes.data(), 1, bytes.size(), streams.out);
        std::fflush(streams.out);
        return 0;
    }
    try {
        saveMacroFile(*options.out, view);
    } catch (const std::exception& e) {
        say(streams.err, e.what());
        return 2;
    }
    return 0;
}

int checkCommand(const std::string& argument, const Streams& streams) {
    LineBuffer core;
    std::string map;
    if (!loadMap(argument, core, streams.err, map))
        return 2;
    // Quiet: the exit status alone tells whether the map is valid.
    if (streams.messages == Messages::Quiet)
        return 0;
    std::fprintf(streams.out, "%s: valid, %zu line%s\n", map.c_str(), core.count(),
                 core.count() == 1 ? "" : "s");
    for (const std::string& line : describeMap(core))
        std::fprintf(streams.out, "%s\n", line.c_str());
    std::fflush(streams.out);
    return 0;
}

} // namespace tonalis::cli
