#pragma once
// What tonalis-cli says about its own command line: the help of the program or of one
// command, and the words it does not know, with the nearest it does.

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace tonalis::cli {

// The help of `command`, or of the whole program for nullptr, as --help prints it.
std::string helpText(const CLI::App& program, const CLI::App* command);

// The command named `name`, or nullptr.
const CLI::App* findCommand(const CLI::App& program, const std::string& name);

// "unknown command "remapp"; did you mean "remap"?" for a word that is no command.
std::string unknownCommandMessage(const CLI::App& program, const std::string& word);

// "a command is required: remap, macro, ... or help".
std::string missingCommandMessage(const CLI::App& program);

// After a parse error: the message for the first word the command line did not know (an
// unknown command, an unknown option, an argument too many), or nothing when the error is
// about something else.
std::optional<std::string> unknownWordMessage(const CLI::App& program);

} // namespace tonalis::cli
