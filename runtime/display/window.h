// window.h — the program's window: its creation on the window thread, the
// window-procedure additions, requests other threads make of it, and the
// state other threads read.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace basic_runtime {

// The window's state that other threads read or set.
struct window_state {
    std::atomic<int32_t> window_gate{0};  // start-up creates the window once non-zero
    std::atomic<int32_t> window_created{0};
    std::atomic<int32_t> screen_hidden{0};  // the window is not to be shown
    std::atomic<int32_t> fbo_available{0};  // OpenGL offers framebuffer objects
    // Whether the runtime last showed (1) or hid (0) the text console.
    std::atomic<int32_t> console_visible{1};

    // The last reshape: its size, and the program's resize event (-1 = happened).
    std::atomic<int32_t> resize_event{0};
    std::atomic<int32_t> last_resize_width{0}, last_resize_height{0};
};
extern window_state main_window;

// Called by the reshape callback (window thread).
void note_window_resize(int32_t width, int32_t height);

// Title of the window when it is created ("Untitled" when the program set none).
std::string current_window_title();
void store_window_title(const std::string& title);

// Entry of the window-procedure additions, by the kind of event: a close
// request, the Pause or Break key (a = its key code, b = 1 down, -1 up), raw
// mouse movement (a, b = the deltas).
enum class window_hook_kind : int32_t { close_request = 1, pause_or_break = 2, raw_motion = 3 };
void window_hook(window_hook_kind kind, int32_t a, int32_t b);

// Runs the task on the window thread at its next turn of the event loop
// (within a few milliseconds once the window exists). Only the window thread
// may call the window library or OpenGL; other threads ask through this.
void post_to_window_thread(std::function<void()> task);
// Runs the task on the window thread and waits for it; the window must exist.
// Program thread only: a stop while it waits parks the program.
void run_on_window_thread(std::function<void()> task);

// Registers the window's callbacks, in the order start-up requires.
void register_window_callbacks();

// Initialises the window library (it loads the OpenGL driver) and asks it for
// the window's display mode and first size; ends the process with status 1
// when that mode cannot be had. On the first thread, once; start-up calls it
// before the worker threads start when the window opens at once, so that the
// program's drawing does not compete with the loading.
void init_window_library(int argc, char** argv);

// Loads the OpenGL extension entry points (GLEW) and sets main_window.fbo_available, once;
// window thread, once the window exists. The first frame needs none of them:
// the presenter calls this right after that frame is on the screen, or before
// it when hardware commands (which may draw into images) are waiting, so that
// the loading does not hold up the first picture.
void load_gl_extensions();

// Start-up steps from the window gate on: initialises the window library if
// that has not been done, creates the window, registers the callbacks and
// runs the event loop. Never returns.
[[noreturn]] void run_window_thread(int argc, char** argv);

}  // namespace basic_runtime
