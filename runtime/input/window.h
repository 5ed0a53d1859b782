// window.h — the program's window: its creation on the window thread, the
// window-procedure additions, and the state other threads read.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

extern std::atomic<int32_t> window_gate;     // start-up creates the window once non-zero
extern std::atomic<int32_t> window_created;
extern std::atomic<int32_t> screen_hidden;   // the window is not to be shown
extern std::atomic<int32_t> fbo_available;   // OpenGL offers framebuffer objects

// Title of the window when it is created ("Untitled" when the program set none).
std::string current_window_title();

// Entry of the window-procedure additions: type 1 is a close request.
void window_hook(int32_t type, int32_t a, int32_t b);

// Start-up steps from the window gate on: creates the window, registers the
// callbacks and runs the event loop. Never returns.
[[noreturn]] void run_window_thread(int argc, char** argv);
