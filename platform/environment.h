#pragma once
#include <string>

namespace tonalis {

// Whether a window needs a display server that the environment names (X11 or Wayland): not
// on Windows and macOS, whose windows need none.
#if defined(_WIN32) || defined(__APPLE__)
inline constexpr bool kWindowsNeedADisplayServer = false;
#else
inline constexpr bool kWindowsNeedADisplayServer = true;
#endif

// True when an X display of that name can be opened now, or when that cannot be told (no
// libxcb, the library Qt's X platform connects with; a system without X).
bool canOpenXDisplay(const std::string& display);

// The value of an environment variable; empty when it is not set or set to nothing.
void ReadEnvironmentVariable(const std::string& name, std::string& value);

} // namespace tonalis
