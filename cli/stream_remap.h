#pragma once
// A remap of one MIDI file from standard input to standard output ("-" as the file): the
// same bytes as the new file of that file named by its path.

#include "remap_run.h"

namespace tonalis::cli {

// Reads all of standard input and, when a note changed and this is no dry run, writes the
// new file to standard output; a large one waits for its end in a temporary file. Nothing is
// written to standard output otherwise, nor when the new file could not be kept whole.
FileResult remapStandardInput(const RemapSettings& settings);

} // namespace tonalis::cli
