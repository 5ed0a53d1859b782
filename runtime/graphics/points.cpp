// points.cpp — PSET, PRESET and the POINT function.
#include "runtime/api/errors.h"
#include "runtime/api/graphics.h"
#include "runtime/frame/error_codes.h"
#include "runtime/graphics/graphics.h"
#include "runtime/image/image_record.h"

namespace basic_runtime {

// Moves the cursor, relative when the step flag is passed, then plots one pixel at the new cursor
// position; a pixel outside the clip area is skipped without an error.
void graphics_pset(float x, float y, uint32_t colour, int32_t passed) {
    if (error_pending()) return;
    image_record* image = image_table.destination_image;
    if (image->is_text) return raise_error(error_code::illegal_function_call);
    graphics_state& g = image->gfx;
    using ext = long double;
    move_cursor(g, x, y, passed & point_step);
    // The coordinates are read back from the cursor, so a step form plots at the absolute position
    // it reached.
    x = g.gfx_x;
    y = g.gfx_y;
    if (!(passed & point_colour_given)) colour = static_cast<uint32_t>(image->foreground);
    image->draw_colour = static_cast<int32_t>(colour);

    // Unlike map_point, the product-sum is rounded without narrowing to single.
    if (g.coord_mode == 0) {
        // In coordinate mode 0 the cursor is in raw pixels and is clipped against the whole image,
        // not the view.
        const int32_t px = round_even(x), py = round_even(y);
        if (px >= 0 && px < image->width && py >= 0 && py < image->height)
            put_pixel(px, py, colour);
        return;
    }
    // Any other mode adds the view origin and clips to the view; mode 2 also scales and offsets in
    // long double first.
    ext fx = x, fy = y;
    if (g.coord_mode == 2) {
        fx = fx * g.scale_x + g.offset_x;
        fy = fy * g.scale_y + g.offset_y;
    }
    const int32_t px = saturating_add(round_even(fx), g.view_origin_x);
    const int32_t py = saturating_add(round_even(fy), g.view_origin_y);
    if (px >= g.view_x1 && px <= g.view_x2 && py >= g.view_y1 && py <= g.view_y2)
        put_pixel(px, py, colour);
}

void graphics_preset(float x, float y, uint32_t colour, int32_t passed) {
    if (error_pending()) return;
    // PRESET differs from PSET only in its default colour, the background instead of the
    // foreground.
    if (!(passed & point_colour_given)) colour = image_table.destination_image->background;
    graphics_pset(x, y, colour, passed | 2);
}

double point_function(float a, float b, int32_t form) {
    if (error_pending()) return 0;
    // A nonzero form reads a pixel of the source image, answering -1 when the mapped point lies
    // outside that image's view.
    if (form) {
        const image_record* image = image_table.source_image;
        if (image->is_text) {
            raise_error(error_code::illegal_function_call);
            return 0;
        }
        const pixel_point p = map_point(image, a, b);
        const graphics_state& g = image->gfx;
        if (p.x < g.view_x1 || p.x > g.view_x2 || p.y < g.view_y1 || p.y > g.view_y2) return -1;
        return get_pixel(p.x, p.y);
    }

    const image_record* image = image_table.destination_image;
    if (image->is_text) {
        raise_error(error_code::illegal_function_call);
        return 0;
    }
    const graphics_state& g = image->gfx;
    using ext = long double;
    // Selectors 0 and 1 give the cursor in mode 2 mapped through scale and offset, e.g. gfx_x 10,
    // scale 2, offset 5 gives 25; selectors 2 and 3 give the cursor unmapped.
    switch (round_single(a)) {
        case 0:
            return g.coord_mode == 2
                       ? round_single(static_cast<ext>(g.gfx_x) * g.scale_x + g.offset_x)
                       : round_single(g.gfx_x);
        case 1:
            return g.coord_mode == 2
                       ? round_single(static_cast<ext>(g.gfx_y) * g.scale_y + g.offset_y)
                       : round_single(g.gfx_y);
        case 2: return g.gfx_x;
        case 3: return g.gfx_y;
        default: raise_error(error_code::illegal_function_call); return 0;
    }
}

}  // namespace basic_runtime
