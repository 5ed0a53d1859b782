// callbacks.cpp — the window library's callbacks and where each hands its
// event on: the presenter for display, timer and reshape; the keyboard and
// the mouse for input.
#include <GL/freeglut.h>

#include "runtime/display/presenter.h"
#include "runtime/input/keyboard.h"
#include "runtime/input/window.h"

namespace {

// freeglut mouse button states.
constexpr int button_down = 0;

void key_down(unsigned char key, int, int) {
    key_press(glut_character_key_code(key, glutGetModifiers()));
}

void key_up(unsigned char key, int, int) {
    key_release(glut_character_key_code(key, glutGetModifiers()));
}

// Special keys outside the mapping are ignored.
void special_down(int key, int, int) {
    if (const int32_t code = glut_special_key_code(key)) key_press(code);
}

void special_up(int key, int, int) {
    if (const int32_t code = glut_special_key_code(key)) key_release(code);
}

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
    glutTimerFunc(8, redisplay_timer, 0);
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
