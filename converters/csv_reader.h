#pragma once
// Reads the CSV form (see csv_form.h) into an Smf.
//
// A wrong record (unknown type, missing or extra fields, a value out of range, a length that
// does not match its bytes, a time earlier than the record before it in the track, a record
// outside Start_track…End_track, a bad string) is an Error: it is reported with its line
// number and skipped, and reading goes on. With stopAtFirstError the first one is fatal.
// A first record that is not a valid Header is fatal. A missing End_track closes the track
// at its last event's time and a missing End_of_file is accepted; records after End_of_file
// are ignored. These three give warnings.

#include "diagnostic.h"
#include "smf.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tonalis::conv {

struct CsvReadOptions {
    bool stopAtFirstError = false;
};

struct CsvReadStatus {
    // Warnings and errors as found, each with its line; after kMaxDiagnostics only a count
    // is kept, in a last warning.
    std::vector<Diagnostic> diagnostics;
    std::size_t errors = 0; // records skipped
    bool fatal = false;     // no MIDI file may be written
    std::string readError;  // the input could not be read (from a file)
};

inline constexpr std::size_t kMaxDiagnostics = 1000;

// Passes the content to `out`, ending with out.finish() unless there is a fatal error.
CsvReadStatus readCsv(std::string_view text, const CsvReadOptions& options, SmfHandler& out);
// The same, reading `in` a block at a time: the block starts small, grows with the input up
// to blockSize, and beyond it for a longer line. The default block fits a core's own cache,
// where the text is still found when it is read.
CsvReadStatus readCsv(std::FILE* in, const CsvReadOptions& options, SmfHandler& out,
                      std::size_t blockSize = std::size_t{1} << 18);

struct CsvReadResult {
    Smf smf;
    std::vector<Diagnostic> diagnostics;
    std::size_t errors = 0;
    bool fatal = false;
};

CsvReadResult readCsv(std::string_view text, const CsvReadOptions& options = {});

} // namespace tonalis::conv
