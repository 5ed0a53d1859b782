// window_statements.cpp — what the program asks of its window: title,
// visibility, position, full screen, resizing, the view size and the display
// order. Runs on the program thread: window-library calls are posted to the
// window thread, presenter settings are requests the presenter applies.
#include "runtime/display/window_statements.h"

#include <GL/freeglut.h>

#include <string>

#include "runtime/api/errors.h"
#include "runtime/api/program.h"
#include "runtime/api/strings.h"
#include "runtime/api/window.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/display/presenter.h"
#include "runtime/display/software_frame.h"
#include "runtime/display/window.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/frame/process_context.h"
#include "runtime/platform/process.h"
#include "runtime/platform/terminal.h"

namespace basic_runtime {

void wait_for_window() {
    while (!main_window.window_created.load(std::memory_order_acquire)) {
        if (lifecycle.stopping.load(std::memory_order_acquire)) park_program_thread();
        sleep_ms(100);
        checkpoint(0, 0, nullptr);
    }
}

namespace {

// Asks the presenter for a full-screen state; asking for the current one
// withdraws a different request still pending.
void request_fullscreen(int32_t target) {
    // A pending request equal to the current mode becomes -1, which cancels a different request
    // made earlier. The forced refresh makes the presenter look at the request on its next pass.
    const bool differs = presenter.fullscreen_mode.load(std::memory_order_relaxed) != target;
    presenter.fullscreen_request.store(differs ? target : -1, std::memory_order_relaxed);
    frame_producer.force_refresh.store(1, std::memory_order_relaxed);
}

}  // namespace

// The -1 stays set until resize_event_function exchanges it back to 0, so several reshapes between
// two queries report one event with the latest size.
void note_window_resize(int32_t width, int32_t height) {
    main_window.last_resize_width.store(width, std::memory_order_relaxed);
    main_window.last_resize_height.store(height, std::memory_order_relaxed);
    main_window.resize_event.store(-1, std::memory_order_relaxed);
}

// On a pending error a temporary title is still freed, but it is neither stored nor applied. The
// text is copied before the string is freed, because the posted task runs later on the window
// thread.
void set_window_title(rt_string* title) {
    if (error_pending()) {
        if (title->temporary) string_free(title);
        return;
    }
    const std::string text = text_of_string(title);
    if (title->temporary) string_free(title);
    store_window_title(text);
    // Before the window exists, only the stored title matters: run_window_thread reads it when it
    // creates the window.
    if (main_window.window_created.load(std::memory_order_acquire))
        post_to_window_thread([text] { glutSetWindowTitle(text.c_str()); });
}

// The text is taken before the error check so that a temporary string is freed on every path.
void set_console_title(rt_string* title) {
    const std::string text = text_of_string(title);
    if (title->temporary) string_free(title);
    if (error_pending()) return;
    // The title ends at a zero byte, as a C string would.
    if (process_context.console_option &&
        main_window.console_visible.load(std::memory_order_relaxed))
        set_terminal_title(text.substr(0, text.find('\0')));
}

// Mode 1 records the console as visible; any other mode records it as hidden.
void console_visibility(int32_t mode) {
    if (error_pending() || !process_context.console_option) return;
    // Only a console of the program's own would be shown or hidden, and a
    // terminal never is (it belongs to the shell): the state is remembered.
    main_window.console_visible.store(mode == 1 ? 1 : 0, std::memory_order_relaxed);
}

// Before the window exists, only the flag is set. With it set, the window thread waits at the gate
// instead of opening the window.
void hide_screen() {
    if (error_pending()) return;
    if (main_window.window_created.load(std::memory_order_acquire))
        post_to_window_thread(glutHideWindow);
    main_window.screen_hidden.store(1, std::memory_order_relaxed);
}

void show_screen() {
    if (error_pending()) return;
    // Before creation, opening the gate lets the waiting window thread go on to create the window.
    if (main_window.window_created.load(std::memory_order_acquire))
        post_to_window_thread(glutShowWindow);
    else
        main_window.window_gate.store(1, std::memory_order_relaxed);
    main_window.screen_hidden.store(0, std::memory_order_relaxed);
}

int32_t screen_hidden_function() {
    if (error_pending()) return 0;
    // True is reported as -1 and false as 0.
    return main_window.screen_hidden.load(std::memory_order_relaxed) ? -1 : 0;
}

int32_t window_x_function() {
    if (error_pending()) return 0;
    wait_for_window();
    int32_t x = 0;
    // Capturing x by reference works because run_on_window_thread returns only after the task has
    // run. The border width is subtracted to give the outer edge.
    run_on_window_thread([&x] { x = glutGet(GLUT_WINDOW_X) - glutGet(GLUT_WINDOW_BORDER_WIDTH); });
    return x;
}

int32_t window_y_function() {
    if (error_pending()) return 0;
    wait_for_window();
    int32_t y = 0;
    // The title bar's height is also subtracted, so the value is the top of the window's frame
    // rather than of its drawing area.
    run_on_window_thread([&y] {
        y = glutGet(GLUT_WINDOW_Y) - glutGet(GLUT_WINDOW_BORDER_WIDTH) -
            glutGet(GLUT_WINDOW_HEADER_HEIGHT);
    });
    return y;
}

void move_window(int32_t x, int32_t y, int32_t mode) {
    if (error_pending()) return;
    // Mode 1 centres the window, and any other accepted mode (such as 2) moves it to x, y. In full
    // screen the call is ignored without an error.
    if (mode == 0 || mode == 3) {
        raise_error(error_code::illegal_function_call);
        return;
    }
    if (presenter.fullscreen_mode.load(std::memory_order_relaxed) != 0) return;
    wait_for_window();
    if (mode == 1) {
        post_to_window_thread([] {
            // For example, a 1920x1080 screen and a 640x400 window give a position of (640, 340).
            glutPositionWindow((glutGet(GLUT_SCREEN_WIDTH) - glutGet(GLUT_WINDOW_WIDTH)) / 2,
                               (glutGet(GLUT_SCREEN_HEIGHT) - glutGet(GLUT_WINDOW_HEIGHT)) / 2);
        });
    } else {
        post_to_window_thread([x, y] { glutPositionWindow(x, y); });
    }
}

// Mode 1 gives windowed, mode 3 gives square pixels, and any other mode gives stretched. Bit 0 of
// the options turns smoothing on.
void full_screen(int32_t mode, int32_t options) {
    if (error_pending()) return;
    int32_t target = 1;  // stretched, the default
    if (mode == 1) target = 0;
    if (mode == 3) target = 2;
    presenter.fullscreen_smooth.store(options & 1, std::memory_order_relaxed);
    request_fullscreen(target);
}

int32_t full_screen_function() {
    if (error_pending()) return 0;
    const int32_t request = presenter.fullscreen_request.load(std::memory_order_relaxed);
    // A pending request is reported ahead of the applied mode, so a query just after a change sees
    // the mode asked for.
    return request != -1 ? request : presenter.fullscreen_mode.load(std::memory_order_relaxed);
}

// The cycle starts from a pending request if there is one, else from the applied mode. For
// example, stretched with smoothing off stays stretched and turns smoothing on; stretched with
// smoothing on goes to square pixels with smoothing off.
void full_screen_cycle() {
    const int32_t request = presenter.fullscreen_request.load(std::memory_order_relaxed);
    const int32_t from =
        request != -1 ? request : presenter.fullscreen_mode.load(std::memory_order_relaxed);
    const int32_t smooth = presenter.fullscreen_smooth.load(std::memory_order_relaxed);
    int32_t target = from;
    if (from == 0) {
        target = 1;
        presenter.fullscreen_smooth.store(0, std::memory_order_relaxed);
    } else if (!smooth) {
        presenter.fullscreen_smooth.store(1, std::memory_order_relaxed);
    } else if (from == 1) {
        target = 2;
        presenter.fullscreen_smooth.store(0, std::memory_order_relaxed);
    } else {
        // Back to windowed; the smoothing flag stays set (windowed mode does not use it).
        target = 0;
    }
    request_fullscreen(target);
}

// Mode 1 stops the window from following the frame, mode 2 makes it follow, and other modes leave
// that setting unchanged. A call without the scaling argument resets scaling to 0.
void resize_setting(int32_t mode, int32_t scaling, int32_t passed) {
    if (error_pending()) return;
    if (passed & resize_mode_given) {
        if (mode == 1) presenter.window_follows_frame.store(0, std::memory_order_relaxed);
        if (mode == 2) presenter.window_follows_frame.store(1, std::memory_order_relaxed);
    }
    presenter.resize_mode.store((passed & resize_scaling_given) ? scaling : 0,
                                std::memory_order_relaxed);
}

int32_t resize_event_function() {
    if (error_pending()) return 0;
    // While the window follows the frame, the check returns before the exchange, so a pending
    // event stays set and is reported once following is switched off.
    if (presenter.window_follows_frame.load(std::memory_order_relaxed)) return 0;
    if (main_window.resize_event.exchange(0, std::memory_order_relaxed) == 0) return 0;
    return -1;
}

int32_t resize_width_function() {
    if (error_pending()) return 0;
    return main_window.last_resize_width.load(std::memory_order_relaxed);
}

int32_t resize_height_function() {
    if (error_pending()) return 0;
    return main_window.last_resize_height.load(std::memory_order_relaxed);
}

// This is the size of the area the frame covers in the window, without any letterbox bars.
int32_t view_width_function() {
    if (error_pending()) return 0;
    return current_view_mapping().view_width;
}

int32_t view_height_function() {
    if (error_pending()) return 0;
    return current_view_mapping().view_height;
}

// Positions 1..4 name layers 1..4, and 0 leaves a position empty. Every argument is checked before
// anything is stored, so a rejected call leaves the old order intact.
void set_display_order(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (error_pending()) return;
    const int32_t layers[4] = {a, b, c, d};
    bool seen[5] = {};
    for (int32_t layer : layers) {
        if (layer < 0 || layer > 4) {
            raise_error(error_code::illegal_function_call);
            return;
        }
        if (layer == 0) continue;
        if (seen[layer]) {
            raise_error(error_code::illegal_function_call);
            return;
        }
        seen[layer] = true;
    }
    // Clearing first means that a layer left out ends with position 0 instead of keeping an old
    // one. For example, (3, 1, 0, 0) gives layer 3 position 1, layer 1 position 2, and layers 2
    // and 4 position 0.
    for (int32_t layer = 1; layer <= 4; ++layer)
        presenter.display_order[layer].store(0, std::memory_order_relaxed);
    for (int32_t position = 1; position <= 4; ++position)
        if (layers[position - 1] != 0)
            presenter.display_order[layers[position - 1]].store(position,
                                                                std::memory_order_relaxed);
}

// Each preset is a fixed argument list for set_display_order, so it is validated and stored in the
// same way. An unknown preset raises an error.
void set_display_order_preset(int32_t preset) {
    if (error_pending()) return;
    switch (preset) {
        case 1:  // the OpenGL layer behind
            set_display_order(layer_opengl, layer_software_screen, layer_hardware,
                              layer_second_hardware);
            break;
        case 2:  // the OpenGL layer on top
            set_display_order(layer_software_screen, layer_hardware, layer_opengl,
                              layer_second_hardware);
            break;
        case 3:  // the OpenGL layer only
            set_display_order(layer_opengl, 0, 0, 0);
            break;
        default: raise_error(error_code::illegal_function_call); break;
    }
}

}  // namespace basic_runtime
