/*
 * Tells whether an X display accepts a connection by opening one through libxcb and closing it at
 * once; where this cannot be tried, the answer is true.
 */
#include "environment.h"

#if !defined(_WIN32) && !defined(__APPLE__)
#include <dlfcn.h>
#endif

namespace tonalis {

bool canOpenXDisplay([[maybe_unused]] const std::string& display) {
#if defined(_WIN32) || defined(__APPLE__)
    return true;
#else
    // Loaded at run time: only the window links X's libraries.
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
        // xcb_connect returns a connection object even when it fails, so the error is asked of it
        // and it is disconnected either way.
        void* connection = connect(display.c_str(), nullptr);
        opened = hasError(connection) == 0;
        disconnect(connection);
    }
    dlclose(xcb);
    return opened;
#endif
}

} // namespace tonalis
