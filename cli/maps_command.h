#pragma once
// `tonalis-cli maps`: the transposer files of the working folder, each with what it does.

#include "commands.h"

namespace tonalis::cli {

// Lists the "*.txt" files of the working folder's transposer/ folder by name, each with a line
// on what it does (or why it is not a valid map); with `namesOnly` just the names. 0 when the
// folder could be listed, 2 when there is none.
int mapsCommand(bool namesOnly, const Streams& streams);

} // namespace tonalis::cli
