// window.cpp — the freeglut window on the window thread and its event loop.
//
// The loop is our own around glutMainLoopEvent, so that events freeglut would
// mishandle are taken from its connection first (see x11_window_events), and
// so that requests from other threads run here, between events.
#include "runtime/display/window.h"

// GLEW comes before every other OpenGL header.
#include <GL/glew.h>

#include <GL/freeglut.h>

#include <cerrno>  // program_invocation_short_name
#include <cstdarg>
#include <cstdio>
#include <future>
#include <mutex>
#include <vector>

#include "runtime/api/errors.h"
#include "runtime/api/program.h"
#include "runtime/display/presenter.h"
#include "runtime/frame/exit_status.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/frame/threads.h"
#include "runtime/input/device_feeds.h"
#include "runtime/input/keyboard.h"
#include "runtime/input/modifier_keys.h"
#include "runtime/input/mouse_events.h"
#include "runtime/platform/display_connection.h"
#include "runtime/platform/process.h"
#include "runtime/platform/raw_motion.h"
#include "runtime/platform/window_events.h"

namespace basic_runtime {

window_state main_window;

namespace {
std::mutex title_mutex;
std::string window_title;  // set only by the program
bool window_title_set = false;

std::mutex request_mutex;
std::vector<std::function<void()>> pending_requests;

constexpr int initial_width = 640;
constexpr int initial_height = 400;
bool window_library_ready = false;  // first thread only

void close_requested() { window_hook(window_hook_kind::close_request, 0, 0); }

key_event_modifiers as_key_event_modifiers(event_modifier_keys held) {
    const auto pair = [](bool down) { return down ? modifier_pair::down : modifier_pair::up; };
    return {pair(held.ctrl), pair(held.shift), pair(held.alt)};
}

// Pause and Break go through the window hook, as the window procedure hands
// them on; Shift+Tab is the Tab key's press or release.
void unreported_key_event(unreported_key key, int state, event_modifier_keys modifiers) {
    sync_modifiers_for_key_event(as_key_event_modifiers(modifiers));
    switch (key) {
        case unreported_key::pause:
            window_hook(window_hook_kind::pause_or_break, key_code::pause, state);
            break;
        case unreported_key::break_key:
            window_hook(window_hook_kind::pause_or_break, key_code::break_key, state);
            break;
        case unreported_key::shift_tab:
            if (state > 0)
                key_press('\t');
            else
                key_release('\t');
            break;
    }
}

// freeglut ends the process with exit() after a fatal error of its own (a
// display without GLX, no rendering context), under threads that still run;
// the program is stopped in order instead, after one line saying why. A
// server that went away while the window was being made is that line's
// reason, not the context it could not give.
void window_library_failed(const char* format, va_list arguments) {
    confirm_display_connection();
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::fprintf(stderr, "%s: the window cannot be made: %s\n", program_invocation_short_name,
                 text);
    std::fflush(stderr);
    stop_in_order(exit_status::window_unavailable);
}

// The keyboard device follows every key of the window by its scan code.
void key_scan(int scan, int pressed) { keyboard_device_key(scan, pressed != 0); }

void raw_motion_report(int dx, int dy) { window_hook(window_hook_kind::raw_motion, dx, dy); }

void run_pending_requests() {
    std::vector<std::function<void()>> requests;
    {
        std::lock_guard lock(request_mutex);
        requests.swap(pending_requests);
    }
    for (auto& request : requests) request();
}
}  // namespace

std::string current_window_title() {
    std::lock_guard lock(title_mutex);
    return window_title_set ? window_title : "Untitled";
}

void store_window_title(const std::string& title) {
    std::lock_guard lock(title_mutex);
    window_title = title;
    window_title_set = true;
}

void window_hook(window_hook_kind kind, int32_t a, int32_t b) {
    switch (kind) {
        case window_hook_kind::close_request:
            lifecycle.close_request.fetch_or(close_button_bit, std::memory_order_relaxed);
            break;
        case window_hook_kind::pause_or_break:
            // Pause and Break: a = key code, b = 1 down, -1 up.
            if (a != key_code::pause && a != key_code::break_key) break;
            if (b > 0)
                key_press(a);
            else
                key_release(a);
            break;
        case window_hook_kind::raw_motion: mouse_raw_motion(a, b); break;
        default: break;
    }
}

void post_to_window_thread(std::function<void()> task) {
    {
        std::lock_guard lock(request_mutex);
        pending_requests.push_back(std::move(task));
    }
    wake_window_thread();
}

void run_on_window_thread(std::function<void()> task) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    post_to_window_thread([task = std::move(task), done] {
        task();
        done->set_value();
    });
    while (finished.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        if (lifecycle.stopping.load(std::memory_order_acquire)) park_program_thread();
}

void init_window_library(int argc, char** argv) {
    if (window_library_ready) return;
    window_library_ready = true;
    glutInitErrorFunc(window_library_failed);
    // The library takes its own options out of the vector it is given; the
    // program's arguments stay as they were passed.
    static std::vector<char*> library_arguments;
    library_arguments.assign(argv, argv + argc);
    library_arguments.push_back(nullptr);
    glutInit(&argc, library_arguments.data());
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
    glutInitWindowSize(initial_width, initial_height);
    // A window manager places the window itself; with none the window would
    // stay where the library asks for "anywhere" (-1, -1), a pixel off the
    // screen, so it opens at the origin instead.
    if (!window_manager_running()) glutInitWindowPosition(0, 0);
    if (!glutGet(GLUT_DISPLAY_MODE_POSSIBLE)) end_process(exit_status::window_unavailable);
}

void load_gl_extensions() {
    static bool loaded = false;  // window thread only
    if (loaded) return;
    loaded = true;
    const GLenum glew_status = glewInit();
    if (glew_status != GLEW_OK)
        alert_box(reinterpret_cast<const char*>(glewGetErrorString(glew_status)));
    if (glewIsSupported("GL_EXT_framebuffer_object")) main_window.fbo_available.store(1);
}

void run_window_thread(int argc, char** argv) {
    name_current_thread("window");
    set_current_thread(runtime_thread::window);
    if (!main_window.screen_hidden.load(std::memory_order_relaxed))
        main_window.window_gate.store(1);
    while (!main_window.window_gate.load(std::memory_order_relaxed)) sleep_ms(100);

    init_window_library(argc, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutCreateWindow(current_window_title().c_str());
    // A title set while the window was being made still applies.
    glutSetWindowTitle(current_window_title().c_str());
    main_window.window_created.store(1);

    // The extension entry points are loaded by the presenter around the
    // first frame (load_gl_extensions).
    register_window_callbacks();

    void* const display = current_window_display();
    watch_display_connection(display);
    window_event_handlers handlers;
    handlers.on_close = close_requested;
    handlers.on_unreported_key = unreported_key_event;
    handlers.on_focus_in = sync_modifiers_with_system;
    handlers.on_expose = note_window_exposed;
    handlers.on_key_scan = key_scan;
    install_window_event_filter(display, current_window_id(), handlers);
    mark_window_process(display, current_window_id());
    // The loop sleeps until X events come, another thread has a request, or
    // the presenter's next look for a new frame is due; nothing wakes it
    // while nothing changes but that look, at the display rate.
    long long next_tick = monotonic_ms();
    for (;;) {
        run_pending_requests();
        if (monotonic_ms() >= next_tick) next_tick = monotonic_ms() + redisplay_tick();
        glutMainLoopEvent();
        take_raw_motion(raw_motion_report);
        const long long wait = next_tick - monotonic_ms();
        wait_for_window_events(display, wait > 0 ? static_cast<int>(wait) : 0);
    }
}

}  // namespace basic_runtime
