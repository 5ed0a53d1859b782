// builtin_glyphs.cpp — the glyph rows of the built-in fonts.
#include "runtime/text/builtin_glyphs.h"

#include "runtime/text/glyph_tables.h"

namespace basic_runtime {

// Picks a built-in font's table, per-glyph stride, byte offset and row count, with each
// double-width font sharing its single-width font's rows; e.g. glyph 65 of font 15 starts at
// glyph_8x16 + 65 * 128 + 8 and draws 14 rows doubled.
bool builtin_glyphs_of(int32_t font, builtin_glyphs& out) {
    const bool double_width = font == 9 || font == 15 || font == 17;
    switch (font) {
        case 8:
        case 9: out = {glyph_8x8, 64, 0, 8, double_width}; return true;
        case 14:
        case 15: out = {glyph_8x16, 128, 8, 14, double_width}; return true;
        case 16:
        case 17: out = {glyph_8x16, 128, 0, 16, double_width}; return true;
        default: return false;
    }
}

}  // namespace basic_runtime
