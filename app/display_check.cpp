#include "display_check.h"

#include "environment.h"

#include <cstdlib>

namespace tonalis {

std::optional<std::string>
missingDisplayMessage(const std::function<std::optional<std::string>(const char*)>& env) {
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
    return missingDisplayMessage([](const char* name) -> std::optional<std::string> {
        if (const char* v = std::getenv(name))
            return std::string(v);
        return std::nullopt;
    });
}

} // namespace tonalis
