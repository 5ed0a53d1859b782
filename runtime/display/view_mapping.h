// view_mapping.h — where a frame lands in the window: one to one at the top
// left, stretched over the whole window, or letterboxed with its aspect kept.
//
// Pure functions of sizes and settings, so the presenter, the mouse (which
// maps window positions back into the frame) and tests share one definition.
#pragma once

#include <cstdint>

namespace basic_runtime {

enum letterbox_kind : int32_t {
    letterbox_none = 0,
    letterbox_left_right = 1,  // bars left and right
    letterbox_top_bottom = 2,  // bars above and below
};

struct view_mapping {
    // The window pixels the frame occupies, inclusive.
    int32_t x1 = 0, y1 = 0, x2 = 639, y2 = 399;
    int32_t view_width = 640, view_height = 400;
    float scale_x = 1.0f, scale_y = 1.0f;  // view size / frame size
    int32_t letterbox = letterbox_none;
    int32_t smooth = 0;                             // the frame is drawn with linear filtering
    int32_t frame_width = 640, frame_height = 400;  // the frame placed
};

// The settings that decide the mapping (the presenter's state).
struct view_settings {
    int32_t fullscreen_mode = 0;    // 0 windowed, 1 stretched, 2 square pixels
    int32_t fullscreen_smooth = 0;  // linear filtering in full screen
    int32_t resize_mode = 0;        // 0 off, 1 stretch, 2 smooth stretch
};

view_mapping compute_view_mapping(int32_t frame_width, int32_t frame_height, int32_t window_width,
                                  int32_t window_height, const view_settings& settings);

struct pixel_rect {
    int32_t x1, y1, x2, y2;  // inclusive
};

// A rectangle of frame pixels (x1 <= x2, y1 <= y2) as window pixels. Sizes
// are rounded up from 0.01 past a whole pixel, so that scaled rectangles that
// meet in the frame also meet in the window, without gaps.
pixel_rect frame_to_window(const view_mapping& mapping, float x1, float y1, float x2, float y2);

}  // namespace basic_runtime
