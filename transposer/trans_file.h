#pragma once
// Transposer files: a note map in fixed columns, kept in the "transposer" folder.
//
//   line 1        header: its first nine characters are "123456789" (a column ruler)
//   core lines    one mapping each:
//                   columns 1-3   source note, 1..127 (read trimmed)
//                   columns 6-8   target note, 1..127 (read trimmed)
//                   columns 11-13 flag: exactly "DEL" makes a delete range source..target;
//                                 the macro passes also read an integer here as an
//                                 intermediate pitch
//   footer        the one line of the whole file that begins with "END"
//   comments      free text after the footer
//
// Fields are compared as texts, exactly and case-sensitively (060 and 60 differ).

#include "line_buffer.h"
#include "log.h"

#include <string>

namespace tonalis {

std::string sourceField(const std::string& line); // trimmed columns 1-3
std::string targetField(const std::string& line); // trimmed columns 6-8
std::string flagField(const std::string& line);   // columns 11-13 untrimmed; "" up to 10 chars
bool isDeleteRange(const std::string& line);      // flag field exactly "DEL"

// appFolder + separator + "transposer" + separator + name.
std::string transposerPath(const std::string& appFolder, const std::string& name);

// Checks the file loaded in `memoData` and strips it to its core lines, each cut to 13
// characters. Logs to `log` (verbose lines through log.detail). 1 when valid, 0 at the first
// failure, whose error line is logged.
int ValidateMidiTrans(LineBuffer& memoData, RunLog& log);

// Loads transposerPath(appFolder, name) into `memoData` and validates it. Throws FileError
// when the file cannot be read.
int LoadMidiTrans(const std::string& appFolder, const std::string& name, LineBuffer& memoData,
                  RunLog& log);

} // namespace tonalis
