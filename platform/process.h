#pragma once
// Starting a program and waiting for it.

#include <string>
#include <vector>

namespace tonalis {

// Starts `program` with `args` directly (never through a shell, so no argument can change
// what runs), hidden, with this process's environment and current directory, and waits for
// it without a time limit. Returns its exit code, or -1 when it could not be started.
int executeAndWait(const std::string& program, const std::vector<std::string>& args);

// The command line that records a call: each part in double quotes, separated by one blank.
std::string commandLine(const std::string& program, const std::vector<std::string>& args);

} // namespace tonalis
