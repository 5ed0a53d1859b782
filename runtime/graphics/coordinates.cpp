// coordinates.cpp — coordinate mapping, the VIEW and WINDOW statements.
//
// A point reaches the pixels through one of three systems: plain pixels
// (coord_mode 0), pixels relative to the view's origin (1), or world units of
// a window scaled onto the view (2). Products and sums are formed in extended
// precision and narrowed to single before rounding, ties to even.
#include <algorithm>
#include <cstring>

#include "runtime/api/errors.h"
#include "runtime/api/graphics.h"
#include "runtime/frame/error_codes.h"
#include "runtime/graphics/graphics.h"
#include "runtime/image/image_record.h"

namespace basic_runtime {

namespace {

// Re-fits an existing window to the current view rectangle.
void refit_window(graphics_state& g) {
    using ext = long double;
    // The view's size is measured between its edge pixels, not counted in pixels. A view from 0 to
    // 319 gives view_w 319, so world x1 lands on the first pixel and world x2 on the last.
    const ext view_w = static_cast<ext>(g.view_x2) - g.view_x1;
    const ext view_h = static_cast<ext>(g.view_y2) - g.view_y1;
    g.scale_x = static_cast<float>(view_w / (static_cast<ext>(g.world_x2) - g.world_x1));
    g.scale_y = static_cast<float>(view_h / (static_cast<ext>(g.world_y2) - g.world_y1));
    g.offset_x = static_cast<float>(-static_cast<ext>(g.world_x1) * g.scale_x);
    // world_y1 > world_y2 only after graphics_window swapped the y edges, which it does for a
    // window set without SCREEN. scale_y is then negative, and adding view_h puts world_y2 on the
    // view's bottom row. Example: world y from 100 to 0 over view_h 199 gives scale_y -1.99 and
    // offset_y 199, so y 0 maps to 199 and y 100 maps to 0.
    if (g.world_y1 > g.world_y2)  // y axis pointing up
        g.offset_y = static_cast<float>(-static_cast<ext>(g.world_y2) * g.scale_y + view_h);
    else
        g.offset_y = static_cast<float>(-static_cast<ext>(g.world_y1) * g.scale_y);
}

// The border of a 1-byte image: two row fills and two column runs, cut to
// the image.
void draw_view_border_bytes(image_record* image, uint32_t colour) {
    const graphics_state& g = image->gfx;
    const int64_t w = image->width, h = image->height;
    // The colour is masked to the image's colour bits so that memset writes one valid byte per
    // pixel.
    const auto value = static_cast<uint8_t>(colour & image->colour_mask);
    // The border lies one pixel outside the view on every side. 64-bit arithmetic keeps view_x1 -
    // 1 and view_x2 + 1 from wrapping.
    const int64_t left = int64_t{g.view_x1} - 1, right = int64_t{g.view_x2} + 1;
    const int64_t top = int64_t{g.view_y1} - 1, bottom = int64_t{g.view_y2} + 1;
    // x1..x2 and y1..y2 are the border's span cut to the image. When the view touches an image
    // edge, the border row or column on that side falls off the image and is skipped entirely.
    const int64_t x1 = std::max<int64_t>(left, 0), x2 = std::min<int64_t>(right, w - 1);
    const int64_t y1 = std::max<int64_t>(top, 0), y2 = std::min<int64_t>(bottom, h - 1);
    auto row = [&](int64_t y) {
        // x1 <= x2 fails only when the clipped span is empty.
        if (y >= 0 && y < h && x1 <= x2)
            std::memset(image->pixels + y * w + x1, value, static_cast<size_t>(x2 - x1 + 1));
    };
    auto column = [&](int64_t x) {
        if (x < 0 || x >= w) return;
        for (int64_t y = y1; y <= y2; ++y) image->pixels[y * w + x] = value;
    };
    row(top);
    row(bottom);
    column(left);
    column(right);
}

// The view border, one pixel outside the view, skipping pixels off the image.
// Blended colours show the order: the top left corner is written twice.
void draw_view_border(image_record* image, uint32_t colour) {
    // One-byte images take the memset path. Other images are drawn pixel by pixel through
    // put_pixel, and those writes follow the order described above.
    if (image->bytes_per_pixel == 1) return draw_view_border_bytes(image, colour);
    const graphics_state& g = image->gfx;
    const int64_t w = image->width, h = image->height;
    auto plot = [&](int64_t x, int64_t y) {
        if (x >= 0 && x < w && y >= 0 && y < h)
            put_pixel(static_cast<int32_t>(x), static_cast<int32_t>(y), colour);
    };
    // The top and bottom rows run from one pixel left of the view to its right edge. The right
    // column covers both right corners, from y1 - 1 to y2 + 1.
    for (int64_t x = int64_t{g.view_x1} - 1; x <= g.view_x2; ++x) plot(x, int64_t{g.view_y1} - 1);
    for (int64_t x = int64_t{g.view_x1} - 1; x <= g.view_x2; ++x) plot(x, int64_t{g.view_y2} + 1);
    for (int64_t y = int64_t{g.view_y1} - 1; y <= g.view_y2; ++y) plot(int64_t{g.view_x1} - 1, y);
    for (int64_t y = int64_t{g.view_y1} - 1; y <= int64_t{g.view_y2} + 1; ++y)
        plot(int64_t{g.view_x2} + 1, y);
}

}  // namespace

// Gives a point's pixel position without narrowing it to 32 bits. Example in mode 2 with scale_x
// 2.5, offset_x 0 and view_origin_x 10: x 3 gives 7.5, which rounds to 8 and ends at 18; x 1 gives
// 2.5, which rounds to 2 (ties to even) and ends at 12.
wide_point map_point_wide(const image_record* image, float x, float y) {
    const graphics_state& g = image->gfx;
    using ext = long double;
    switch (g.coord_mode) {
        case 2:
            return {
                round_single_wide(static_cast<ext>(x) * g.scale_x + g.offset_x) + g.view_origin_x,
                round_single_wide(static_cast<ext>(y) * g.scale_y + g.offset_y) + g.view_origin_y};
        // Mode 1 only shifts by the view origin, which is 0 for a view given with SCREEN.
        case 1:
            return {round_single_wide(x) + g.view_origin_x, round_single_wide(y) + g.view_origin_y};
        default: return {round_single_wide(x), round_single_wide(y)};
    }
}

// Clamps each wide coordinate into int32 range for callers that need plain pixel positions.
pixel_point map_point(const image_record* image, float x, float y) {
    const wide_point p = map_point_wide(image, x, y);
    return {saturate_int32(p.x), saturate_int32(p.y)};
}

void graphics_view(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill_colour,
                   uint32_t border_colour, int32_t passed) {
    // While an error is pending the statement does nothing.
    if (error_pending()) return;
    image_record* image = image_table.destination_image;
    // The fill and border are drawn by graphics routines; a text screen has no view.
    if (image->is_text) return raise_error(error_code::illegal_function_call);
    // passed is a bit set of the optional parts that were given. Any corner off the image is
    // refused. Fill, border or SCREEN without coordinates is also refused.
    const bool coordinates = passed & view_coordinates_given;
    if (coordinates) {
        if (x1 < 0 || x1 >= image->width || x2 < 0 || x2 >= image->width || y1 < 0 ||
            y1 >= image->height || y2 < 0 || y2 >= image->height)
            return raise_error(error_code::illegal_function_call);
    } else if (passed & (view_screen_form | view_fill_given | view_border_given)) {
        return raise_error(error_code::illegal_function_call);
    }

    graphics_state& g = image->gfx;
    // DRAW reads its turn and scale from these fields. A VIEW therefore resets them to no turn and
    // scale 1.0, the same as S4 in DRAW.
    g.draw_angle = 0.0;
    g.draw_scale = 1.0;
    if (coordinates) {
        // Corners may come in either order. Sorting them keeps view_x1 <= view_x2 and view_y1 <=
        // view_y2, which the border and the refit rely on.
        g.view_x1 = std::min(x1, x2);
        g.view_y1 = std::min(y1, y2);
        g.view_x2 = std::max(x1, x2);
        g.view_y2 = std::max(y1, y2);
        const bool screen_form = passed & view_screen_form;
        // With SCREEN the origin stays at the image corner, so coordinates remain absolute.
        // Otherwise they count from the view's top left corner.
        g.view_origin_x = screen_form ? 0 : g.view_x1;
        g.view_origin_y = screen_form ? 0 : g.view_y1;
        // An active window (mode 2) is kept and refitted below rather than demoted.
        if (g.coord_mode == 0) g.coord_mode = 1;
    } else {
        g.view_x1 = 0;
        g.view_y1 = 0;
        g.view_x2 = image->width - 1;
        g.view_y2 = image->height - 1;
        g.view_origin_x = 0;
        g.view_origin_y = 0;
        // Dropping the view turns mode 1 back into plain pixels. Mode 2 stays and is refitted to
        // the whole image.
        if (g.coord_mode == 1) g.coord_mode = 0;
    }
    if (g.coord_mode == 2) refit_window(g);

    // The fill rectangle uses the stored world extents as its corners.
    if (passed & view_fill_given)
        fill_box(g.world_x1, g.world_y1, g.world_x2, g.world_y2, fill_colour);
    if (passed & view_border_given) draw_view_border(image, border_colour);
}

void graphics_window(float x1, float y1, float x2, float y2, int32_t passed) {
    if (error_pending()) return;
    image_record* image = image_table.destination_image;
    const bool coordinates = passed & window_coordinates_given;
    const bool screen_form = passed & window_screen_form;
    // A WINDOW on a text screen is refused, and SCREEN without coordinates is refused.
    if (image->is_text || (screen_form && !coordinates))
        return raise_error(error_code::illegal_function_call);
    // Equal edges would give a window of zero width or height and a division by zero in the scale.
    if (coordinates && (x1 == x2 || y1 == y2))
        return raise_error(error_code::illegal_function_call);

    using ext = long double;
    graphics_state& g = image->gfx;
    // The cursor in view-relative pixels, to keep it in place across the change.
    float px = g.gfx_x, py = g.gfx_y;
    if (g.coord_mode == 2) {
        // In mode 2 the cursor is held in world units. It is first mapped to view-relative pixels
        // so it can be mapped back through the new window.
        px = static_cast<float>(static_cast<ext>(g.gfx_x) * g.scale_x + g.offset_x);
        py = static_cast<float>(static_cast<ext>(g.gfx_y) * g.scale_y + g.offset_y);
    }

    if (coordinates) {
        // The edges are sorted. Then, without SCREEN, the y edges are swapped so y1 holds the
        // larger value; this gives a negative scale_y, and y grows upward.
        if (x1 > x2) std::swap(x1, x2);
        if (y1 > y2) std::swap(y1, y2);
        if (!screen_form) std::swap(y1, y2);  // the larger y is at the top
        const ext view_w = static_cast<ext>(g.view_x2) - g.view_x1;
        const ext view_h = static_cast<ext>(g.view_y2) - g.view_y1;
        g.coord_mode = 2;
        g.scale_x = static_cast<float>(view_w / (static_cast<ext>(x2) - x1));
        g.scale_y = static_cast<float>(view_h / (static_cast<ext>(y2) - y1));
        g.offset_x = static_cast<float>(-static_cast<ext>(x1) * g.scale_x);
        g.offset_y = screen_form ? static_cast<float>(-static_cast<ext>(y1) * g.scale_y)
                                 : static_cast<float>(-static_cast<ext>(y2) * g.scale_y + view_h);
        g.world_x1 = x1;
        g.world_y1 = y1;
        g.world_x2 = x2;
        g.world_y2 = y2;
        // A window that reproduces plain pixels exactly is treated as no window. Example: SCREEN
        // (0,0)-(319,199) on a 320 by 200 image with a full view has scale 319/319 = 1 and offsets
        // of 0.
        const bool identity = x1 == 0 && y1 == 0 && x2 == image->width - 1 &&
                              y2 == image->height - 1 && g.scale_x == 1 && g.scale_y == 1 &&
                              g.offset_x == 0 && g.offset_y == 0;
        if (!identity) {
            // The saved pixel position goes back through the inverse mapping, (p - offset) /
            // scale, so the cursor stays on the same pixel.
            g.gfx_x = static_cast<float>((static_cast<ext>(px) - g.offset_x) / g.scale_x);
            g.gfx_y = static_cast<float>((static_cast<ext>(py) - g.offset_y) / g.scale_y);
            return;
        }
    }

    // No window: identity mapping onto the view.
    g.coord_mode = 1;
    g.scale_x = g.scale_y = 1;
    g.offset_x = g.offset_y = 0;
    g.world_x1 = g.world_y1 = 0;
    g.world_x2 = static_cast<float>(image->width - 1);
    g.world_y2 = static_cast<float>(image->height - 1);
    // Plain pixels are used only when the view is the whole image with origin 0. Otherwise the
    // shift to the view origin must still apply.
    if (g.view_x1 == 0 && g.view_y1 == 0 && g.view_x2 == image->width - 1 &&
        g.view_y2 == image->height - 1 && g.view_origin_x == 0 && g.view_origin_y == 0)
        g.coord_mode = 0;
    // Without a window, view-relative pixels are the coordinates themselves.
    g.gfx_x = px;
    g.gfx_y = py;
}

}  // namespace basic_runtime
