// x11_display.cpp — the runtime's first display connection and the window
// manager check.
#include "runtime/platform/x11_display.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace {
Display* first_connection = nullptr;
}  // namespace

bool connect_to_display() {
    if (!first_connection) first_connection = XOpenDisplay(nullptr);
    return first_connection != nullptr;
}

std::string display_name() {
    const char* name = std::getenv("DISPLAY");
    return name ? name : "";
}

bool window_manager_running() {
    if (!first_connection) return false;
    XWindowAttributes root{};
    if (!XGetWindowAttributes(first_connection, DefaultRootWindow(first_connection), &root))
        return false;
    return (root.all_event_masks & SubstructureRedirectMask) != 0;
}
