// x11_key_state.cpp — lock indicators through Xkb and held keys through
// XQueryKeymap, on the runtime's own display connection (not the window
// library's, whose event stream must not be disturbed; nothing else reads
// events from ours).
#include "runtime/platform/key_state.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <mutex>

#include "runtime/platform/display_connection.h"

namespace basic_runtime {

namespace {

std::mutex key_state_lock;
Display* key_state_display = nullptr;
bool key_state_tried = false;
// The toggles as last read; a change of the indicators reports itself as an
// event on the connection, so they are read again only after one.
lock_key_state known_toggles;
bool toggles_known = false;

bool indicator_on(Display* display, const char* name) {
    const Atom atom = XInternAtom(display, name, False);
    if (atom == None) return false;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr)) return false;
    return on != False;
}

bool keysym_held(Display* display, const char (&keymap)[32], KeySym symbol) {
    const KeyCode code = XKeysymToKeycode(display, symbol);
    if (code == 0) return false;
    return (keymap[code / 8] >> (code % 8)) & 1;
}

// The runtime's own connection with the keyboard extension in use, set up on
// first use; null without a display or without the extension. Caller holds
// key_state_lock.
Display* key_state_connection() {
    if (!key_state_tried) {
        key_state_tried = true;
        auto* display = static_cast<Display*>(runtime_display_connection());
        int opcode = 0, event_base = 0, error_base = 0;
        int major = XkbMajorVersion, minor = XkbMinorVersion;
        if (display &&
            XkbQueryExtension(display, &opcode, &event_base, &error_base, &major, &minor)) {
            key_state_display = display;
            XkbSelectEvents(key_state_display, XkbUseCoreKbd, XkbIndicatorStateNotifyMask,
                            XkbIndicatorStateNotifyMask);
        }
    }
    return key_state_display;
}

void read_toggles(Display* display, lock_key_state& state) {
    // Events queued so far are answered by this reading.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
    }
    state.available = true;
    state.caps_lock_on = indicator_on(display, "Caps Lock");
    state.num_lock_on = indicator_on(display, "Num Lock");
    state.scroll_lock_on = indicator_on(display, "Scroll Lock");
    known_toggles = {};
    known_toggles.available = true;
    known_toggles.caps_lock_on = state.caps_lock_on;
    known_toggles.num_lock_on = state.num_lock_on;
    known_toggles.scroll_lock_on = state.scroll_lock_on;
    toggles_known = true;
}

}  // namespace

lock_key_state read_lock_toggles() {
    std::lock_guard guard(key_state_lock);
    lock_key_state state;
    Display* display = key_state_connection();
    if (!display) return state;
    // XPending reads what has arrived without asking the server anything.
    if (toggles_known && XPending(display) == 0) return known_toggles;
    read_toggles(display, state);
    return state;
}

lock_key_state read_lock_key_state() {
    std::lock_guard guard(key_state_lock);
    lock_key_state state;
    Display* display = key_state_connection();
    if (!display) return state;
    read_toggles(display, state);

    char keymap[32] = {};
    XQueryKeymap(display, keymap);
    state.scroll_lock_held = keysym_held(display, keymap, XK_Scroll_Lock);
    state.left_shift_held = keysym_held(display, keymap, XK_Shift_L);
    state.right_shift_held = keysym_held(display, keymap, XK_Shift_R);
    state.left_ctrl_held = keysym_held(display, keymap, XK_Control_L);
    state.right_ctrl_held = keysym_held(display, keymap, XK_Control_R);
    state.left_alt_held = keysym_held(display, keymap, XK_Alt_L);
    // Layouts with AltGr bind the right Alt key to the third-level shift.
    state.right_alt_held = XKeysymToKeycode(display, XK_Alt_R) != 0
                               ? keysym_held(display, keymap, XK_Alt_R)
                               : keysym_held(display, keymap, XK_ISO_Level3_Shift);
    return state;
}

}  // namespace basic_runtime
