// x11_display.h — the X display the runtime works on: whether it can be
// reached at start, and whether a window manager runs on it.
#pragma once

#include <string>

// Opens the runtime's first connection to the display named by DISPLAY and
// keeps it for the life of the process, so that a server which resets when
// its last client leaves cannot do so before the window's own connection is
// made. False when no display can be opened.
bool connect_to_display();

// DISPLAY as the user set it; empty when unset.
std::string display_name();

// Whether something manages the screen's windows: every window manager
// redirects the root window's children to itself. False without a connection.
bool window_manager_running();
