// tonalis-cli: remaps MIDI files by a transposer file in batches, writes Studio One macros and
// checks transposer files, without a window. See `tonalis-cli --help`.

#include "commands.h"
#include "progress.h"
#include "version.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <new>

using namespace tonalis::cli;

namespace {

constexpr const char* kRemapExamples = R"(
Examples:
  tonalis-cli remap --map GM_to_AltKit.txt Grooves/
      every .mid file directly in Grooves/ gets a new file Name_converted_to_XXX.mid beside it
  tonalis-cli remap --map kit.txt --recursive --out Converted --suffix _alt Library/
      the whole tree below Library/, written to the same sub-folders below Converted/
  tonalis-cli remap --map kit.txt --channel 10 --dry-run --report report.json Song.mid
      what a run would do to the notes of channel 10, in a JSON report; nothing written

A file in which no note changes gets no new file. No file is ever replaced: the run is refused
before any file is written when a new file would land on a source or on an existing file.
Exit status: 0 every file done, 1 some file failed (the others are done), 2 a wrong command
line, an invalid map, or a refused run.)";

constexpr const char* kMacroExamples = R"(
Examples:
  tonalis-cli macro --map GM_to_AltKit.txt --title "GM to AltKit" --out "GM to AltKit.studioonemacro"
  tonalis-cli macro --map kit.txt --title Kit > Kit.studioonemacro
Without --out the macro goes to standard output.)";

constexpr const char* kCheckExamples = R"(
Example:
  tonalis-cli check --map GM_to_AltKit.txt
      36 "Bass Drum 1" -> 24
      ...
      Removed (listed by no line): 0-34, ...)";

int run(int argc, char** argv) {
    CLI::App app{"Tonalis on the command line: remaps the notes of MIDI files by a transposer "
                 "file, writes Studio One macros, checks transposer files.",
                 "tonalis-cli"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "tonalis-cli " TONALIS_VERSION);

    RemapOptions remap;
    CLI::App* remapApp = app.add_subcommand(
        "remap", "Remap the notes of MIDI files by a transposer file, in process, in parallel");
    remapApp->footer(kRemapExamples);
    remapApp->add_option("--map", remap.map, "The transposer file")->required();
    remapApp->add_option("--suffix", remap.suffix, "Text added to each new file's base name")
        ->capture_default_str();
    remapApp->add_option("--out", remap.out,
                         "Write the new files below this folder, keeping the sub-folders");
    remapApp->add_flag("--recursive,-r", remap.recursive, "Include the sub-folders of folders");
    remapApp
        ->add_option("--channel", remap.channels,
                     "Remap only notes on this channel (1-16; repeatable); other channels are "
                     "left untouched")
        ->check(CLI::Range(1, 16))
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    remapApp->add_option("--jobs,-j", remap.jobs, "Files at once (default: the number of cores)")
        ->check(CLI::Range(1u, 1024u));
    remapApp->add_flag("--dry-run,-n", remap.dryRun, "Write no MIDI file; only count and report");
    remapApp->add_option("--report", remap.report,
                         "Write a JSON report: per file its status, new file and notes");
    remapApp->add_option("PATH", remap.paths, ".mid files and folders")->required();

    MacroOptions macro;
    CLI::App* macroApp = app.add_subcommand(
        "macro", "Write the Studio One macro of a transposer file, as the window does");
    macroApp->footer(kMacroExamples);
    macroApp->add_option("--map", macro.map, "The transposer file")->required();
    macroApp->add_option("--title", macro.title, "The macro's title")->required();
    macroApp->add_option("--description", macro.description, "The macro's description")
        ->capture_default_str();
    macroApp->add_option("--group", macro.group, "The macro's group")->capture_default_str();
    macroApp->add_option("--out", macro.out, "The macro file to write (replaced if it exists)");

    std::string checkMap;
    CLI::App* checkApp =
        app.add_subcommand("check", "Validate a transposer file and tell what it does");
    checkApp->footer(kCheckExamples);
    checkApp->add_option("--map", checkMap, "The transposer file")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? 0 : 2;
    }

    Streams streams;
    streams.progressOnTerminal = isTerminal(stderr);
    if (*remapApp)
        return remapCommand(remap, streams);
    if (*macroApp)
        return macroCommand(macro, streams);
    return checkCommand(checkMap, streams);
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tonalis-cli: not enough memory\n");
        return 1;
    }
}
