// font_backend.h — the seam between the runtime and a font rasteriser.
//
// Loaded fonts (handles from 32 up) are drawn through these five calls. The
// build links one of two back-ends: FreeType (font_backend_freetype.cpp, the
// BASIC_RUNTIME_FREETYPE option, on where FreeType is found), or the absent
// one (font_backend.cpp), which fails every call: load answers 0, render
// answers 0, the monospace width is 0 and free does nothing.
#pragma once

#include <cstdint>

namespace basic_runtime {

// Makes a font from a font file held in memory (the caller keeps and later
// releases the file image). pixel_height is the character height; `style`
// is always -1; option_bits are the font option bits (1 bold, 2 italic,
// 4 underline, 8 no blending, 16 monospace, 32 unicode). Answers the
// back-end's handle, 0 on failure.
int64_t font_backend_load(const uint8_t* file_image, int64_t length, int32_t pixel_height,
                          int32_t style, int32_t option_bits);

// The rendered text: one byte per pixel, `width` pixels a row, as many rows
// as the font is high; 0 or non-zero when monochrome, else coverage 0-255.
// The caller releases `pixels` with std::free. The three further values
// exist for the contract's sake; nothing reads them.
struct font_bitmap {
    uint8_t* pixels;
    int32_t width;
    int32_t extra[3];
};

// Renders `count` 8-bit characters (or 32-bit codes for fonts with the
// unicode bit). Non-zero on success, with `out` filled.
int32_t font_backend_render(int64_t font, const void* text, int32_t count, int32_t monochrome,
                            font_bitmap& out);
// The same for 32-bit character codes.
int32_t font_backend_render_wide(int64_t font, const uint32_t* text, int32_t count,
                                 int32_t monochrome, font_bitmap& out);
// Fixed advance in pixels; 0 for a proportional font.
int32_t font_backend_monospace_width(int64_t font);
void font_backend_free(int64_t font);

}  // namespace basic_runtime
