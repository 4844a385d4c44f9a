#pragma once
// The user's working folder of the installed program, where the launcher keeps the setup
// file, the note maps and the kit layouts: the TONALIS_WORKFOLDER variable, else
// $XDG_DATA_HOME/tonalis (an absolute XDG_DATA_HOME only), else $HOME/.local/share/tonalis.
// An empty path when none of them is set.

#include <filesystem>

namespace tonalis {

std::filesystem::path userWorkFolder();

} // namespace tonalis
