/*
 * Registers the kit subcommands and the picture options of check with CLI11, then dispatches to
 * whichever the command line chose. The add functions must run before the app parses, because they
 * bind its options to fields of one KitCli and keep the subcommand pointers there. That KitCli
 * must therefore stay at the same address until parsing ends, and the app, which owns the
 * subcommands, must outlive the call to runKitCommand.
 */
#include "kit_cli.h"

namespace tonalis::cli {

namespace {

// The raw string begins with a line break, so the footer starts with an empty line.
constexpr const char* kMapExamples = R"(
Examples:
  tonalis-cli map --from GM --to MyKit.midnam --out GM_to_MyKit.txt
  tonalis-cli map --from layouts/AltKit.txt --to GM > AltKit_to_GM.txt
  tonalis-cli map --fix Swap.txt --out Swap_fixed.txt
Notes are matched by their names: instrument and articulation (kick, snare rim shot, hi-hat
half-open, tom 3, crash 2, ride bell, ...), else the nearest articulation of the same
instrument. Notes without a match are named on standard error and in the map's comments.
Intermediate pitches for the macro are filled in where a line moves notes onto the source of
a later line. --out never replaces a file.)";

constexpr const char* kLearnExamples = R"(
Example:
  tonalis-cli learn Groove.mid Groove_for_MyKit.mid --out GM_to_MyKit.txt
The second file must be the first with its notes renumbered (notes may be removed); timing,
velocities and every other event must be the same.)";

} // namespace

void addLayoutsCommand(CLI::App& app, KitCli& kit) {
    kit.layouts = app.add_subcommand(
        "layouts", "List the built-in kit layouts and those in the working folder's layouts/");
}

void addMapCommand(CLI::App& app, KitCli& kit) {
    kit.map = app.add_subcommand(
        "map", "Write a transposer file from two kit layouts, or repair one for its macro");
    kit.map->footer(kMapExamples);
    // No option is marked required because the command has two forms, --from with --to, or --fix
    // alone. The parser accepts other combinations too, and they reach kitMapCommand as given.
    kit.map->add_option("--from", kit.mapOptions.from,
                        "The source kit: GM, GM2, a MIDNAM file, a text list, or a name in "
                        "the working folder's layouts/");
    kit.map->add_option("--to", kit.mapOptions.to, "The target kit, named the same ways");
    kit.map->add_option("--fix", kit.mapOptions.fix,
                        "A transposer file to give the intermediate pitches its macro needs");
    kit.map->add_option("--out", kit.mapOptions.out,
                        "The map to write (a new file); standard output without it");
}

void addLearnCommand(CLI::App& app, KitCli& kit) {
    kit.learn =
        app.add_subcommand("learn", "Write the map that turns a MIDI file into its remapped copy");
    kit.learn->footer(kLearnExamples);
    // Positionals fill in the order they are added, so swapping these two calls would swap the
    // files.
    kit.learn->add_option("ORIGINAL", kit.learnOptions.original, "The MIDI file as it was")
        ->required();
    kit.learn
        ->add_option("REMAPPED", kit.learnOptions.remapped,
                     "The same file after its notes were remapped")
        ->required();
    kit.learn->add_option("--out", kit.learnOptions.out,
                          "The map to write (a new file); standard output without it");
}

void addPictureOptions(CLI::App* check, KitCli& kit) {
    // The caller creates this subcommand; it is kept so that runKitCommand can tell whether check
    // was chosen.
    kit.check = check;
    check->add_option("--svg", kit.picture.svg, "Draw the map as an SVG picture into this file");
    check->add_option("--html", kit.picture.html, "Draw the map on an HTML page into this file");
    check->add_option("--from", kit.picture.from, "A layout that names the source notes");
    check->add_option("--to", kit.picture.to, "A layout that names the target notes");
}

std::optional<int> runKitCommand(const KitCli& kit, const std::string& checkMap,
                                 const Streams& streams) {
    // The pointer test covers a command that was never registered; dereferencing the App then asks
    // whether it was parsed.
    if (kit.layouts && *kit.layouts)
        return layoutsCommand(streams);
    if (kit.map && *kit.map)
        return kitMapCommand(kit.mapOptions, streams);
    if (kit.learn && *kit.learn)
        return learnCommand(kit.learnOptions, streams);
    // This must come before the fall-through below, or the layouts would be silently ignored.
    if (kit.check && *kit.check && !kit.picture.wanted() && (kit.picture.from || kit.picture.to)) {
        std::fprintf(streams.err, "tonalis-cli: --from and --to name the notes of a picture: "
                                  "give --svg or --html too\n");
        return 2;
    }
    if (kit.check && *kit.check && kit.picture.wanted()) {
        // A failed check ends here with its own status, so a result of 1 returns 1 and draws
        // nothing.
        const int status = checkCommand(checkMap, streams);
        return status != 0 ? status : pictureCommand(checkMap, kit.picture, streams);
    }
    // A check without picture options also ends here, leaving the caller to run it.
    return std::nullopt;
}

} // namespace tonalis::cli
