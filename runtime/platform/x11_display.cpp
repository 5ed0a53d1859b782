// x11_display.cpp — the runtime's first display connection.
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
