// print_at.cpp — text at a pixel position. Graphics images draw the glyphs
// from the mapped position, clipped to the destination's view; text images
// print at the given row and column and put the cursor back.
#include <cmath>
#include <limits>

#include "runtime/api/strings.h"
#include "runtime/api/text.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/font_metrics.h"
#include "runtime/image/image_ops.h"
#include "runtime/text/builtin_glyphs.h"
#include "runtime/text/font_drawing.h"

namespace basic_runtime {

namespace {

// Truncated toward zero; values beyond the 32-bit range become its ends.
int32_t truncated(float v) {
    // The bounds are compared as floats, and 2147483648.0f is exactly 2^31, so the cast below only
    // sees values that fit.
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (v < -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

int32_t rounded(float v) { return truncated(std::nearbyint(v)); }

// y is the row and x the column. The cursor's row and column are saved first and restored after
// printing. print_string frees a temporary text.
void print_on_text_image(float x, float y, rt_string* text) {
    const int32_t row = cursor_row_of();
    const int32_t column = cursor_col_of(0);
    locate(truncated(y), truncated(x), 0, 0, 0, (locate_row_given | locate_column_given));
    print_string(text, 0);
    locate(row, column, 0, 0, 0, (locate_row_given | locate_column_given));
}

// Each built-in glyph is 8 pixels wide with layout.rows rows. text_fill_mode 1 draws ink only, 2
// paper only, 3 both, and any other value draws nothing.
void draw_built_in(const image_record& r, const rt_string& text, int32_t px, int32_t py) {
    // Only the single-width fonts draw here.
    if (r.font != 8 && r.font != 14 && r.font != 16) return;
    builtin_glyphs layout;
    builtin_glyphs_of(r.font, layout);
    const uint32_t ink = static_cast<uint32_t>(r.foreground), paper = r.background;
    const bool draw_ink = r.text_fill_mode == 3 || r.text_fill_mode == 1;
    const bool draw_paper = r.text_fill_mode == 3 || r.text_fill_mode == 2;
    for (int32_t i = 0; i < text.length; ++i) {
        const uint8_t* glyph = layout.glyph(text.characters[i]);
        // Positions are worked out in 64 bits, and pixels beyond the 32-bit range are skipped. For
        // example, with px 100 the character at index 3 starts at x 124.
        const int64_t x0 = px + int64_t{8} * i;
        for (int32_t row = 0; row < layout.rows; ++row) {
            for (int32_t column = 0; column < 8; ++column) {
                const bool is_ink = glyph[row * 8 + column] != 0;
                if (is_ink ? !draw_ink : !draw_paper) continue;
                const int64_t x = x0 + column, y = int64_t{py} + row;
                if (x < std::numeric_limits<int32_t>::min() ||
                    x > std::numeric_limits<int32_t>::max() ||
                    y > std::numeric_limits<int32_t>::max())
                    continue;
                put_pixel_clipped(static_cast<int32_t>(x), static_cast<int32_t>(y),
                                  is_ink ? ink : paper);
            }
        }
    }
}

void print_on_graphics_image(image_record& r, float x, float y, const rt_string& text, bool step) {
    graphics_state& g = r.gfx;
    // With the step flag, x and y move the stored graphics position; otherwise they replace it.
    if (step) {
        g.gfx_x += x;
        g.gfx_y += y;
    } else {
        g.gfx_x = x;
        g.gfx_y = y;
    }
    int32_t px, py;
    switch (g.coord_mode) {
        case 0:
            px = rounded(g.gfx_x);
            py = rounded(g.gfx_y);
            break;
        case 1:
            px = rounded(g.gfx_x) + g.view_origin_x;
            py = rounded(g.gfx_y) + g.view_origin_y;
            break;
        // Example: offset_x 10, scale_x 2, gfx_x 3 and view_origin_x 5 give rounded(16) + 5 = 21.
        default:
            px = rounded(g.offset_x + g.scale_x * g.gfx_x) + g.view_origin_x;
            py = rounded(g.offset_y + g.scale_y * g.gfx_y) + g.view_origin_y;
            break;
    }
    if (r.font >= first_loaded_font) {
        const bool unicode = font_flags(r.font) & font_flag_unicode;
        // Unicode fonts take 4 bytes per character, and any trailing bytes short of a whole
        // character are dropped.
        const int32_t count = unicode ? text.length / 4 : text.length;
        draw_loaded_text(r.font, text.characters, count, px, py, r, true);
    } else {
        draw_built_in(r, text, px, py);
    }
}

}  // namespace

void print_at(float x, float y, rt_string* text, int32_t handle, int32_t flags) {
    if (error_pending()) {
        if (text->temporary) string_free(text);
        return;
    }
    const int32_t slot = target_slot(handle, flags & print_at_handle_given);
    // A zero slot or an empty text draws nothing, but a temporary text is still freed.
    if (slot == 0 || text->length == 0) {
        if (text->temporary) string_free(text);
        return;
    }
    image_record& r = *image_at(slot);
    if (r.is_text) {
        print_on_text_image(x, y, text);  // print_string frees the text
        return;
    }
    print_on_graphics_image(r, x, y, *text, flags & print_at_step);
    if (text->temporary) string_free(text);
}

}  // namespace basic_runtime
