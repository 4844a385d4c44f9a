#pragma once
// The setup file "setup.txt": the transposer files offered on each page and the one last used
// on page 1. Markers are found anywhere in a line, in any letter case:
//   <MIDIFILE> ... <MIDIFILE\>   items of the page-1 list
//   <MACRO> ... <MACRO\>         items of the page-2 list
//   <LASTM>name                  the transposer file last used on page 1

#include "line_buffer.h"

#include <string>
#include <vector>

namespace tonalis {

struct SetupLists {
    std::vector<std::string> page1Items; // ComboBox1
    std::vector<std::string> page2Items; // ComboBox2
    std::string lastUsed;                // text of ComboBox1
};

// Reads the lists and the last-used text from lines already loaded.
SetupLists readSetupLines(const LineBuffer& lines);

// Loads `path` into `memoView` (replacing it) and reads it. Throws FileError.
SetupLists ReadSetupFile(const std::string& path, LineBuffer& memoView);

// Replaces every last-used line of `lines` by "<LASTM>" + text.
void replaceLastUsed(LineBuffer& lines, const std::string& text);

// Loads `path` into `memoView`, records `text` as last used, saves it back and clears
// `memoView`. Throws FileError; the file is left as it was when it cannot be read. A file in a
// folder that takes no new file is rewritten in place (rewriteFile).
void RecordLastUsed(const std::string& path, const std::string& text, LineBuffer& memoView);

} // namespace tonalis
