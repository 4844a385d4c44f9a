/*
 * Turns kit layouts, pairs of MIDI files and existing maps into transposer files, and also lists
 * layouts and draws pictures. Each command loads its inputs through helpers that print their own
 * message, so the command itself only has to return 2. Maps made from layouts or learnt from MIDI
 * files end in emitMap, while a repaired map stays in the buffer it was loaded into until
 * fixCommand writes it. Both routes pass the final lines through mapProblems, and what it finds
 * turns the status into 1 without stopping the write. Clashes of --out with an input or an
 * existing file are tested before results are computed, so a refused run does no matching or
 * learning.
 */
#include "kit_commands.h"

#include "intermediates.h"
#include "kit_layout.h"
#include "kit_learn.h"
#include "kit_match.h"
#include "line_buffer.h"
#include "log.h"
#include "macro_body.h"
#include "macro_check.h"
#include "map_file.h"
#include "map_picture.h"
#include "map_writer.h"
#include "new_file.h"
#include "note_rules.h"
#include "smf_reader.h"
#include "trans_file.h"
#include "work_folder.h"

#include <algorithm>
#include <set>

namespace tonalis::cli {

namespace {

namespace fs = std::filesystem;
using namespace tonalis::kits;

// An empty list counts as ASCII. The cast matters because plain char may be signed: the byte 0xC3
// would then be negative and never reach 0x80.
bool isAscii(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        for (const char c : line)
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
    return true;
}

// The text of a new map: with CR LF line breaks as the window writes them, and a UTF-8 mark
// when a name needs more than ASCII (a file without a mark is read in the 8-bit code page).
std::string fileBytes(const std::vector<std::string>& lines) {
    // The mark has to be the first three bytes, so all lines are examined before the first is
    // added. One accented letter in a single note name is enough to mark the whole file.
    std::string bytes = isAscii(lines) ? "" : "\xEF\xBB\xBF";
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// True (and said) when --out names a file that exists: a map never replaces one.
bool outTaken(const std::optional<std::string>& out, const Streams& streams) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as a
    // taken name. The error code form keeps a failed lookup from throwing.
    if (!out || !fs::exists(fs::symlink_status(pathFromUtf8(*out), ec)))
        return false;
    say(streams.err, *out + ": a file of that name exists already; not replaced");
    return true;
}

// Writes the lines of a map to standard output or to a new file; checks them first.
int emitMap(const std::vector<std::string>& lines, const std::optional<std::string>& out,
            const Streams& streams) {
    // Problems are named but do not stop the writing: the map still comes out, and the status
    // becomes 1 so that a script can notice. A failed write returns 2 instead, whatever the
    // problems were.
    const std::vector<std::string> problems = mapProblems(lines);
    for (const std::string& p : problems)
        say(streams.err, "the map written has a fault: " + p);
    if (!out) {
        // Standard output gets plain LF line ends and no UTF-8 mark; only the file branch goes
        // through fileBytes.
        for (const std::string& line : lines)
            std::fprintf(streams.out, "%s\n", line.c_str());
        std::fflush(streams.out);
    } else if (const auto failure = writeNewFile(pathFromUtf8(*out), fileBytes(lines))) {
        say(streams.err, *out + ": " + wholeFileText(*failure));
        return 2;
    }
    return problems.empty() ? 0 : 1;
}

// Turns a LayoutError into a message and an empty result, so callers test one optional. Other
// exceptions pass through.
std::optional<Layout> layoutOrSay(const std::string& name, const Streams& streams) {
    try {
        return loadLayout(name, layoutsFolder());
    } catch (const LayoutError& e) {
        say(streams.err, e.what());
        return std::nullopt;
    }
}

// Keeps two failures apart for the user: a file that cannot be read, with the system's reason, and
// one that was read but does not parse as MIDI.
std::optional<conv::Smf> midiOrSay(const std::string& path, const Streams& streams) {
    std::vector<std::uint8_t> bytes;
    if (const auto failure = readWholeFile(pathFromUtf8(path), bytes)) {
        say(streams.err, path + ": " + wholeFileText(*failure));
        return std::nullopt;
    }
    conv::SmfReadResult read = conv::readSmf(bytes);
    if (read.error) {
        say(streams.err, path + ": not a MIDI file that can be read");
        return std::nullopt;
    }
    // A member of a local is not moved by a plain return, so std::move spares a copy of the whole
    // parsed file.
    return std::move(read.smf);
}

// Repairs the intermediate pitches of an existing map. The lines are replaced inside the loaded
// buffer rather than built anew, so the output comes from file.encoded() and not from fileBytes.
int fixCommand(const std::string& map, const std::optional<std::string>& out,
               const Streams& streams) {
    LineBuffer core;
    std::string path;
    if (!loadMap(map, core, streams.err, path))
        return 2;
    // Compared with path, which loadMap fills in, and not with the map argument, which may be a
    // bare name. It comes before outTaken because the map exists too and would otherwise get only
    // the general message.
    if (out && sameFile(path, *out)) {
        say(streams.err, *out + ": would replace the map it repairs; choose another --out");
        return 2;
    }
    if (outTaken(out, streams))
        return 2;
    // core serves only to prove that the map loads; the repair works on the file's own lines, read
    // again from the resolved path.
    LineBuffer file;
    file.load(path);
    const IntermediateResult fixed = addIntermediates(file.lines());
    if (!fixed.error.empty()) {
        say(streams.err, map + ": " + fixed.error);
        return 2;
    }
    for (const std::string& change : fixed.changes)
        std::fprintf(streams.err, "%s\n", change.c_str());
    if (fixed.changes.empty())
        std::fprintf(streams.err, "%s: the macro needs no intermediate pitch changed\n",
                     map.c_str());
    // Lines are matched by index, so addIntermediates has to keep their order. Only those that
    // differ are put back.
    for (std::size_t i = 0; i < fixed.lines.size(); ++i)
        if (fixed.lines[i] != file.get(i))
            file.put(i, fixed.lines[i]);
    // Checked after the repair, so these are the faults that new intermediate pitches did not
    // cure.
    const std::vector<std::string> problems = mapProblems(file.lines());
    for (const std::string& p : problems)
        say(streams.err, "left as it is: " + p);
    if (!out) {
        // fwrite with an explicit length passes the encoded bytes on as they are, line breaks
        // included.
        const std::string bytes = file.encoded();
        std::fwrite(bytes.data(), 1, bytes.size(), streams.out);
        std::fflush(streams.out);
    } else if (const auto failure = writeNewFile(pathFromUtf8(*out), file.encoded())) {
        say(streams.err, *out + ": " + wholeFileText(*failure));
        return 2;
    }
    return problems.empty() ? 0 : 1;
}

} // namespace

// Without a working folder the result is an empty path, which layoutsCommand tests for before it
// lists files.
fs::path layoutsFolder() {
    const std::optional<fs::path> work = workFolder();
    return work ? *work / "layouts" : fs::path();
}

// Works in two stages: validation first, then the warnings of the macro that the lines would give.
// The lines are copied into a buffer of its own, so the caller's stay unchanged.
std::vector<std::string> mapProblems(const std::vector<std::string>& fileLines) {
    LineBuffer core;
    for (const std::string& line : fileLines)
        core.add(line);
    LineBuffer logLines;
    RunLog log(logLines);
    // Only the result 1 means valid. Otherwise the last log line becomes the single problem, or a
    // fixed sentence when nothing was logged, so an invalid map never yields an empty list.
    if (ValidateMidiTrans(core, log) != 1)
        return {logLines.count() ? logLines.lines().back() : "not a valid transposer file"};
    // The macro is built in memory just to collect its warnings and is then dropped.
    const LineBuffer view = buildMacro(core, {"check", "check", "check"});
    return macroWarnings(core.lines(), view.lines());
}

int layoutsCommand(const Streams& streams) {
    std::fprintf(streams.out, "Built in:\n");
    for (const std::string& name : builtInLayoutNames()) {
        const Layout layout = builtInLayout(name);
        std::fprintf(streams.out, "  %-22s %s, %zu notes\n", name.c_str(),
                     layout.description.c_str(), layout.notes.size());
    }
    const fs::path folder = layoutsFolder();
    // A missing working folder is no failure: the built-in layouts have been listed, so the status
    // stays 0.
    if (folder.empty()) {
        std::fprintf(streams.out, "No working folder (set TONALIS_WORKFOLDER or HOME).\n");
        return 0;
    }
    const std::vector<fs::path> files = layoutFiles(folder);
    std::fprintf(streams.out, "In %s:%s\n", folder.string().c_str(), files.empty() ? " none" : "");
    int status = 0;
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        // The try block sits inside the loop so that one unreadable layout is listed as such and
        // the rest still follow; the status then ends as 1.
        try {
            const Layout layout = loadLayout(file.string(), {});
            std::fprintf(streams.out, "  %-22s %s, %zu notes (%d-%d)\n", name.c_str(),
                         layout.description.c_str(), layout.notes.size(),
                         layout.notes.front().number, layout.notes.back().number);
        } catch (const LayoutError& e) {
            std::fprintf(streams.out, "  %-22s cannot be read\n", name.c_str());
            say(streams.err, e.what());
            status = 1;
        }
    }
    std::fflush(streams.out);
    return status;
}

int kitMapCommand(const KitMapOptions& options, const Streams& streams) {
    // --fix is settled first, because it excludes --from and --to while the other form needs both.
    if (options.fix) {
        if (options.from || options.to) {
            say(streams.err, "--fix takes no --from or --to");
            return 2;
        }
        return fixCommand(*options.fix, options.out, streams);
    }
    if (!options.from || !options.to) {
        say(streams.err, "map needs --from and --to (two layouts), or --fix MAP");
        return 2;
    }
    if (outTaken(options.out, streams))
        return 2;
    // Both layouts are loaded before either is tested, so two bad names are both reported in one
    // run.
    const auto from = layoutOrSay(*options.from, streams);
    const auto to = layoutOrSay(*options.to, streams);
    if (!from || !to)
        return 2;
    const KitMap map = matchLayouts(*from, *to);
    const MapFile file = writeMapFile(map, *from, *to);
    if (!file.error.empty()) {
        say(streams.err, file.error);
        return 2;
    }
    // Notes without a match and the intermediate pitches go to standard error, because standard
    // output may be carrying the map. They do not change the status.
    for (const Unmatched& u : map.unmatched)
        std::fprintf(streams.err, "not matched: %d %s: %s\n", u.note, u.name.c_str(),
                     u.reason.c_str());
    for (const std::string& via : file.intermediates)
        std::fprintf(streams.err, "intermediate pitch: %s\n", via.c_str());
    return emitMap(file.lines, options.out, streams);
}

int learnCommand(const LearnOptions& options, const Streams& streams) {
    // Tested before outTaken, which would also refuse an existing input but without saying that it
    // is one of the two sources.
    if (options.out &&
        (sameFile(*options.out, options.original) || sameFile(*options.out, options.remapped))) {
        say(streams.err, *options.out + ": would replace one of the MIDI files");
        return 2;
    }
    if (outTaken(options.out, streams))
        return 2;
    const auto original = midiOrSay(options.original, streams);
    const auto remapped = midiOrSay(options.remapped, streams);
    if (!original || !remapped)
        return 2;
    const LearntMap learnt = learnMap(*original, *remapped);
    if (!learnt.refusal.empty()) {
        say(streams.err, options.remapped + " is not " + options.original +
                             " with its notes renumbered: " + learnt.refusal);
        return 2;
    }
    // The search starts at note 1, as the loop below does, because learnMap gives note 0 no
    // target. A file whose only notes are number 0 is therefore refused here.
    if (std::none_of(learnt.occurs.begin() + 1, learnt.occurs.end(), [](bool b) { return b; })) {
        say(streams.err, options.original + ": has no notes to learn a map from");
        return 2;
    }
    std::vector<std::string> lines = {"1234567890123"};
    std::string removed;
    // Holds each source from 1 to 127 that occurs, removed ones included. A removed source gets no
    // map line, so this set is how addIntermediates is told of it.
    std::set<int> reserved;
    for (int s = 1; s < 128; ++s) {
        if (!learnt.occurs[static_cast<std::size_t>(s)])
            continue;
        reserved.insert(s);
        // If 36 went to 24, a line for 36 and 24 is added. If 42 and 44 have no target, they get
        // no line and removed grows to "42, 44".
        if (const auto t = learnt.target[static_cast<std::size_t>(s)])
            lines.push_back(coreLine(s, *t, ""));
        else
            removed += (removed.empty() ? "" : ", ") + std::to_string(s);
    }
    lines.push_back("END");
    lines.push_back("Learnt by tonalis-cli learn from " +
                    fs::path(options.original).filename().string() + " and " +
                    fs::path(options.remapped).filename().string() + ".");
    lines.push_back("Notes of the first file that the second does not have (removed): " +
                    (removed.empty() ? std::string("none") : removed) + ".");
    lines.push_back("Notes that occur in neither file are not listed, so they are removed too.");
    // Run on the finished list, because intermediate pitches can be worked out only when all moves
    // are known. Its lines, not the ones built above, are what emitMap gets.
    const IntermediateResult withVias = addIntermediates(lines, reserved);
    if (!withVias.error.empty()) {
        say(streams.err, withVias.error);
        return 2;
    }
    for (const std::string& via : withVias.changes)
        std::fprintf(streams.err, "intermediate pitch: %s\n", via.c_str());
    return emitMap(withVias.lines, options.out, streams);
}

int pictureCommand(const std::string& map, const PictureOptions& options, const Streams& streams) {
    PictureInput input;
    input.title = fs::path(map).filename().string();
    LineBuffer core;
    std::string mapFile;
    if (!loadMap(map, core, streams.err, mapFile))
        return 2;
    LineBuffer file;
    // The picture needs both views of the map: the file's own lines and the core lines that
    // loadMap produced.
    file.load(mapFile);
    input.fileLines = file.lines();
    input.coreLines = core.lines();
    // The assignment inside the condition keeps the layout and tests it at once. A layout that was
    // not asked for stays empty, while one that fails to load ends the command before a picture is
    // written.
    if (options.from && !(input.from = layoutOrSay(*options.from, streams)))
        return 2;
    if (options.to && !(input.to = layoutOrSay(*options.to, streams)))
        return 2;
    // The SVG is handled before the HTML page, so a failure on the page leaves an SVG that is
    // already written.
    for (const auto& [path, html] :
         {std::pair{options.svg, false}, std::pair{options.html, true}}) {
        if (!path)
            continue;
        // mapFile is the path that loadMap resolved, so a map given by bare name is protected too.
        // There is no outTaken test here, unlike for maps.
        if (sameFile(*path, mapFile)) {
            say(streams.err, *path + ": would replace the map");
            return 2;
        }
        const std::string text = html ? mapPictureHtml(input) : mapPictureSvg(input);
        try {
            writeFile(*path, text);
        } catch (const std::exception& e) {
            say(streams.err, *path + ": " + e.what());
            return 2;
        }
    }
    return 0;
}

} // namespace tonalis::cli
