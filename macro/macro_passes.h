#pragma once
// The command passes that turn a validated note map (the core lines of a transposer file) into
// the body of a Studio One macro: a flat sequence of XML command elements appended, line by
// line, to the macro text.
//
// Fields of a core line, read afresh from the line's current text by every pass:
//   source   trimmed columns 1-3
//   target   trimmed columns 6-8
//   flag     columns 11-13: exactly "DEL" (untrimmed) makes the line a delete range from source
//            to target; a trimmed flag that passes the integer test is an intermediate pitch;
//            "DBL" is written by the duplicate pass; anything else is a plain mapping.
// Fields are compared as texts, exactly and case-sensitively. A pitch or value text is written
// as read (trimmed) when it is plain decimal digits ("036" stays "036"); a number in another
// integer form ("$26", "x1A", "+38", "-1") is written as its decimal value, the form the DAW
// reads; a text that is no integer is written as read. Nothing is escaped.
//
// Element lines. One tab stands before every CommandElement line, two before every
// CommandArgument line, and nothing else surrounds the text:
//   Deselect All  <CommandElement category="Edit" name="Deselect All"/>
//   Delete        <CommandElement category="Edit" name="Delete"/>
//   Select Notes  <CommandElement category="Musical Functions" name="Select Notes">
//                   16 arguments: Mode 2, RangeMode 0, IntervalMode 0, Invert 0, PitchFrom S1,
//                   PitchTo S2, VelocityFrom 0.0078740157186985015869140625, VelocityTo 1,
//                   NoteLengthFrom 21, NoteLengthTo 0, BeatGrid 7, StartBeat 0,
//                   BeatInterval 1, BeatTolerance 0, PositionCount 2, PositionStart 1
//                 </CommandElement>
//   Transpose     <CommandElement category="Musical Functions" name="Transpose">
//                   3 arguments: Mode 1, AddValue 0, SetValue V
//                 </CommandElement>
//   an argument   <CommandArgument name="Mode" value="2"/>
//   the end       </Macro>   (no tab)
//
// addMacroCommands (macro_body.h) calls PrepDeleteMA, DoPitchUP, DOWNdelete and DoPitchDOWN
// once each, in this order: the up pass reads the intermediate pitches before the duplicate
// pass overwrites some of them.

#include "line_buffer.h"
#include "log.h"

#include <string>

namespace tonalis {

// The text written for a pitch or value field: as read when it is plain decimal digits or no
// integer, else the integer's decimal value.
std::string pitchText(const std::string& field);

// Appends one Select Notes block with S1 as PitchFrom and S2 as PitchTo.
void SelectNotes(LineBuffer& view, const std::string& S1, const std::string& S2);

// Delete pass: for each "DEL" line, Deselect All, Select Notes source..target, Delete.
void PrepDeleteMA(const LineBuffer& data, LineBuffer& view, RunLog& log);

// Up pass: for each line that is no delete range and whose source differs from its target,
// Deselect All, Select Notes source..source, Transpose to the intermediate pitch when the flag
// is an integer, else to the target.
void DoPitchUP(const LineBuffer& data, LineBuffer& view);

// Duplicate pass: of the lines whose untrimmed flag fields are identical and hold an integer,
// the first keeps it and every later one gets "DBL" in columns 11-13 of `data`.
void DOWNdelete(LineBuffer& data, RunLog& log);

// Down pass: for each line whose flag is an integer, Deselect All, Select Notes flag..flag,
// Transpose to the target; then "</Macro>".
void DoPitchDOWN(const LineBuffer& data, LineBuffer& view);

} // namespace tonalis
