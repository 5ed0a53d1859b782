// screen_char.cpp — the SCREEN function: the character at a text position of
// the source image, or its colour. Graphics cells are recognised by matching
// their pixels, every non-zero pixel as ink, against the built-in glyphs.
#include <cstring>

#include "runtime/api/errors.h"
#include "runtime/api/text.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/font_metrics.h"
#include "runtime/text/builtin_glyphs.h"
#include "runtime/text/text_output.h"

namespace basic_runtime {

namespace {

// Character code returned for a cell with no ink, or with ink that matches no glyph.
constexpr int32_t blank = 32;
// Size of the pattern buffer; the cells of the accepted fonts are compared within this many bytes.
constexpr int32_t max_cell_pixels = 8 * 16;

// Raises illegal function call and yields 0, so callers can return it directly.
int32_t fail() {
    raise_error(error_code::illegal_function_call);
    return 0;
}

// Text cells are two bytes each, the character then the attribute, in the order put_cell writes
// them. Row and column are 1-based and bounded by the image size in cells.
int32_t text_cell(const image_record& image, int32_t row, int32_t column, bool colour) {
    if (row < 1 || row > image.height || column < 1 || column > image.width) return fail();
    const uint8_t* cell =
        image.pixels + (static_cast<size_t>(row - 1) * image.width + (column - 1)) * 2;
    return colour ? cell[1] : cell[0];
}

// Only the built-in fonts 8, 14 and 16 are accepted; any other font is an illegal function call.
int32_t graphics_cell(const image_record& image, int32_t row, int32_t column, bool colour) {
    const int32_t font = image.font;
    if (font != 8 && font != 14 && font != 16) return fail();
    // Glyphs are matched in the layout put_char draws them in.
    builtin_glyphs glyphs;
    builtin_glyphs_of(font, glyphs);
    const int32_t w = font_width(font), h = font_height(font);
    // Only whole cells count: an image 200 pixels high with a 16-pixel font has 12 rows, and row
    // 13 fails.
    if (row < 1 || row > image.height / h || column < 1 || column > image.width / w) return fail();

    // Holds 255 for each ink pixel and 0 for the rest, row by row with w bytes a row, so memcmp
    // can compare it against a glyph.
    uint8_t pattern[max_cell_pixels];
    bool any_ink = false;
    uint32_t first_ink = 0;
    const int32_t x0 = w * (column - 1), y0 = h * (row - 1);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t value = get_pixel(x0 + x, y0 + y);
            pattern[y * w + x] = value != 0 ? 255 : 0;
            if (value != 0 && !any_ink) {
                any_ink = true;
                first_ink = value;
            }
        }
    }
    // A cell with no ink reads as colour 1 or as the blank.
    if (!any_ink) return colour ? 1 : blank;
    const size_t bytes = static_cast<size_t>(w) * h;
    // The lowest character code whose glyph matches wins. Its colour is the first ink pixel met,
    // scanning each row left to right from the top row down.
    for (int32_t c = 0; c < 256; ++c) {
        if (std::memcmp(pattern, glyphs.glyph(static_cast<uint32_t>(c)), bytes) == 0)
            return colour ? static_cast<int32_t>(first_ink) : c;
    }
    // Ink that matches no glyph reads as colour 0 or as the blank.
    return colour ? 0 : blank;
}

}  // namespace

// Reads the source image, not the destination. The colour is returned only when the flag is given
// and non-zero.
int32_t screen_char(int32_t row, int32_t column, int32_t colour_flag, int32_t flag_given) {
    const image_record& image = *image_table.source_image;
    const bool colour = flag_given && colour_flag != 0;
    return image.is_text ? text_cell(image, row, column, colour)
                         : graphics_cell(image, row, column, colour);
}

}  // namespace basic_runtime
