#pragma once
// Before the window toolkit starts: on X11/Wayland systems, a program started without any
// display, or with an X display that cannot be opened, ends with one clear line instead of a
// toolkit error.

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

// When the window would use the X display named by DISPLAY (the platform is xcb, or none is
// chosen and no Wayland display is set) and `canOpen` cannot open it: the line to print.
std::optional<std::string>
unreachableDisplayMessage(const std::function<std::optional<std::string>(const char*)>& env,
                          const std::function<bool(const std::string&)>& canOpen);

// The same for this process: the display is opened with the X library the toolkit uses, loaded
// at run time; where that library cannot be loaded, the toolkit is left to judge. Always none
// on Windows and macOS.
std::optional<std::string> unreachableDisplayMessage();

} // namespace tonalis
