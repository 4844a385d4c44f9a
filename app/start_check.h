#pragma once
// A start of the window that ends by itself, for checks of an installation without a user:
// with TONALIS_START_CHECK set, the program runs the main window's start-up in the current
// folder, writes its message boxes to standard error instead of showing them, reports the
// folder and the transposer files it found, and ends.

namespace tonalis {

// True when TONALIS_START_CHECK is set and not empty.
bool startCheckRequested();

// Needs a QApplication. Prints "Started in FOLDER with N transposer files" and returns 0, or
// returns 1 when the start-up refused (its box text is on standard error).
int runStartCheck();

} // namespace tonalis
