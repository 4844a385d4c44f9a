#include "commands.h"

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
#include "progress.h"
#include "remap_report.h"
#include "remap_run.h"

#include <algorithm>
#include <filesystem>
#include <thread>

namespace tonalis::cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "tonalis-cli";

void say(std::FILE* err, const std::string& line) {
    std::fprintf(err, "%s: %s\n", kProgram, line.c_str());
}

bool loadMap(const std::string& path, LineBuffer& core, std::FILE* err) {
    const auto failure = loadTransposerFile(path, core);
    if (!failure)
        return true;
    say(err, path + ": " + mapFailureText(*failure));
    return false;
}

bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

} // namespace

int remapCommand(const RemapOptions& options, const Streams& streams) {
    LineBuffer core;
    if (!loadMap(options.map, core, streams.err))
        return 2;
    PlanRequest request;
    request.paths = options.paths;
    request.suffix = options.suffix;
    if (options.out)
        request.outFolder = fs::path(*options.out);
    request.recursive = options.recursive;
    const Plan plan = planRemap(request);
    for (const std::string& e : plan.errors)
        say(streams.err, e);
    if (!plan.errors.empty())
        return 2;
    if (!plan.conflicts.empty()) {
        const std::size_t shownConflicts = std::min<std::size_t>(plan.conflicts.size(), 20);
        for (std::size_t i = 0; i < shownConflicts; ++i)
            say(streams.err, plan.conflicts[i]);
        if (plan.conflicts.size() > shownConflicts)
            say(streams.err,
                "... and " + std::to_string(plan.conflicts.size() - shownConflicts) + " more");
        say(streams.err, "refused: no file was written; choose another suffix (--suffix) or "
                         "output folder (--out)");
        return 2;
    }
    if (options.report) {
        // The report replaces an earlier report, never a source or the map.
        bool onSource = sameFile(options.map, *options.report);
        for (const PlannedFile& f : plan.files)
            onSource = onSource || sameFile(f.source, *options.report);
        if (onSource) {
            say(streams.err, *options.report + ": the report would replace a source file");
            return 2;
        }
        const fs::path folder = fs::path(*options.report).parent_path();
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

    Progress progress(plan.files.size(), streams.err, streams.progressOnTerminal);
    const auto results =
        runRemap(plan.files, settings, [&](std::size_t done) { progress.update(done); });
    progress.finish();

    bool failed = false;
    for (std::size_t i = 0; i < results.size(); ++i) {
        failed = failed || results[i].status == FileStatus::Failed;
        if (const std::string message = fileMessage(results[i]); !message.empty())
            say(streams.err, shown(plan.files[i].source) + ": " + message);
    }
    std::fprintf(streams.out, "%s\n",
                 summaryLine(totals(results, settings.rules), options.dryRun).c_str());
    if (options.report) {
        ReportContext context{options.map, options.dryRun, options.channels};
        try {
            writeFile(*options.report,
                      reportText(remapReport(context, plan.files, results, settings.rules)));
        } catch (const std::exception& e) {
            say(streams.err, std::string("cannot write the report: ") + e.what());
            return 1;
        }
    }
    std::fflush(streams.out);
    return failed ? 1 : 0;
}

int macroCommand(const MacroOptions& options, const Streams& streams) {
    if (options.title.empty()) {
        say(streams.err, "the title is empty");
        return 2;
    }
    LineBuffer core;
    if (!loadMap(options.map, core, streams.err))
        return 2;
    if (options.out && sameFile(*options.out, options.map)) {
        say(streams.err, *options.out + ": the macro would replace its transposer file");
        return 2;
    }
    const LineBuffer view = buildMacro(core, {options.title, options.group, options.description});
    // Where the macro will not do what the map asks, as the window's log says it.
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

int checkCommand(const std::string& map, const Streams& streams) {
    LineBuffer core;
    if (!loadMap(map, core, streams.err))
        return 2;
    std::fprintf(streams.out, "%s: valid, %zu line%s\n", map.c_str(), core.count(),
                 core.count() == 1 ? "" : "s");
    for (const std::string& line : describeMap(core))
        std::fprintf(streams.out, "%s\n", line.c_str());
    std::fflush(streams.out);
    return 0;
}

} // namespace tonalis::cli
