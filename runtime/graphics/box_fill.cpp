// box_fill.cpp — rectangle fills, row by row.
#include <algorithm>
#include <cstring>

#include "runtime/graphics/graphics.h"
#include "runtime/image/image_record.h"

namespace basic_runtime {

void fill_box(float x1, float y1, float x2, float y2, uint32_t colour) {
    const image_record* image = destination_image;
    const pixel_point a = map_point(image, x1, y1);
    const pixel_point b = map_point(image, x2, y2);
    const int32_t left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const int32_t top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    const graphics_state& g = image->gfx;
    if (right < g.view_x1 || left > g.view_x2 || bottom < g.view_y1 || top > g.view_y2) return;
    fill_pixel_rect(std::max(left, g.view_x1), std::max(top, g.view_y1), std::min(right, g.view_x2),
                    std::min(bottom, g.view_y2), colour);
}

void fill_pixel_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
    image_record* image = destination_image;
    const size_t width = image->width;
    const size_t count = static_cast<size_t>(x2 - x1) + 1;
    if (image->bytes_per_pixel == 1) {
        const uint8_t value = static_cast<uint8_t>(colour & image->colour_mask);
        uint8_t* row = image->pixels + static_cast<size_t>(y1) * width + static_cast<size_t>(x1);
        for (int32_t y = y1; y <= y2; ++y, row += width) std::memset(row, value, count);
        return;
    }
    if (image->bytes_per_pixel != 4) return;  // text cells are not pixels

    const uint32_t alpha = colour >> 24;
    if (alpha == 0 && !image->no_blend) return;
    uint32_t* row = reinterpret_cast<uint32_t*>(image->pixels) + static_cast<size_t>(y1) * width +
                    static_cast<size_t>(x1);
    if (image->no_blend || alpha == 255) {
        for (int32_t y = y1; y <= y2; ++y, row += width) std::fill_n(row, count, colour);
        return;
    }
    for (int32_t y = y1; y <= y2; ++y, row += width)
        for (size_t i = 0; i < count; ++i) row[i] = blend_pixel(colour, row[i]);
}

}  // namespace basic_runtime
