// pixels.cpp — single-pixel access to the destination and source images.
#include "runtime/image/image_record.h"

namespace basic_runtime {

namespace {
size_t offset_of(const image_record& r, int32_t x, int32_t y) {
    return static_cast<size_t>(y) * r.width + static_cast<size_t>(x);
}
}  // namespace

void put_pixel(int32_t x, int32_t y, uint32_t colour) {
    image_record& r = *destination_image;
    if (r.bytes_per_pixel == 1) {
        r.pixels[offset_of(r, x, y)] = static_cast<uint8_t>(colour & r.colour_mask);
    } else if (r.bytes_per_pixel == 4) {
        uint32_t* p = reinterpret_cast<uint32_t*>(r.pixels) + offset_of(r, x, y);
        *p = blend_pixel(colour, *p);
    }
    // Text images hold character cells, not pixels: nothing to draw.
}

void put_pixel_clipped(int32_t x, int32_t y, uint32_t colour) {
    const graphics_state& g = destination_image->gfx;
    if (x < g.view_x1 || x > g.view_x2 || y < g.view_y1 || y > g.view_y2) return;
    put_pixel(x, y, colour);
}

uint32_t get_pixel(int32_t x, int32_t y) {
    const image_record& r = *source_image;
    if (r.bytes_per_pixel == 1) return r.pixels[offset_of(r, x, y)] & r.colour_mask;
    if (r.bytes_per_pixel == 4) return reinterpret_cast<const uint32_t*>(r.pixels)[offset_of(r, x, y)];
    return 0;
}

}  // namespace basic_runtime
