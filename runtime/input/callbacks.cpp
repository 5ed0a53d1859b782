// callbacks.cpp — the window library's callbacks and where each hands its
// event on: the presenter for display, timer and reshape; the keyboard and
// the mouse for input.
#include <GL/freeglut.h>

#include "runtime/display/presenter.h"
#include "runtime/input/keyboard.h"
#include "runtime/input/modifier_keys.h"
#include "runtime/input/window.h"

namespace basic_runtime {

namespace {

// freeglut mouse button states.
constexpr int button_down = 0;

// The modifiers as the key event being handled had them. freeglut counts Caps
// Lock as Shift, so its Shift says only that Shift may have been down.
key_event_modifiers event_modifiers() {
    const int held = glutGetModifiers();
    const auto pair = [](bool down) { return down ? modifier_pair::down : modifier_pair::up; };
    return {pair(held & GLUT_ACTIVE_CTRL),
            (held & GLUT_ACTIVE_SHIFT) ? modifier_pair::unknown : modifier_pair::up,
            pair(held & GLUT_ACTIVE_ALT)};
}

void key_down(unsigned char key, int, int) {
    sync_modifiers_for_key_event(event_modifiers());
    key_press(glut_character_key_code(key, glutGetModifiers()));
}

void key_up(unsigned char key, int, int) {
    sync_modifiers_for_key_event(event_modifiers());
    key_release(glut_character_key_code(key, glutGetModifiers()));
}

// The modifier keys report themselves through the comparison with the
// system's state; special keys outside the mapping are ignored.
void special_key(int key, bool pressed) {
    const int32_t code = glut_special_key_code(key);
    if (modifier_index(code) >= 0) {
        modifier_key_event(code, pressed, event_modifiers());
        return;
    }
    sync_modifiers_for_key_event(event_modifiers());
    if (code == 0) return;
    if (pressed)
        key_press(code);
    else
        key_release(code);
}

void special_down(int key, int, int) { special_key(key, true); }

void special_up(int key, int, int) { special_key(key, false); }

void mouse_button(int, int state, int, int) {
    if (state == button_down) {
        // still to come: mouse (press of button + 1 at x, y)
    } else {
        // still to come: mouse (release of button + 1 at x, y)
    }
}

void mouse_motion(int, int) {
    // still to come: mouse (motion to x, y)
}

void mouse_wheel(int, int direction, int, int) {
    if (direction > 0) {
        // still to come: mouse (press and release of button 4 at x, y)
    } else if (direction < 0) {
        // still to come: mouse (press and release of button 5 at x, y)
    }
}

}  // namespace

void register_window_callbacks() {
    glutDisplayFunc(display_callback);
    glutKeyboardFunc(key_down);
    glutKeyboardUpFunc(key_up);
    glutSpecialFunc(special_down);
    glutSpecialUpFunc(special_up);
    glutMouseFunc(mouse_button);
    glutMotionFunc(mouse_motion);
    glutPassiveMotionFunc(mouse_motion);
    glutReshapeFunc(reshape_callback);
    glutMouseWheelFunc(mouse_wheel);
}

}  // namespace basic_runtime
