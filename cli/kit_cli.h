#pragma once
// The kit commands on tonalis-cli's command line: `layouts`, `map`, `learn`, and the picture
// options of `check` (--svg, --html, with --from and --to naming the notes).

#include "kit_commands.h"

#include <CLI/CLI.hpp>

#include <optional>

namespace tonalis::cli {

struct KitCli {
    CLI::App* layouts = nullptr;
    CLI::App* map = nullptr;
    CLI::App* learn = nullptr;
    CLI::App* check = nullptr;
    KitMapOptions mapOptions;
    LearnOptions learnOptions;
    PictureOptions picture;
};

void addLayoutsCommand(CLI::App& app, KitCli& kit);
void addMapCommand(CLI::App& app, KitCli& kit);
void addLearnCommand(CLI::App& app, KitCli& kit);
void addPictureOptions(CLI::App* check, KitCli& kit);

// Runs the kit command that the command line chose; none when it chose another. `checkMap`
// is the map of `check`, which draws its picture after the check passes.
std::optional<int> runKitCommand(const KitCli& kit, const std::string& checkMap,
                                 const Streams& streams);

} // namespace tonalis::cli
