// builtin_glyphs.h — which glyph rows each built-in font draws.
#pragma once

#include <cstddef>
#include <cstdint>

namespace basic_runtime {

// Glyph c of a built-in font: `rows` rows of 8 bytes from
// table + c * stride + offset. Font 8 uses the 8 x 8 glyphs, 16 the 8 x 16
// ones and 14 rows 1 to 14 of those; the double-width fonts 9, 15 and 17 use
// the glyphs of 8, 14 and 16 with every pixel covering two.
struct builtin_glyphs {
    const uint8_t* table;
    int32_t stride;
    int32_t offset;
    int32_t rows;
    bool double_width;

    const uint8_t* glyph(uint32_t c) const {
        return table + static_cast<size_t>(c) * stride + offset;
    }
};

// False for any font but 8, 9, 14, 15, 16 and 17.
bool builtin_glyphs_of(int32_t font, builtin_glyphs& out);

}  // namespace basic_runtime
