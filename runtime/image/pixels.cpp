// pixels.cpp — single-pixel access to the destination and source images, and
// rectangle fills on the destination, row by row.
#include "runtime/image/image_record.h"

#include <algorithm>
#include <cstring>

namespace basic_runtime {

namespace {
// Row-major index: y whole rows of width pixels, then x; for example width 320 and (10, 2) give 2
// * 320 + 10 = 650. The caller must pass coordinates inside the image, since nothing here checks
// them.
size_t offset_of(const image_record& r, int32_t x, int32_t y) {
    return static_cast<size_t>(y) * r.width + static_cast<size_t>(x);
}
}  // namespace

// Draws into the destination image with no clipping. A one-byte image stores only the colour bits
// allowed by colour_mask. A four-byte image mixes the colour into the existing pixel through
// blend_pixel.
void put_pixel(int32_t x, int32_t y, uint32_t colour) {
    image_record& r = *image_table.destination_image;
    if (r.bytes_per_pixel == 1) {
        r.pixels[offset_of(r, x, y)] = static_cast<uint8_t>(colour & r.colour_mask);
    } else if (r.bytes_per_pixel == 4) {
        uint32_t* p = reinterpret_cast<uint32_t*>(r.pixels) + offset_of(r, x, y);
        *p = blend_pixel(colour, *p);
    }
    // Text images hold character cells, not pixels: nothing to draw.
}

// The view bounds are inclusive: a point on view_x2 or view_y2 is still drawn. The bounds come
// from the destination's own graphics state.
void put_pixel_clipped(int32_t x, int32_t y, uint32_t colour) {
    const graphics_state& g = image_table.destination_image->gfx;
    if (x < g.view_x1 || x > g.view_x2 || y < g.view_y1 || y > g.view_y2) return;
    put_pixel(x, y, colour);
}

// Reads the source image, which may differ from the destination that put_pixel writes. Images that
// are neither one nor four bytes per pixel read as 0.
uint32_t get_pixel(int32_t x, int32_t y) {
    const image_record& r = *image_table.source_image;
    if (r.bytes_per_pixel == 1) return r.pixels[offset_of(r, x, y)] & r.colour_mask;
    if (r.bytes_per_pixel == 4)
        return reinterpret_cast<const uint32_t*>(r.pixels)[offset_of(r, x, y)];
    return 0;
}

// The corners are inclusive, with x1 <= x2 and y1 <= y2 expected, so x1 = 10 and x2 = 19 give
// count 10 pixels per row. Each row pointer steps by the image width.
void fill_pixel_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
    image_record* image = image_table.destination_image;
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
    // A fully transparent colour would leave every pixel unchanged under blending, so the fill
    // stops here. With no_blend set, it is still written as is.
    if (alpha == 0 && !image->no_blend) return;
    uint32_t* row = reinterpret_cast<uint32_t*>(image->pixels) + static_cast<size_t>(y1) * width +
                    static_cast<size_t>(x1);
    // With no_blend set or the colour opaque, the colour, alpha byte included, is copied straight
    // in and nothing is blended.
    if (image->no_blend || alpha == 255) {
        for (int32_t y = y1; y <= y2; ++y, row += width) std::fill_n(row, count, colour);
        return;
    }
    // Partly transparent colour: each pixel is mixed with what is already there.
    for (int32_t y = y1; y <= y2; ++y, row += width)
        for (size_t i = 0; i < count; ++i) row[i] = blend_pixel(colour, row[i]);
}

}  // namespace basic_runtime
