// callbacks.cpp — the window library's callbacks and where each hands its
// event on: the presenter for display, timer and reshape; the keyboard and
// the mouse for input.
#include <GL/freeglut.h>

#include "runtime/display/presenter.h"
#include "runtime/display/window.h"
#include "runtime/input/keyboard.h"
#include "runtime/input/modifier_keys.h"
#include "runtime/input/mouse_events.h"
#include "runtime/platform/raw_motion.h"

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

void mouse_button_event(int button, int state, int x, int y) {
    if (state == button_down)
        mouse_press(button + 1, x, y);
    else
        mouse_release(button + 1, x, y);
}

// The first movement in the window also starts the raw movement feed.
void mouse_motion_event(int x, int y) {
    start_raw_motion();
    mouse_motion(x, y);
}

void mouse_wheel_event(int, int direction, int x, int y) {
    const int button = direction > 0 ? 4 : direction < 0 ? 5 : 0;
    if (button == 0) return;
    mouse_press(button, x, y);
    mouse_release(button, x, y);
}

}  // namespace

void register_window_callbacks() {
    glutDisplayFunc(display_callback);
    glutKeyboardFunc(key_down);
    glutKeyboardUpFunc(key_up);
    glutSpecialFunc(special_down);
    glutSpecialUpFunc(special_up);
    glutMouseFunc(mouse_button_event);
    glutMotionFunc(mouse_motion_event);
    glutPassiveMotionFunc(mouse_motion_event);
    glutReshapeFunc(reshape_callback);
    glutMouseWheelFunc(mouse_wheel_event);
}

}  // namespace basic_runtime
