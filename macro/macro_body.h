#pragma once
// The whole text of a Studio One macro for a validated note map (the core lines of a
// transposer file): the declaration, the opening element with the title, group and
// description, and the commands of the passes (macro_passes.h) in their order, closed by
// "</Macro>". The window's run, the command line and the tests build it here.

#include "line_buffer.h"
#include "log.h"

#include <string>

namespace tonalis {

struct MacroHeading {
    std::string title, group, description;
};

// Appends the first two lines: the declaration and the opening element.
void startMacro(LineBuffer& view, const MacroHeading& heading);

// Appends the commands of the passes over `data`, in their order, and the closing element. The
// duplicate pass writes "DBL" into flag fields of `data`; every pass logs to `log`.
void addMacroCommands(LineBuffer& data, LineBuffer& view, RunLog& log);

// The whole macro for `coreLines` (left as they are), logging nothing.
LineBuffer buildMacro(const LineBuffer& coreLines, const MacroHeading& heading);

} // namespace tonalis
