/*
 * Turns the environment into an optional error line: a result with text is the line to print, none
 * means nothing was found in the way. The overloads that take `env` and `canOpen` hold the rules,
 * and the ones without arguments bind them to the real process. main asks for a missing display
 * first and for an unreachable one second, since the second check passes over an empty DISPLAY.
 */
#include "display_check.h"

#include "environment.h"

#include <cstdlib>

namespace tonalis {

namespace {

std::optional<std::string> processEnv(const char* name) {
    if (const char* v = std::getenv(name))
        return std::string(v);
    return std::nullopt;
}

} // namespace

std::optional<std::string>
missingDisplayMessage(const std::function<std::optional<std::string>(const char*)>& env) {
    // An empty variable counts the same as an unset one.
    auto set = [&](const char* name) {
        const auto value = env(name);
        return value && !value->empty();
    };
    // A platform chosen by the user (offscreen, vnc, ...) needs no display of ours.
    if (const auto platform = env("QT_QPA_PLATFORM");
        platform && !platform->empty() && *platform != "xcb" && *platform != "wayland")
        return std::nullopt;
    if (set("DISPLAY") || set("WAYLAND_DISPLAY"))
        return std::nullopt;
    return std::string("No display found (neither X11 nor Wayland): start the program under a "
                       "virtual display, e.g. xvfb-run -a bash scripts/run.sh");
}

std::optional<std::string> missingDisplayMessage() {
    if (!kWindowsNeedADisplayServer)
        return std::nullopt;
    return missingDisplayMessage(processEnv);
}

std::optional<std::string>
unreachableDisplayMessage(const std::function<std::optional<std::string>(const char*)>& env,
                          const std::function<bool(const std::string&)>& canOpen) {
    const auto platform = env("QT_QPA_PLATFORM").value_or("");
    const auto wayland = env("WAYLAND_DISPLAY").value_or("");
    // With DISPLAY=:0 and WAYLAND_DISPLAY=wayland-0 and no platform chosen, this is false and the
    // X display is not tried; QT_QPA_PLATFORM=xcb makes it true.
    const bool usesX = platform == "xcb" || (platform.empty() && wayland.empty());
    const auto display = env("DISPLAY").value_or("");
    // canOpen stands last, so no connection is tried for an unused or empty display.
    if (!usesX || display.empty() || canOpen(display))
        return std::nullopt;
    return "Cannot open the display \"" + display +
           "\" named by DISPLAY: start the program on a running display, or under a virtual "
           "display, e.g. xvfb-run -a tonalis";
}

std::optional<std::string> unreachableDisplayMessage() {
    if (!kWindowsNeedADisplayServer)
        return std::nullopt;
    return unreachableDisplayMessage(processEnv, canOpenXDisplay);
}

} // namespace tonalis
