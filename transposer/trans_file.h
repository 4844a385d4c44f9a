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

#include "failure.h"
#include "line_buffer.h"
#include "log.h"

#include <optional>
#include <string>

namespace tonalis {

std::string sourceField(const std::string& line); // trimmed columns 1-3
std::string targetField(const std::string& line); // trimmed columns 6-8
std::string flagField(const std::string& line);   // columns 11-13 untrimmed; "" up to 10 chars
bool isDeleteRange(const std::string& line);      // flag field exactly "DEL"

// appFolder + separator + "transposer" + separator + name.
std::string transposerPath(const std::string& appFolder, const std::string& name);

// Checks the file loaded in `memoData` and strips it to its core lines, each cut to 13
// characters; its verbose lines go to `log` (through log.detail). None when valid, else the
// first failure: Invalid, with the reason the window logs after "Error - " ("Source 36
// duplicated in another line") and the line of the file it concerns, counted from 1: the
// header or the second footer line (none when there is no footer or no line at all), the core
// line that failed the structure check, or for a conflict of two lines the one the reason
// names (the delete range, or the first of the two duplicates in the check's order). The file
// is left unnamed: the caller knows it.
std::optional<Failure> checkMidiTrans(LineBuffer& memoData, RunLog& log);

// The log line of a failed check: "Error - " and the reason.
std::string logLine(const Failure& failure);

// checkMidiTrans, logging the failure's line. 1 when valid, 0 at the first failure.
int ValidateMidiTrans(LineBuffer& memoData, RunLog& log);

// Loads transposerPath(appFolder, name) into `memoData` and validates it. Throws FileError
// when the file cannot be read.
int LoadMidiTrans(const std::string& appFolder, const std::string& name, LineBuffer& memoData,
                  RunLog& log);

} // namespace tonalis
