#pragma once
// The main window's four line buffers: the visible run log and three hidden work buffers.

#include "line_buffer.h"

namespace tonalis {

struct Memos {
    LineBuffer MemoLog;   // the run log shown on page 1
    LineBuffer MemoData;  // the loaded transposer file
    LineBuffer MemoView;  // the working text: setup file, CSV text, macro XML
    LineBuffer MemoBatch; // the converter command line written to run.bat
};

} // namespace tonalis
