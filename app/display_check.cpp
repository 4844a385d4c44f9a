#include "display_check.h"

#include <cstdlib>

#if !defined(_WIN32) && !defined(__APPLE__)
#include <dlfcn.h>
#endif

namespace tonalis {

namespace {

std::optional<std::string> processEnv(const char* name) {
    if (const char* v = std::getenv(name))
        return std::string(v);
    return std::nullopt;
}

#if !defined(_WIN32) && !defined(__APPLE__)
// Opens and closes a connection with libxcb, the library Qt's X platform connects with.
bool canOpenXDisplay(const std::string& display) {
    void* xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!xcb)
        return true;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    bool opened = true;
    if (connect && hasError && disconnect) {
        void* connection = connect(display.c_str(), nullptr);
        opened = hasError(connection) == 0;
        disconnect(connection);
    }
    dlclose(xcb);
    return opened;
}
#endif

} // namespace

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
#if defined(_WIN32) || defined(__APPLE__)
    return std::nullopt;
#else
    return missingDisplayMessage(processEnv);
#endif
}

std::optional<std::string>
unreachableDisplayMessage(const std::function<std::optional<std::string>(const char*)>& env,
                          const std::function<bool(const std::string&)>& canOpen) {
    const auto platform = env("QT_QPA_PLATFORM").value_or("");
    const auto wayland = env("WAYLAND_DISPLAY").value_or("");
    const bool usesX = platform == "xcb" || (platform.empty() && wayland.empty());
    const auto display = env("DISPLAY").value_or("");
    if (!usesX || display.empty() || canOpen(display))
        return std::nullopt;
    return "Cannot open the display \"" + display +
           "\" named by DISPLAY: start the program on a running display, or under a virtual "
           "display, e.g. xvfb-run -a tonalis";
}

std::optional<std::string> unreachableDisplayMessage() {
#if defined(_WIN32) || defined(__APPLE__)
    return std::nullopt;
#else
    return unreachableDisplayMessage(processEnv, canOpenXDisplay);
#endif
}

} // namespace tonalis
