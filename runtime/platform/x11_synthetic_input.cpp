// x11_synthetic_input.cpp — desktop clicks and keystrokes through XTest.
#include "runtime/platform/synthetic_input.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <initializer_list>
#include <mutex>

#include "runtime/platform/display_connection.h"

namespace basic_runtime {

namespace {

// Serialises both entry points, so the shared connection and the fake events of one call never
// interleave with another call's events.
std::mutex input_mutex;
Display* input_display = nullptr;  // opened on first use, kept open

// Opens the default display once and keeps it only if the server has the XTest extension;
// otherwise it is closed and input_display stays null, so the next call tries again.
Display* display_for_input() {
    if (!input_display) {
        input_display = XOpenDisplay(nullptr);
        if (input_display) watch_display_connection(input_display);
        int event_base, error_base, major, minor;
        if (input_display &&
            !XTestQueryExtension(input_display, &event_base, &error_base, &major, &minor)) {
            XCloseDisplay(input_display);
            input_display = nullptr;
        }
    }
    return input_display;
}

// Presses each held modifier, taps the key, then releases the modifiers in the same order; for
// example {control} with the 'c' key sends Ctrl down, c down, c up, Ctrl up.
void tap(Display* display, KeyCode key, std::initializer_list<KeyCode> held) {
    for (KeyCode modifier : held) XTestFakeKeyEvent(display, modifier, True, CurrentTime);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    for (KeyCode modifier : held) XTestFakeKeyEvent(display, modifier, False, CurrentTime);
}

// Maps the byte after a zero to a navigation keysym; code 15 also asks for Shift, giving
// Shift+Tab, and an unlisted code gives NoSymbol, which the caller skips.
KeySym extended_key(uint8_t code, bool* with_shift) {
    *with_shift = false;
    switch (code) {
        case 15: *with_shift = true; return XK_Tab;
        case 71: return XK_Home;
        case 72: return XK_Up;
        case 73: return XK_Page_Up;
        case 75: return XK_Left;
        case 77: return XK_Right;
        case 79: return XK_End;
        case 80: return XK_Down;
        case 81: return XK_Page_Down;
        case 82: return XK_Insert;
        case 83: return XK_Delete;
        default: return NoSymbol;
    }
}

}  // namespace

bool send_desktop_click(int32_t x, int32_t y) {
    std::lock_guard lock(input_mutex);
    Display* display = display_for_input();
    if (!display) return false;
    // Moves the pointer to absolute x, y on the current screen (-1) and clicks button 1; XSync
    // waits until the server has handled these events.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    return true;
}

bool send_desktop_keys(const uint8_t* bytes, int32_t length) {
    std::lock_guard lock(input_mutex);
    Display* display = display_for_input();
    if (!display) return false;
    // Looked up once per call; a keysym with no keycode (zero) makes its character silently
    // skipped.
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    const auto code_of = [display](KeySym symbol) { return XKeysymToKeycode(display, symbol); };

    for (int32_t i = 0; i < length; ++i) {
        const uint8_t byte = bytes[i];
        // Tab, Backspace and Enter are tested first because their bytes 9, 8 and 13 also lie in 1
        // to 26 and would otherwise be sent as Ctrl with a letter.
        if (byte == 9 || byte == 8 || byte == 13) {
            const KeySym symbol = byte == 9 ? XK_Tab : byte == 8 ? XK_BackSpace : XK_Return;
            if (KeyCode key = code_of(symbol)) tap(display, key, {});
        } else if (byte >= 1 && byte <= 26) {
            // Other control bytes become Ctrl plus a letter: byte 3 gives XK_a + 2, so 'c' is
            // tapped with Ctrl held.
            if (KeyCode key = code_of(XK_a + (byte - 1))) tap(display, key, {control});
        } else if (byte == 0) {
            // A zero as the last byte has no code after it, so the loop ends; otherwise the next
            // byte is consumed as the code.
            if (i + 1 >= length) break;
            bool with_shift = false;
            const KeySym symbol = extended_key(bytes[++i], &with_shift);
            if (symbol == NoSymbol) continue;
            if (KeyCode key = code_of(symbol)) {
                if (with_shift)
                    tap(display, key, {shift});
                else
                    tap(display, key, {});
            }
        } else if (byte >= 32 && byte <= 126) {
            // Printable ASCII keysyms have the character's own value.
            const auto symbol = static_cast<KeySym>(byte);
            const KeyCode key = code_of(symbol);
            if (!key) continue;
            // Shift is held only when level 0 of the key is not the symbol but level 1 is; for
            // byte 65 ('A') the 'a' key has 'a' at level 0 and 'A' at level 1. Bytes from 127 up
            // match no branch and are ignored.
            const bool needs_shift = XkbKeycodeToKeysym(display, key, 0, 0) != symbol &&
                                     XkbKeycodeToKeysym(display, key, 0, 1) == symbol;
            if (needs_shift)
                tap(display, key, {shift});
            else
                tap(display, key, {});
        }
    }
    // Returns true even when some bytes produced no key.
    XSync(display, False);
    return true;
}

}  // namespace basic_runtime
