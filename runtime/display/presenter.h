// presenter.h — the window thread's display callback, redisplay tick and
// reshape callback, and the presenter state other parts read or request.
//
// The presenter takes the newest finished software frame, keeps the window's
// size in step with it, places it in the window (one to one, stretched or
// letterboxed), draws the layers in display order and swaps buffers.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/display/view_mapping.h"

namespace basic_runtime {

// Layers of the display order and their positions (1-4; 0 = not drawn).
enum display_layer : int32_t {
    layer_software_screen = 1,
    layer_hardware = 2,
    layer_second_hardware = 3,
    layer_opengl = 4,
};

// Settings other threads request; the presenter applies them when it renders.
struct presenter_settings_state {
    std::atomic<int32_t> fullscreen_mode{0};      // 0 windowed, 1 stretched, 2 square pixels
    std::atomic<int32_t> fullscreen_request{-1};  // state asked for; -1 none
    std::atomic<int32_t> fullscreen_smooth{0};    // linear filtering in full screen
    std::atomic<int32_t> resize_mode{0};          // 0 off, 1 stretch, 2 smooth stretch
    std::atomic<int32_t> window_follows_frame{1};
    // Position by layer id; entry 0 unused.
    std::atomic<int32_t> display_order[5] = {0, 1, 2, 4, 3};
};
extern presenter_settings_state presenter;

// Start-up: the presenter's state in its initial form.
void reset_presenter();

// The mapping of the last render (any thread), which each render publishes.
view_mapping current_view_mapping();
void publish_view_mapping(const view_mapping& mapping);

// Window-library callbacks (window thread).
void display_callback();
void reshape_callback(int width, int height);
// Called by the window loop at the display rate: asks for a redisplay only
// when the window would show something new. Answers the milliseconds until
// the next call.
int redisplay_tick();
// The X server asked for part of the window to be drawn again (window thread).
void note_window_exposed();

}  // namespace basic_runtime
