// clear.cpp — the CLS statement.
//
// Without a method CLS clears the graphics view when one is in effect and the
// whole image otherwise; method 0 clears the whole image, 1 the graphics view,
// 2 the text view. Text and graphics cursors go home.
#include <algorithm>
#include <cstring>

#include "runtime/api/errors.h"
#include "runtime/api/graphics.h"
#include "runtime/api/text.h"
#include "runtime/frame/error_codes.h"
#include "runtime/graphics/graphics.h"
#include "runtime/image/font_metrics.h"
#include "runtime/image/image_record.h"
#include "runtime/image/screen_state.h"

namespace basic_runtime {

namespace {

constexpr int32_t no_method = -1;

// Text cells of rows first..last (1-based, inclusive), kept inside the image.
void fill_text_rows(image_record* image, int32_t first, int32_t last, uint16_t cell) {
    first = std::max<int32_t>(first, 1);
    last = std::min<int32_t>(last, image->height);
    if (first > last) return;
    uint16_t* cells = reinterpret_cast<uint16_t*>(image->pixels);
    std::fill(cells + static_cast<size_t>(first - 1) * image->width,
              cells + static_cast<size_t>(last) * image->width, cell);
}

void clear_text(image_record* image, int32_t method, uint32_t colour) {
    // Background nibble from the colour; blink bit and character colour from the foreground.
    const uint32_t fg = static_cast<uint32_t>(image->foreground);
    const uint32_t attribute = ((colour & 7) << 4) | ((fg & 16) << 3) | (fg & 15);
    const uint16_t cell = static_cast<uint16_t>(0x20 | (attribute << 8));
    switch (method) {
        case 0: fill_text_rows(image, 1, image->height, cell); break;
        case 1: return;
        case 2: fill_text_rows(image, image->text_top, image->text_bottom, cell); return;
        default:
            fill_text_rows(image, image->text_top, image->text_bottom, cell);
            fill_text_rows(image, image->height, image->height, cell);
            break;
    }
    emulated_screen.key_line_dirty = 1;
    key_line_refresh();
}

void clear_whole_image(image_record* image, uint32_t colour) {
    if (image->bytes_per_pixel == 1)
        std::memset(image->pixels, static_cast<uint8_t>(colour),
                    static_cast<size_t>(image->width) * image->height);
    else
        fill_pixel_rect(0, 0, image->width - 1, image->height - 1, colour);
}

// Clears by method; false for CLS 2, which ends there. On 32-bit images the
// colour replaces pixels exactly, alpha included.
bool clear_graphics_pixels(image_record* image, int32_t method, uint32_t colour) {
    const uint8_t saved_no_blend = image->no_blend;
    if (image->bytes_per_pixel == 4) image->no_blend = 1;
    const graphics_state& g = image->gfx;
    if (method == 2) {
        // The pixel rows of the text view, kept inside the image.
        const int32_t h = font_height(image->font);
        const int32_t top = std::max((image->text_top - 1) * h, 0);
        const int32_t bottom = std::min(image->text_bottom * h - 1, image->height - 1);
        if (top <= bottom) fill_pixel_rect(0, top, image->width - 1, bottom, colour);
    } else if (method == 0 || g.coord_mode == 0) {
        clear_whole_image(image, colour);
    } else {
        fill_box(g.world_x1, g.world_y1, g.world_x2, g.world_y2, colour);
    }
    image->no_blend = saved_no_blend;
    return method != 2;
}

// The graphics cursor goes to the centre of the view.
void centre_graphics_cursor(graphics_state& g) {
    const float w = static_cast<float>(g.view_x2 - g.view_x1 + 1);
    const float h = static_cast<float>(g.view_y2 - g.view_y1 + 1);
    if (g.coord_mode == 2) {
        using ext = long double;
        g.gfx_x = static_cast<float>((static_cast<ext>(w) / 2 - g.offset_x) / g.scale_x);
        g.gfx_y = static_cast<float>((static_cast<ext>(h) / 2 - g.offset_y) / g.scale_y);
    } else {
        g.gfx_x = w / 2;
        g.gfx_y = h / 2;
    }
}

}  // namespace

void clear_screen(int32_t method, uint32_t colour, int32_t passed) {
    if (error_pending()) return;
    image_record* image = image_table.destination_image;
    const bool is_32_bit = image->bytes_per_pixel == 4;
    if (passed & clear_colour_given) {
        if (!is_32_bit && colour > image->colour_mask)
            return raise_error(error_code::illegal_function_call);
    } else {
        colour = image->background;
    }
    if (!(passed & clear_method_given))
        method = no_method;
    else if (method < 0 || method > 2)
        return raise_error(error_code::illegal_function_call);

    // The text cursor goes home with no line wrap held.
    image->cursor_row = image->text_top;
    image->cursor_col = 1;
    image->wrap_state = 0;
    image->gfx.draw_angle = 0.0;
    image->gfx.draw_scale = 1.0;

    if (image->is_text) return clear_text(image, method, colour);
    if (!clear_graphics_pixels(image, method, colour)) return;
    centre_graphics_cursor(image->gfx);
    // The soft-key line is drawn with the image's own blending.
    emulated_screen.key_line_dirty = 1;
    key_line_refresh();
}

}  // namespace basic_runtime
