// lines.cpp — the LINE statement: styled lines, outline boxes and filled boxes.
#include "runtime/api/errors.h"
#include "runtime/api/graphics.h"
#include "runtime/frame/error_codes.h"
#include "runtime/graphics/graphics.h"
#include "runtime/image/image_record.h"

namespace basic_runtime {

void graphics_line(float x1, float y1, float x2, float y2, uint32_t colour, int32_t box,
                   int32_t style, int32_t passed) {
    if (error_pending()) return;
    image_record* image = image_table.destination_image;
    if (image->is_text) return raise_error(error_code::illegal_function_call);
    graphics_state& g = image->gfx;

    // Each point becomes the cursor in turn; without a first point the line
    // starts at the cursor.
    if (passed & line_start_given) move_cursor(g, x1, y1, passed & line_start_step);
    x1 = g.gfx_x;
    y1 = g.gfx_y;
    move_cursor(g, x2, y2, passed & line_end_step);
    x2 = g.gfx_x;
    y2 = g.gfx_y;

    if (!(passed & line_colour_given)) colour = static_cast<uint32_t>(image->foreground);
    image->draw_colour = static_cast<int32_t>(colour);
    const uint32_t line_style =
        (passed & line_style_given) ? static_cast<uint32_t>(style) : 0xFFFFu;

    switch (box) {
        case line_box:  // each side restarts the style; corners are drawn twice
            draw_styled_line(x1, y1, x2, y1, colour, line_style);
            draw_styled_line(x2, y1, x2, y2, colour, line_style);
            draw_styled_line(x2, y2, x1, y2, colour, line_style);
            draw_styled_line(x1, y2, x1, y1, colour, line_style);
            break;
        case line_filled_box: fill_box(x1, y1, x2, y2, colour); break;
        default:  // line_segment, and any other value
            draw_styled_line(x1, y1, x2, y2, colour, line_style);
            break;
    }
}

}  // namespace basic_runtime
