// x11_window_events.h — events taken from the window library's X connection
// before the library sees them (it would destroy the window on a close request).
#pragma once

// Installs the filter on the window thread, once the window exists.
// on_close runs (inside Xlib, on the window thread) for each WM_DELETE_WINDOW
// request; the request is then dropped and the window stays.
void install_window_event_filter(void* display, unsigned long window, void (*on_close)());

// Sets _NET_WM_PID on the window, so desktop tools can tell which process owns it.
void mark_window_process(void* display, unsigned long window);

// The window thread's wait between turns of the event loop: returns when X
// events arrive or after timeout_ms.
void wait_for_window_events(void* display, int timeout_ms);

// Makes Xlib safe for several threads; called before any other X call.
void prepare_x11_threads();
