// display_connection.h — the X display the runtime works on: whether it can be
// reached at start, whether a window manager runs on it, and what happens
// when a connection to it breaks.
#pragma once

#include <string>

namespace basic_runtime {

// Opens the runtime's first connection to the display named by DISPLAY and
// keeps it for the life of the process, so that a server which resets when
// its last client leaves cannot do so before the window's own connection is
// made. False when no display can be opened.
bool connect_to_display();

// That first connection (a Display*), opened here if connect_to_display has
// not opened it yet; null without a display. The layer's own requests share
// it (the key state reads the keyboard on it), so the runtime opens no other
// connection before its window exists. Any thread may use it once Xlib is
// made safe for threads.
void* runtime_display_connection();

// Waits for the server's answer on that connection. When the server has gone
// this ends in the lost-connection handler (set_display_lost_handler) and
// does not return: a failure seen elsewhere is then reported as the loss it
// follows from.
void confirm_display_connection();

// DISPLAY as the user set it; empty when unset.
std::string display_name();

// Whether something manages the screen's windows: every window manager
// redirects the root window's children to itself. False without a connection.
bool window_manager_running();

// What the runtime does when a connection to the server breaks. It runs on
// the thread that noticed, once on each thread that does, and must not
// return: Xlib has no way on with a broken connection. Set it before the
// first connection is opened.
void set_display_lost_handler(void (*handler)());

// Sends the loss of a connection the runtime opened to that handler. Xlib's
// handler is process-wide and covers every connection, the window library's
// too; where Xlib has per-connection exit handlers, one is installed as well,
// in case another library replaced the process-wide handler.
void watch_display_connection(void* display);

}  // namespace basic_runtime
