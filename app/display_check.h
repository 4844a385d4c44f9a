#pragma once
// Before the window toolkit starts: on X11/Wayland systems, a program started without any
// display ends with one clear line instead of a toolkit error.

#include <functional>
#include <optional>
#include <string>

namespace tonalis {

// `env` gives an environment variable's value, or none when it is not set. Returns the line to
// print when no display can be reached, none when the window can open.
std::optional<std::string>
missingDisplayMessage(const std::function<std::optional<std::string>(const char*)>& env);

// The same for this process, always none on Windows and macOS.
std::optional<std::string> missingDisplayMessage();

} // namespace tonalis
