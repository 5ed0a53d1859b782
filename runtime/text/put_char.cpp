// put_char.cpp — one character at the text cursor of the destination: a cell
// on text images, a glyph of a built-in font drawn pixel by pixel on graphics
// images; the text grid of an image; the advance of a character.
#include <algorithm>
#include <cstdlib>

#include "runtime/image/font_metrics.h"
#include "runtime/text/builtin_glyphs.h"
#include "runtime/text/font_backend.h"
#include "runtime/text/text_output.h"

namespace basic_runtime {

namespace {

uint8_t attribute_of(const image_record& image) {
    const uint32_t fg = static_cast<uint32_t>(image.foreground);
    return static_cast<uint8_t>((image.background * 2 + (fg & 16)) * 8 + (fg & 15));
}

void put_cell(image_record& image, uint32_t c) {
    const int32_t col = image.cursor_col, row = image.cursor_row;
    if (col < 1 || col > image.width || row < 1 || row > image.height) return;
    uint8_t* cell = image.pixels + (static_cast<size_t>(row - 1) * image.width + (col - 1)) * 2;
    cell[0] = static_cast<uint8_t>(c);
    cell[1] = attribute_of(image);
}

// Stores of one glyph: 1-byte images directly (colour AND colour_mask, as
// put_pixel stores), other depths through put_pixel.
struct glyph_painter {
    image_record& image;
    uint32_t ink, paper;
    bool draw_ink, draw_paper;

    void put(int32_t x, int32_t y, bool is_ink) const {
        if (is_ink ? !draw_ink : !draw_paper) return;
        const uint32_t colour = is_ink ? ink : paper;
        if (image.bytes_per_pixel == 1)
            image.pixels[static_cast<size_t>(y) * image.width + static_cast<size_t>(x)] =
                static_cast<uint8_t>(colour & image.colour_mask);
        else
            put_pixel(x, y, colour);
    }
};

void put_glyph(image_record& image, uint32_t c) {
    const int32_t font = image.font;
    if (!(font_flags(font) & font_flag_unicode)) c &= 0xFF;
    builtin_glyphs source;
    if (c > 255 || !builtin_glyphs_of(font, source)) return;
    const int32_t fill = image.text_fill_mode;
    const glyph_painter painter{image, static_cast<uint32_t>(image.foreground), image.background,
                                fill == 3 || fill == 1, fill == 3 || fill == 2};
    if (!painter.draw_ink && !painter.draw_paper) return;

    const int32_t width = font_width(font), height = font_height(font);
    const int32_t x0 = (image.cursor_col - 1) * (width == 0 ? 1 : width);
    const int32_t y0 = (image.cursor_row - 1) * height;
    // The wrap and scroll rules keep the cursor on the grid; an image smaller
    // than one character has no grid, so the glyph is cut to the image.
    const int32_t columns = source.double_width ? 16 : 8;
    const int32_t x_end = std::min<int32_t>(x0 + columns, image.width);
    const int32_t y_end = std::min<int32_t>(y0 + height, image.height);
    if (x0 < 0 || y0 < 0) return;
    const uint8_t* glyph = source.glyph(c);
    for (int32_t y = y0; y < y_end; ++y, glyph += 8) {
        for (int32_t x = x0; x < x_end; ++x) {
            const int32_t gx = source.double_width ? (x - x0) / 2 : x - x0;
            painter.put(x, y, glyph[gx] != 0);
        }
    }
}

}  // namespace

void put_char(uint32_t c) {
    image_record& image = *image_table.destination_image;
    if (image.is_text) return put_cell(image, c);
    if (image.font >= first_loaded_font) {
        if (text_output.loaded_glyph_drawer != nullptr) text_output.loaded_glyph_drawer(c);
        return;
    }
    put_glyph(image, c);
}

int32_t char_advance(uint32_t c) {
    const int32_t font = image_table.destination_image->font;
    const int32_t width = font_width(font);
    if (width != 0 || !is_loaded_font(font)) return width;
    // A proportional font: the width the back-end renders the glyph in.
    font_bitmap bitmap{};
    const bool unicode = font_flags(font) & font_flag_unicode;
    const uint8_t byte = static_cast<uint8_t>(c);
    const int32_t rendered =
        unicode ? font_backend_render_wide(
                      font_metrics.font_backend_table[static_cast<size_t>(font)], &c, 1, 1, bitmap)
                : font_backend_render(font_metrics.font_backend_table[static_cast<size_t>(font)],
                                      &byte, 1, 1, bitmap);
    if (rendered == 0) return 0;
    std::free(bitmap.pixels);
    return bitmap.width;
}

bool has_proportional_font(const image_record& image) {
    return !image.is_text && font_width(image.font) == 0;
}

}  // namespace basic_runtime
