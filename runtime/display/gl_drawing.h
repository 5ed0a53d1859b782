// gl_drawing.h — the presenter's drawing primitives on the window thread:
// render targets, draw modes, cached GL state and the batch of textured
// triangles that consecutive draws with the same state share.
#pragma once

#include <cstdint>

#include "runtime/display/view_mapping.h"

namespace basic_runtime {

// Render targets: the window, or a hardware image index (> 0).
constexpr int32_t window_target = 0;

enum draw_mode : int32_t {
    draw_mode_unset = 0,  // the next 2D or 3D use sets itself up again
    draw_mode_2d = 1,
    draw_mode_3d = 2,
    draw_mode_reset = 3,  // everything off, every cache forgotten
};

// Start-up: every cached setting becomes "not set".
void reset_gl_state_cache();

// The window's client size and the view mapping the window draws use.
void set_window_geometry(int32_t width, int32_t height, const view_mapping& mapping);

void select_render_target(int32_t target);
void set_draw_mode(int32_t mode);
void flush_batch();
// Forgets which image is bound (after texture uploads and framebuffer changes).
void forget_bound_image();
// Forgets an image that is about to be deleted as bound texture or target.
void forget_image_state(int32_t index);

// Draws the source rectangle (inclusive pixels) of hardware image `source`
// onto the destination rectangle (inclusive) of `target`: a negative target
// is the window, whose rectangle is in frame pixels and goes through the view
// mapping; x2 < x1 or y2 < y1 mirror.
void put_hardware_image(float dx1, float dy1, float dx2, float dy2, int32_t source, int32_t target,
                        float sx1, float sy1, float sx2, float sy2, int32_t blend, int32_t smooth);
void map_triangle_2d(const float* destination_xy, int32_t source, int32_t target,
                     const float* source_uv, int32_t blend, int32_t filter);
void map_triangle_3d(const float* destination_xyz, int32_t source, int32_t target,
                     const float* source_uv, int32_t blend, int32_t filter, int32_t cull,
                     int32_t depth);
// Clears the depth buffer of a target (negative = the window).
void clear_target_depth(int32_t target);

// Makes the window the render target and clears its colour (black) and depth.
void clear_window();

}  // namespace basic_runtime
