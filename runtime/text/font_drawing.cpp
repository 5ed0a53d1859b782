// font_drawing.cpp — storing a loaded font's rendered bitmap. Monochrome
// bitmaps follow the built-in fonts' fill modes; coverage bitmaps on blending
// 32-bit images scale the alpha of the colours they draw.
#include "runtime/text/font_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "runtime/image/font_metrics.h"

namespace basic_runtime {

namespace {

// Keeps the low 24 colour bits and puts alpha in the top byte, so the result is 0xAARRGGBB with
// the new alpha.
uint32_t with_alpha(uint32_t colour, uint32_t alpha) { return (colour & 0xFFFFFF) | (alpha << 24); }

float channel(uint32_t colour, int shift) { return static_cast<float>((colour >> shift) & 0xFF); }

// Rounds to the nearest integer, then masks to one byte.
uint32_t rounded(float v) { return static_cast<uint32_t>(std::nearbyint(v)) & 0xFF; }

// The colour a bitmap pixel of value v gets, or false when it stays untouched.
bool pixel_colour(uint8_t v, bool monochrome, int32_t fill, uint32_t fg, uint32_t bg,
                  uint32_t& colour) {
    if (monochrome) {
        // In monochrome bitmaps any nonzero value counts as ink.
        const bool ink = v != 0;
        if (ink && (fill == 3 || fill == 1))
            colour = fg;
        else if (!ink && (fill == 3 || fill == 2))
            colour = bg;
        else
            return false;
        return true;
    }
    switch (fill) {
        case 1:
            if (v == 0) return false;
            // Scales the foreground alpha by coverage: with alpha 255 and v 128, (256*128)>>8 =
            // 128; with v 255, alpha stays 255.
            colour = with_alpha(fg, (((fg >> 24) + 1) * v) >> 8);
            return true;
        case 2:
            if (v == 255) return false;
            // The background takes the uncovered share: v 0 keeps its full alpha, and v 255 was
            // skipped above.
            colour = with_alpha(bg, (((bg >> 24) + 1) * (255u - v)) >> 8);
            return true;
        case 3: colour = coverage_colour(fg, bg, v); return true;
        default: return false;
    }
}

}  // namespace

bool draws_monochrome(const image_record& style, int32_t font) {
    return style.bytes_per_pixel != 4 || style.no_blend != 0 ||
           (font_flags(font) & font_flag_dont_blend) != 0;
}

uint32_t coverage_colour(uint32_t foreground, uint32_t background, uint8_t v) {
    // t runs from 0 at full coverage to 1 at none.
    const float t = static_cast<float>(255 - v) / 255.0f;
    const float af = channel(foreground, 24), ab = channel(background, 24);
    const float alpha = af + t * (ab - af);
    // k weights the colour channels by the background's share of alpha. A transparent foreground
    // gives t*100000, so k reaches 1 for any t above 0. Example: opaque foreground, transparent
    // background, v 0: alpha 0 and k 0, so the channels stay the foreground's.
    const float k = std::min(af == 0.0f ? t * 100000.0f : t * (ab / af), 1.0f);
    uint32_t colour = rounded(alpha) << 24;
    for (int shift : {16, 8, 0}) {
        const float f = channel(foreground, shift), b = channel(background, shift);
        colour |= rounded(f + k * (b - f)) << shift;
    }
    return colour;
}

void draw_loaded_text(int32_t font, const void* text, int32_t count, int32_t x, int32_t y,
                      const image_record& style, bool clip_to_view) {
    if (!is_loaded_font(font) || count <= 0) return;
    const int64_t handle = font_metrics.font_backend_table[static_cast<size_t>(font)];
    const bool monochrome = draws_monochrome(style, font);
    font_bitmap bitmap{};
    // The render mode follows draws_monochrome, so the bitmap's values match how pixel_colour
    // reads them.
    const int32_t rendered = font_backend_render(handle, text, count, monochrome ? 1 : 0, bitmap);
    if (rendered == 0 || bitmap.pixels == nullptr) return;

    const uint32_t fg = static_cast<uint32_t>(style.foreground), bg = style.background;
    const int32_t fill = style.text_fill_mode;
    // The row count comes from the font's height, while the column count comes from the bitmap's
    // width.
    const int32_t rows = font_height(font);
    const image_record& target = *image_table.destination_image;
    for (int32_t row = 0; row < rows; ++row) {
        const int32_t py = y + row;
        for (int32_t column = 0; column < bitmap.width; ++column) {
            const int32_t px = x + column;
            uint32_t colour;
            const uint8_t v = bitmap.pixels[static_cast<size_t>(row) * bitmap.width + column];
            if (!pixel_colour(v, monochrome, fill, fg, bg, colour)) continue;
            if (clip_to_view) {
                put_pixel_clipped(px, py, colour);
            } else if (px >= 0 && py >= 0 && px < target.width && py < target.height) {
                // A rendered glyph may reach past the grid: the image bounds it.
                put_pixel(px, py, colour);
            }
        }
    }
    // The back-end's pixel buffer is released here with free once every pixel is stored.
    std::free(bitmap.pixels);
}

void put_loaded_glyph(uint32_t c) {
    const image_record& r = *image_table.destination_image;
    const int32_t font = r.font;
    // A width of 0 is taken as 1.
    const int32_t cell_width = std::max(font_width(font), 1);
    // Cursors are 1-based: column 3 with a width of 8 gives x = 16.
    const int32_t x = (r.cursor_col - 1) * cell_width;
    const int32_t y = (r.cursor_row - 1) * font_height(font);
    if (font_flags(font) & font_flag_unicode) {
        draw_loaded_text(font, &c, 1, x, y, r, false);
    } else {
        // Fonts without the unicode bit get only the low byte: 0x141 is drawn as 0x41.
        const uint8_t byte = static_cast<uint8_t>(c);
        draw_loaded_text(font, &byte, 1, x, y, r, false);
    }
}

}  // namespace basic_runtime
