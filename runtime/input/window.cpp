// window.cpp — the freeglut window on the window thread and its event loop.
//
// The loop is our own around glutMainLoopEvent, so that events freeglut would
// mishandle are taken from its connection first (see x11_window_events).
#include "runtime/input/window.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glx.h>

#include <mutex>

#include "runtime/display/housekeeping.h"
#include "runtime/platform/process.h"
#include "runtime/platform/x11_window_events.h"
#include "runtime/runtime.h"

std::atomic<int32_t> window_gate{0};
std::atomic<int32_t> window_created{0};
std::atomic<int32_t> screen_hidden{0};
std::atomic<int32_t> fbo_available{0};

namespace {
std::mutex title_mutex;
std::string window_title;  // set only by the program
bool window_title_set = false;

constexpr int initial_width = 640;
constexpr int initial_height = 400;
// Longest wait between turns of the loop, so freeglut's timers run on time.
constexpr int loop_wait_ms = 4;

void close_requested() { window_hook(1, 0, 0); }

// Until the presenter draws frames, the window shows black.
void display_callback() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
}
}  // namespace

std::string current_window_title() {
    std::lock_guard lock(title_mutex);
    return window_title_set ? window_title : "Untitled";
}

void window_hook(int32_t type, int32_t, int32_t) {
    if (type == 1) close_request.fetch_or(1, std::memory_order_relaxed);
}

void run_window_thread(int argc, char** argv) {
    if (!screen_hidden.load(std::memory_order_relaxed)) window_gate.store(1);
    while (!window_gate.load(std::memory_order_relaxed)) sleep_ms(100);

    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
    glutInitWindowSize(initial_width, initial_height);
    if (!glutGet(GLUT_DISPLAY_MODE_POSSIBLE)) end_process(1);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutCreateWindow(current_window_title().c_str());
    window_created.store(1);

    const GLenum glew_status = glewInit();
    if (glew_status != GLEW_OK)
        alert_box(reinterpret_cast<const char*>(glewGetErrorString(glew_status)));
    if (glewIsSupported("GL_EXT_framebuffer_object")) fbo_available.store(1);

    glutDisplayFunc(display_callback);
    // Still to come, in this order: the 8 ms redisplay timer (presenter), the
    // keyboard, keyboard-up, special and special-up callbacks (keyboard), the
    // mouse button, motion and passive-motion callbacks (mouse), reshape
    // (presenter) and the mouse wheel (mouse).

    // freeglut's context draws to the window itself, so the current drawable is its X window.
    Display* display = glXGetCurrentDisplay();
    install_window_event_filter(display, glXGetCurrentDrawable(), close_requested);
    mark_window_process(display, glXGetCurrentDrawable());
    for (;;) {
        glutMainLoopEvent();
        wait_for_window_events(display, loop_wait_ms);
    }
}
