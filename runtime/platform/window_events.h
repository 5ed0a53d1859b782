// window_events.h — events taken from the window library's X connection
// before the library sees them (it would destroy the window on a close request).
#pragma once

namespace basic_runtime {

// The modifier keys a key event reports: held when the event happened.
struct event_modifier_keys {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// Keys the window library does not report: the Pause key, Ctrl+Pause or the
// Break key, and Tab with Shift (X gives it the keysym ISO_Left_Tab, which
// the library passes on neither as a character nor as a special key).
enum class unreported_key { pause, break_key, shift_tab };

// What the filter hands on. Each runs inside Xlib on the window thread while
// Xlib decodes the window's connection, so it must not use that connection
// (other connections are fine).
struct window_event_handlers {
    // A WM_DELETE_WINDOW request; the request is then dropped and the window stays.
    void (*on_close)() = nullptr;
    // The unreported keys; state 1 down, -1 up. These events are dropped
    // afterwards.
    void (*on_unreported_key)(unreported_key key, int state,
                              event_modifier_keys modifiers) = nullptr;
    // Every key press and release of the window, before the window library
    // sees it: the PC scan code with 0x100 for extended keys (0 when the key
    // has none), and 1 for a press, 0 for a release. May be null.
    void (*on_key_scan)(int scan, int pressed) = nullptr;
    // The window got the keyboard focus. May be null.
    void (*on_focus_in)() = nullptr;
    // Part of the window was uncovered and must be drawn again. May be null.
    void (*on_expose)() = nullptr;
};

// The window library's connection and the window its OpenGL context draws
// to, on the window thread once the window exists (its context is current).
void* current_window_display();
unsigned long current_window_id();

// Installs the filter on the window thread, once the window exists.
void install_window_event_filter(void* display, unsigned long window,
                                 const window_event_handlers& handlers);

// PC set-1 scan code (0x100 added for extended keys) of a Linux input event
// key code (X key code - 8); 0 for keys without one.
int pc_scan_code_of_evdev(int evdev_code);

// Sets _NET_WM_PID on the window, so desktop tools can tell which process owns it.
void mark_window_process(void* display, unsigned long window);

// The window thread's wait between turns of the event loop: returns when X
// events arrive (on the window's connection or the raw motion connection),
// when another thread wakes it, or after timeout_ms.
void wait_for_window_events(void* display, int timeout_ms);
// Ends the window thread's current wait (any thread).
void wake_window_thread();

// Makes Xlib safe for several threads; called before any other X call.
void prepare_x11_threads();

}  // namespace basic_runtime
