// font_drawing.h — drawing text in a loaded font (handle 32 and up): the
// font back-end renders it, and its bitmap is stored pixel by pixel by the
// image's text fill mode, monochrome or anti-aliased.
#pragma once

#include <cstdint>

#include "runtime/image/image_record.h"
#include "runtime/text/font_backend.h"

namespace basic_runtime {

// Renders `count` characters (bytes, or 32-bit codes for fonts with the
// unicode bit) of `font` and draws them with the top-left pixel at (x, y) on
// the destination, with `style`'s colours, fill mode and blending. With
// clip_to_view the destination's view bounds the pixels (put_pixel_clipped);
// otherwise the image itself does. Nothing is drawn when rendering fails.
void draw_loaded_text(int32_t font, const void* text, int32_t count, int32_t x, int32_t y,
                      const image_record& style, bool clip_to_view);

// Character c in the destination's loaded font at its text cursor.
void put_loaded_glyph(uint32_t c);

// Whether `style` draws loaded fonts without anti-aliasing: 1-byte images,
// 32-bit images without blending, fonts with the no-blending bit.
bool draws_monochrome(const image_record& style, int32_t font);

// The anti-aliased fill-mode-3 colour of coverage v (0-255) between the
// foreground and background colours (0xAARRGGBB).
uint32_t coverage_colour(uint32_t foreground, uint32_t background, uint8_t v);

}  // namespace basic_runtime
