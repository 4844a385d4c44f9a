// tonalis-cli: remaps MIDI files by a transposer file in batches, writes Studio One macros and
// checks transposer files, without a window. See `tonalis-cli --help`.

#include "command_line.h"
#include "commands.h"
#include "console.h"
#include "kit_cli.h"
#include "maps_command.h"
#include "version.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <new>

using namespace tonalis::cli;

namespace {

// Raw strings keep these line breaks and quotes as typed. A closing parenthesis directly followed
// by a double quote would end the text early, so none may stand inside it. The first example
// passes no --suffix, so the name it shows has to follow the default in RemapOptions.
constexpr const char* kRemapExamples = R"(
Examples:
  tonalis-cli remap --map GM_to_AltKit.txt Grooves/
      every MIDI file directly in Grooves/ gets a new file Name_converted_to_XXX.mid beside it
  tonalis-cli remap --map kit.txt --recursive --out Converted --suffix _alt Library/
      the whole tree below Library/, written to the same sub-folders below Converted/
  tonalis-cli remap --map kit.txt --channel 10 --dry-run --report report.json Song.mid
      what a run would do to the notes of channel 10, in a JSON report; nothing written
  tonalis-cli remap --map kit.txt --out Converted --skip-existing Grooves/
      goes on where an interrupted run stopped: the new files that exist are left alone

MIDI files are named .mid, .midi or .kar (any letter case); the new file keeps the extension.
Sub-folders are searched with --recursive only. AppleDouble files (._*) are skipped.
"-" as the only PATH reads one MIDI file from standard input and writes its new file to standard
output (nothing when no note changes); the summary then goes to standard error, as it does with
--report -. A file in which no note changes gets no new file.
A source is never replaced. When a new file would land on a source, or two sources would get
one new file, or (without --skip-existing or --overwrite) a file exists where a new file goes,
the run is refused before any file is written. A dry run then still writes its report, with
each conflict in its file's entry, and exits with 2 as the run would.
Exit status: 0 every file done, 1 some file failed (the others are done), 2 a wrong command
line, an invalid map, or a refused run (also a dry run of one).)";

// Both examples give --title because the parser requires it. The second relies on the shell's
// redirection, since without --out the macro goes to standard output.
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
      Removed (listed by no line): 0-34, ...
With --quiet nothing is printed for a valid map: the exit status tells.)";

// The three counts of a map add up to the 128 MIDI note numbers, here 18 + 0 + 110, so an edited
// example should still do so.
constexpr const char* kMapsExamples = R"(
Example:
  tonalis-cli maps
      Maps in /home/me/.local/share/tonalis/transposer:
        GM_to_AltKit.txt  18 moved, 0 kept, 110 removed: General MIDI drums onto the Alt Kit layout
        ...)";

// Footer of the program's own help. The exit statuses it promises depend on run() folding the
// parser's error codes into 2.
constexpr const char* kProgramFooter = R"(
Examples:
  tonalis-cli remap --map GM_to_AltKit.txt --recursive --out Converted Grooves/
  tonalis-cli remap --map GM_to_AltKit.txt - < Song.mid > Song_alt.mid
  tonalis-cli check --map GM_to_AltKit.txt
  tonalis-cli macro --map GM_to_AltKit.txt --title "GM to AltKit" --out GM_to_AltKit.studioonemacro
  tonalis-cli maps
  tonalis-cli help remap
Each command's options: tonalis-cli help COMMAND (or tonalis-cli COMMAND --help).

Maps by name:
  A --map without a folder part that names no file in the current folder is taken from the
  transposer/ folder of the working folder, the folder the window works in: $TONALIS_WORKFOLDER,
  else $XDG_DATA_HOME/tonalis, else ~/.local/share/tonalis.

Messages:
  Errors go to standard error. Progress goes to standard error, the summary of a remap to
  standard output (to standard error when a MIDI file or the report goes to standard output).
  --quiet prints errors only; --verbose adds one line per file.

Exit status:
  0 done; 1 some file failed (each is named, the others are done); 2 a wrong command line, an
  invalid map, or a run refused before any file was written (a dry run: that would be).

Environment:
  TONALIS_WORKFOLDER, XDG_DATA_HOME, HOME   where the working folder is (see Maps by name).)";

// --quiet and --verbose, on the program and on each command.
void addMessageFlags(CLI::App& app, int& quiet, int& verbose) {
    // Bound to int, a flag stores how often it was given. The same two variables are bound at
    // program and command level, so "-q remap" and "remap -q" have the same effect; a flag that is
    // absent writes nothing and cannot reset the other level's value.
    app.add_flag("--quiet,-q", quiet, "Print errors only: no progress, summary or warnings");
    app.add_flag("--verbose,-v", verbose, "Also print one line per file");
}

// Declares the whole command line, parses it, then picks the command by hand instead of through
// parser callbacks. The parser keeps references to the option variables, so these are locals of
// this function and outlive the parse.
int run(int argc, char** argv) {
    CLI::App app{"Tonalis on the command line: remaps the notes of MIDI files by a transposer "
                 "file, writes Studio One macros, checks and lists transposer files.",
                 "tonalis-cli"};
    // Exactly one command is accepted. Once it has been met, a later word that is also a command
    // name is left to that command's own arguments, which is how "help remap" can pass remap on as
    // the topic.
    app.require_subcommand(1);
    // The two literals are joined by the compiler, so TONALIS_VERSION has to be a string literal
    // and not a variable.
    app.set_version_flag("--version,-V", "tonalis-cli " TONALIS_VERSION);
    app.footer(kProgramFooter);
    // Makes the usage text say COMMAND, the word used in the footers and messages.
    app.get_formatter()->label("SUBCOMMAND", "COMMAND");
    int quiet = 0;
    int verbose = 0;
    addMessageFlags(app, quiet, verbose);

    // Fields keep the values that RemapOptions gives them unless their option appears, so defaults
    // belong in that struct and not here.
    RemapOptions remap;
    CLI::App* remapApp = app.add_subcommand(
        "remap", "Remap the notes of MIDI files by a transposer file, in process, in parallel");
    remapApp->footer(kRemapExamples);
    addMessageFlags(*remapApp, quiet, verbose);
    remapApp
        ->add_option("--map", remap.map,
                     "The transposer file (a bare name is also looked for in the working "
                     "folder's transposer/)")
        ->required();
    // capture_default_str copies the current value into the help text, so it must be called while
    // suffix still holds its default.
    remapApp->add_option("--suffix", remap.suffix, "Text added to each new file's base name")
        ->capture_default_str();
    remapApp->add_option("--out", remap.out,
                         "Write the new files below this folder, keeping the sub-folders");
    remapApp->add_flag("--recursive,-r", remap.recursive, "Include the sub-folders of folders");
    // The range test applies to each value, so 0 and 17 are refused. TakeAll keeps the values of
    // repeated options: "--channel 10 --channel 11" leaves both in the list instead of raising an
    // error.
    remapApp
        ->add_option("--channel", remap.channels,
                     "Remap only notes on this channel (1-16; repeatable); other channels are "
                     "left untouched")
        ->check(CLI::Range(1, 16))
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // The lower bound of 1 makes "--jobs 0" a command line error. To get the default, the option
    // is left out.
    remapApp->add_option("--jobs,-j", remap.jobs, "Files at once (default: the number of cores)")
        ->check(CLI::Range(1u, 1024u));
    remapApp->add_flag("--dry-run,-n", remap.dryRun, "Write no MIDI file; only count and report");
    remapApp->add_flag("--skip-existing", remap.skipExisting,
                       "Leave a new file that exists alone and skip its source (resumes an "
                       "interrupted run)");
    remapApp->add_flag("--overwrite", remap.overwrite,
                       "Replace a new file that exists, whole or not at all (never a source)");
    remapApp->add_flag("--strict", remap.strict,
                       "A damaged file that could be read around fails: no new file, exit 1");
    remapApp->add_option("--report", remap.report,
                         "Write a JSON report: per file its status, new file and notes (- for "
                         "standard output)");
    remapApp
        ->add_option("PATH", remap.paths,
                     "MIDI files (.mid, .midi, .kar) and folders, or - for standard input")
        ->required();

    MacroOptions macro;
    CLI::App* macroApp = app.add_subcommand(
        "macro", "Write the Studio One macro of a transposer file, as the window does");
    macroApp->footer(kMacroExamples);
    addMessageFlags(*macroApp, quiet, verbose);
    macroApp->add_option("--map", macro.map, "The transposer file (or its name, as for remap)")
        ->required();
    // The title has no default and must be given, while description and group fall back on what
    // MacroOptions holds.
    macroApp->add_option("--title", macro.title, "The macro's title")->required();
    macroApp->add_option("--description", macro.description, "The macro's description")
        ->capture_default_str();
    macroApp->add_option("--group", macro.group, "The macro's group")->capture_default_str();
    // Unlike the maps written by the kit commands, an existing macro file is replaced.
    macroApp->add_option("--out", macro.out, "The macro file to write (replaced if it exists)");

    // Kept outside the kit options because both runKitCommand and checkCommand receive it at the
    // end.
    std::string checkMap;
    CLI::App* checkApp =
        app.add_subcommand("check", "Validate a transposer file and tell what it does");
    checkApp->footer(kCheckExamples);
    addMessageFlags(*checkApp, quiet, verbose);
    checkApp->add_option("--map", checkMap, "The transposer file (or its name, as for remap)")
        ->required();

    bool mapsNamesOnly = false;
    CLI::App* mapsApp = app.add_subcommand(
        "maps", "List the transposer files of the working folder, each with what it does");
    mapsApp->footer(kMapsExamples);
    addMessageFlags(*mapsApp, quiet, verbose);
    mapsApp->add_flag("--names", mapsNamesOnly, "Print only the file names, one a line");

    // Filled by the four calls below and read by runKitCommand after the parse. The picture
    // options are attached to check itself, so a check may turn into a kit command.
    KitCli kit;
    addPictureOptions(checkApp, kit);
    addLayoutsCommand(app, kit);
    addMapCommand(app, kit);
    addLearnCommand(app, kit);

    // The topic is optional: left empty, it asks for the help of the whole program. The names in
    // the option's text are typed by hand and have to be kept in step with the commands declared
    // above.
    std::string helpTopic;
    CLI::App* helpApp =
        app.add_subcommand("help", "Print the help of the program, or of one command");
    helpApp->add_option("COMMAND", helpTopic,
                        "The command (remap, macro, check, maps, layouts, map, learn)");

    // Without a filter, get_subcommands returns only the commands that were parsed, which are none
    // yet; the filter that accepts everything returns the declared ones. The loop has to stay
    // after the last command is added, or that one misses the group.
    for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; }))
        command->group("Commands");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // The parser also leaves through this exception for --help and --version, with exit code
        // 0. Those skip the special messages and go straight to app.exit, which prints the text.
        if (e.get_exit_code() != 0) {
            // Asked first, because a mistyped command also leaves the list of parsed commands
            // empty and would otherwise be reported as a missing one.
            if (const auto message = unknownWordMessage(app)) {
                std::fprintf(stderr, "tonalis-cli: %s\n", message->c_str());
                return 2;
            }
            if (app.get_subcommands().empty() && !app.get_help_ptr()->count()) {
                std::fprintf(stderr, "tonalis-cli: %s\n", missingCommandMessage(app).c_str());
                return 2;
            }
        }
        // app.exit prints the message and returns the library's own code, for instance 106 for a
        // missing required option. Everything but 0 becomes 2, the status the help promises for a
        // wrong command line.
        const int status = app.exit(e);
        return status == 0 ? 0 : 2;
    }
    // Tested here and not in the parser, because the two flags may come from different levels: "-q
    // check -v" sets both counts to 1 and is refused.
    if (quiet != 0 && verbose != 0) {
        std::fprintf(stderr, "tonalis-cli: --quiet and --verbose exclude each other\n");
        return 2;
    }

    // A command converts to true when it was on the command line. Help is answered before the
    // streams are set up, as it runs no other command.
    if (*helpApp) {
        // An empty topic gives a null pointer on purpose, which helpText takes as the whole
        // program. Null with a topic given means an unknown name and ends with 2.
        const CLI::App* topic = helpTopic.empty() ? nullptr : findCommand(app, helpTopic);
        if (!helpTopic.empty() && topic == nullptr) {
            std::fprintf(stderr, "tonalis-cli: %s\n",
                         unknownCommandMessage(app, helpTopic).c_str());
            return 2;
        }
        std::fputs(helpText(app, topic).c_str(), stdout);
        return 0;
    }

    Streams streams;
    // Standard error is the stream tested, because progress goes there even when standard output
    // is redirected.
    streams.progressOnTerminal = tonalis::isTerminal(stderr);
    // Both counts cannot be set at this point, so the order of the two tests does not matter.
    streams.messages = quiet != 0     ? Messages::Quiet
                       : verbose != 0 ? Messages::Verbose
                                      : Messages::Normal;
    if (*remapApp)
        return remapCommand(remap, streams);
    if (*macroApp)
        return macroCommand(macro, streams);
    if (*mapsApp)
        return mapsCommand(mapsNamesOnly, streams);
    // An empty result means that no kit command was asked for, nor a picture with check. The other
    // commands have returned by now, so what remains is a plain check.
    if (const auto status = runKitCommand(kit, checkMap, streams))
        return *status;
    return checkCommand(checkMap, streams);
}

// Outer shell of run(). Running out of memory gives a short message and status 1; other exceptions
// are not caught here.
int start(int argc, char** argv) {
    // Has to come before anything is read or written, because remap can take a MIDI file from
    // standard input and send one to standard output, where a changed line break byte would damage
    // it.
    tonalis::binaryStandardStreams();
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tonalis-cli: not enough memory\n");
        return 1;
    }
}

} // namespace

// Given start and not run, so that the stream setup and the memory handler surround the whole
// program.
TONALIS_UTF8_MAIN(start)
