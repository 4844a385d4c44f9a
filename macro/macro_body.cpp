/*
 * Assembles a macro's lines by running four passes in a fixed order over one shared map buffer,
 * which a pass may change for those after it.
 */
#include "macro_body.h"

#include "macro_file.h"
#include "macro_passes.h"

namespace tonalis {

void startMacro(LineBuffer& view, const MacroHeading& heading) {
    view.add(xmlDeclaration());
    view.add(macroOpening(heading.title, heading.group, heading.description));
}

void addMacroCommands(LineBuffer& data, LineBuffer& view, RunLog& log) {
    // The up pass reads the intermediate pitches before the duplicate pass overwrites some.
    PrepDeleteMA(data, view, log);
    DoPitchUP(data, view);
    DOWNdelete(data, log);
    DoPitchDOWN(data, view);
}

LineBuffer buildMacro(const LineBuffer& coreLines, const MacroHeading& heading) {
    // The passes get a copy because they write into their buffer; the log lines go to a local
    // buffer that is dropped.
    LineBuffer data = coreLines;
    LineBuffer view;
    LineBuffer logLines;
    RunLog log(logLines);
    startMacro(view, heading);
    addMacroCommands(data, view, log);
    return view;
}

} // namespace tonalis
