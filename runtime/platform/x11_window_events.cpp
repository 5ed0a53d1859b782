// x11_window_events.cpp — the window-procedure additions on X11.
//
// A wire-to-event hook sees every event as Xlib decodes it from the
// connection, before it enters the queue that the window library reads; so a
// close request can be taken without a race against the library.
#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "runtime/platform/raw_motion.h"
#include "runtime/platform/window_events.h"

namespace basic_runtime {

namespace {
using wire_converter = Bool (*)(Display*, XEvent*, xEvent*);

wire_converter previous_client_message = nullptr;
wire_converter previous_key_press = nullptr;
wire_converter previous_key_release = nullptr;
wire_converter previous_focus_in = nullptr;
wire_converter previous_expose = nullptr;
Atom wm_protocols = None;
Atom wm_delete_window = None;
Window filtered_window = None;
window_event_handlers handlers;
KeyCode pause_keycode = 0;
KeyCode break_keycode = 0;
KeyCode tab_keycode = 0;

Bool filter_client_message(Display* display, XEvent* event, xEvent* wire) {
    Bool keep = previous_client_message(display, event, wire);
    if (keep && event->type == ClientMessage && event->xclient.window == filtered_window &&
        event->xclient.message_type == wm_protocols && event->xclient.format == 32 &&
        static_cast<Atom>(event->xclient.data.l[0]) == wm_delete_window) {
        handlers.on_close();
        return False;
    }
    return keep;
}

event_modifier_keys modifiers_of(unsigned int state) {
    return {(state & ShiftMask) != 0, (state & ControlMask) != 0, (state & Mod1Mask) != 0};
}

Bool filter_focus_in(Display* display, XEvent* event, xEvent* wire) {
    Bool keep = previous_focus_in(display, event, wire);
    if (keep && event->type == FocusIn && event->xfocus.window == filtered_window &&
        handlers.on_focus_in)
        handlers.on_focus_in();
    return keep;
}

Bool filter_expose(Display* display, XEvent* event, xEvent* wire) {
    Bool keep = previous_expose(display, event, wire);
    if (keep && event->type == Expose && event->xexpose.window == filtered_window &&
        handlers.on_expose)
        handlers.on_expose();
    return keep;
}

// Key events: the scan code feed sees them all; Pause, Break and Shift+Tab
// are taken out, since the window library reports none of them.
Bool filter_key(Display* display, XEvent* event, xEvent* wire, wire_converter previous) {
    Bool keep = previous(display, event, wire);
    if (!keep || event->xkey.window != filtered_window) return keep;
    const bool pressed = event->type == KeyPress;
    const KeyCode keycode = static_cast<KeyCode>(event->xkey.keycode);
    if (handlers.on_key_scan)
        handlers.on_key_scan(pc_scan_code_of_evdev(static_cast<int>(keycode) - 8), pressed ? 1 : 0);
    if (keycode == 0) return keep;
    const unsigned int state = event->xkey.state;
    unreported_key key;
    if (keycode == pause_keycode || keycode == break_keycode)
        // Ctrl+Pause is Break, as on a PC keyboard.
        key = keycode == break_keycode || (state & ControlMask) != 0 ? unreported_key::break_key
                                                                     : unreported_key::pause;
    else if (keycode == tab_keycode && (state & ShiftMask) != 0)
        key = unreported_key::shift_tab;
    else
        return keep;
    if (handlers.on_unreported_key)
        handlers.on_unreported_key(key, pressed ? 1 : -1, modifiers_of(state));
    return False;
}

Bool filter_key_press(Display* display, XEvent* event, xEvent* wire) {
    return filter_key(display, event, wire, previous_key_press);
}

Bool filter_key_release(Display* display, XEvent* event, xEvent* wire) {
    return filter_key(display, event, wire, previous_key_release);
}
}  // namespace

int pc_scan_code_of_evdev(int code) {
    // Codes 1-88 are the PC's own scan codes (Escape to F12).
    if (code >= 1 && code <= 88) return code;
    switch (code) {
        case 96: return 0x11C;   // keypad Enter
        case 97: return 0x11D;   // right Ctrl
        case 98: return 0x135;   // keypad /
        case 99: return 0x137;   // Print Screen / SysRq
        case 100: return 0x138;  // right Alt
        case 102: return 0x147;  // Home
        case 103: return 0x148;  // Up
        case 104: return 0x149;  // Page Up
        case 105: return 0x14B;  // Left
        case 106: return 0x14D;  // Right
        case 107: return 0x14F;  // End
        case 108: return 0x150;  // Down
        case 109: return 0x151;  // Page Down
        case 110: return 0x152;  // Insert
        case 111: return 0x153;  // Delete
        case 119: return 0x45;   // Pause
        case 125: return 0x15B;  // left Windows key
        case 126: return 0x15C;  // right Windows key
        case 127: return 0x15D;  // Menu
        default: return 0;
    }
}

void install_window_event_filter(void* display_handle, unsigned long window,
                                 const window_event_handlers& event_handlers) {
    auto* display = static_cast<Display*>(display_handle);
    XLockDisplay(display);
    wm_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    filtered_window = window;
    handlers = event_handlers;
    pause_keycode = XKeysymToKeycode(display, XK_Pause);
    break_keycode = XKeysymToKeycode(display, XK_Break);
    if (break_keycode == pause_keycode) break_keycode = 0;
    tab_keycode = XKeysymToKeycode(display, XK_Tab);
    previous_client_message = XESetWireToEvent(display, ClientMessage, filter_client_message);
    previous_key_press = XESetWireToEvent(display, KeyPress, filter_key_press);
    previous_key_release = XESetWireToEvent(display, KeyRelease, filter_key_release);
    previous_focus_in = XESetWireToEvent(display, FocusIn, filter_focus_in);
    previous_expose = XESetWireToEvent(display, Expose, filter_expose);
    // The focus events, besides what the window library selected.
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    XSelectInput(display, window, attributes.your_event_mask | FocusChangeMask);
    // A held key repeats as presses alone, without a release before each.
    XkbSetDetectableAutoRepeat(display, True, nullptr);
    XUnlockDisplay(display);
}

// freeglut's context draws to the window itself, so the current drawable is its X window.
void* current_window_display() { return glXGetCurrentDisplay(); }
unsigned long current_window_id() { return glXGetCurrentDrawable(); }

void mark_window_process(void* display_handle, unsigned long window) {
    auto* display = static_cast<Display*>(display_handle);
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XFlush(display);
}

namespace {
// Other threads wake the window thread through this counter.
const int wake_counter = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}  // namespace

void wake_window_thread() {
    if (wake_counter < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wake_counter, &one, sizeof one);
}

void wait_for_window_events(void* display_handle, int timeout_ms) {
    auto* display = static_cast<Display*>(display_handle);
    if (XPending(display) > 0) return;
    // The raw motion connection, once started, ends the wait as well.
    pollfd fds[3] = {{ConnectionNumber(display), POLLIN, 0},
                     {wake_counter, POLLIN, 0},
                     {raw_motion_descriptor(), POLLIN, 0}};
    if (poll(fds, 3, timeout_ms) > 0 && (fds[1].revents & POLLIN)) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t read_bytes = read(wake_counter, &count, sizeof count);
    }
}

void prepare_x11_threads() { XInitThreads(); }

}  // namespace basic_runtime
