// block_get_put.cpp — graphics GET and PUT: a rectangle of pixels packed into
// a program array and drawn back with one of the combining actions.
//
// The array is program data: its size comes with it, and every size the
// header or the rectangle implies is checked against it before a byte is
// written, so that a failing statement changes neither the image nor the array.
#include <algorithm>
#include <cstring>

#include "runtime/api/errors.h"
#include "runtime/api/graphics.h"
#include "runtime/frame/error_codes.h"
#include "runtime/graphics/block_format.h"
#include "runtime/graphics/graphics.h"
#include "runtime/image/image_record.h"

namespace basic_runtime {

namespace {

// Header words are 16 bits wide.
constexpr int64_t largest_header_word = 0xFFFF;

uint32_t image_pixel(const image_record& image, int64_t x, int64_t y) {
    // Pixels are stored row-major, so pixel (x, y) sits at index y times the width plus x; 4-byte
    // images multiply that index by 4 and copy through memcpy so the read needs no alignment.
    const size_t index = static_cast<size_t>(y * image.width + x);
    if (image.bytes_per_pixel == 1) return image.pixels[index];
    uint32_t v;
    std::memcpy(&v, image.pixels + index * 4, sizeof v);
    return v;
}

// Mirrors image_pixel: one byte for 1-byte images, a 4-byte copy otherwise.
void store_image_pixel(image_record& image, int64_t x, int64_t y, uint32_t v) {
    const size_t index = static_cast<size_t>(y * image.width + x);
    if (image.bytes_per_pixel == 1)
        image.pixels[index] = static_cast<uint8_t>(v);
    else
        std::memcpy(image.pixels + index * 4, &v, sizeof v);
}

// The bits a block pixel of the image's depth holds.
uint32_t block_value_mask(const image_record& image) {
    // The 32-bit case is taken apart because shifting 1u by 32 is undefined; for 4 bits the mask
    // is 15.
    return image.bits_per_pixel == 32 ? 0xFFFFFFFFu : (1u << image.bits_per_pixel) - 1;
}

// d is the pixel already in the image, v the block's pixel; unknown actions leave the image
// unchanged.
uint32_t combine(int32_t action, uint32_t d, uint32_t v, uint32_t colour_mask) {
    switch (action) {
        case put_xor:
        case put_xor_too: return d ^ v;
        case put_pset: return v;
        // PRESET inverts within the image's colour mask, not the depth's value mask: with a mask
        // of 15, v = 5 gives 10.
        case put_preset: return ~v & colour_mask;
        case put_and: return d & v;
        case put_or: return d | v;
        default: return d;
    }
}

}  // namespace

void graphics_get(float x1, float y1, float x2, float y2, void* array, int64_t array_bytes,
                  uint32_t outside_colour, int32_t flags) {
    if (error_pending()) return;
    image_record* image = image_table.source_image;
    if (image->is_text) return raise_error(error_code::illegal_function_call);

    graphics_state& g = image->gfx;
    // The second corner is moved after the first, so a STEP second corner is relative to the
    // first; the cursor ends on the second corner.
    move_cursor(g, x1, y1, flags & get_first_step);
    const pixel_point first = map_point(image, g.gfx_x, g.gfx_y);
    move_cursor(g, x2, y2, flags & get_second_step);
    const pixel_point second = map_point(image, g.gfx_x, g.gfx_y);

    const int64_t left = std::min(first.x, second.x), right = std::max(first.x, second.x);
    const int64_t top = std::min(first.y, second.y), bottom = std::max(first.y, second.y);
    // Both corners are inclusive: left 3 and right 7 give w = 5.
    const int64_t w = right - left + 1, h = bottom - top + 1;
    if (!(flags & get_outside_allowed) &&
        (left < 0 || top < 0 || right >= image->width || bottom >= image->height))
        return raise_error(error_code::illegal_function_call);

    const int32_t bits = image->bits_per_pixel;
    // For 2-bit images a 10-pixel-wide block stores 20 in word 0; graphics_put divides it back
    // through block_width_of.
    const int64_t width_word = w * block_width_scale(bits);
    // A rectangle the header words cannot describe could not be put back.
    if (width_word > largest_header_word || h > largest_header_word)
        return raise_error(error_code::illegal_function_call);
    // Checked before the header is written. Example: 1-bit, w = 10, h = 3 gives 2-byte rows, 6
    // data bytes, so at least 10 bytes are needed.
    if (!array || array_bytes < block_header_bytes + block_data_bytes(bits, w, h))
        return raise_error(error_code::illegal_function_call);

    auto* out = static_cast<uint8_t*>(array);
    out[0] = static_cast<uint8_t>(width_word);
    out[1] = static_cast<uint8_t>(width_word >> 8);
    out[2] = static_cast<uint8_t>(h);
    out[3] = static_cast<uint8_t>(h >> 8);

    const uint32_t value_mask = block_value_mask(*image);
    // Pixels off the image, allowed only with get_outside_allowed, take this colour cut to the
    // depth's bits.
    const uint32_t outside = outside_colour & value_mask;
    const int64_t row_bytes = block_row_bytes(bits, w);
    for (int64_t row = 0; row < h; ++row) {
        uint8_t* data = out + block_header_bytes + row * row_bytes;
        // write_block_pixel only ORs bits into packed depths, so each row must start at zero.
        std::memset(data, 0, static_cast<size_t>(row_bytes));
        const int64_t y = top + row;
        const bool row_inside = y >= 0 && y < image->height;
        for (int64_t col = 0; col < w; ++col) {
            const int64_t x = left + col;
            const bool inside = row_inside && x >= 0 && x < image->width;
            write_block_pixel(data, bits, w, col,
                              inside ? image_pixel(*image, x, y) & value_mask : outside);
        }
    }
}

void graphics_put(float x, float y, const void* array, int64_t array_bytes, int32_t action,
                  uint32_t colour, int32_t flags) {
    if (error_pending()) return;
    image_record* image = image_table.destination_image;
    if (image->is_text) return raise_error(error_code::illegal_function_call);

    graphics_state& g = image->gfx;
    pixel_point at;
    // With STEP the offset is relative to the graphics cursor, which moves; without it the cursor
    // is left where it was.
    if (flags & put_step) {
        move_cursor(g, x, y, true);
        at = map_point(image, g.gfx_x, g.gfx_y);
    } else {
        at = map_point(image, x, y);
    }

    if (!array || array_bytes < block_header_bytes)
        return raise_error(error_code::illegal_function_call);
    const auto* in = static_cast<const uint8_t*>(array);
    const int32_t bits = image->bits_per_pixel;
    // A word not divisible by the depth's scale, such as 81 for an 8-bit image, yields -1 and the
    // statement fails.
    const int64_t w = block_width_of(bits, static_cast<uint16_t>(in[0] | in[1] << 8));
    const int64_t h = in[2] | in[3] << 8;
    if (w < 0) return raise_error(error_code::illegal_function_call);

    const int64_t left = at.x, top = at.y;
    // Without put_clip the whole block must lie on the image; with it, the parts off the image are
    // skipped below.
    if (!(flags & put_clip) &&
        (left < 0 || top < 0 || left + w - 1 >= image->width || top + h - 1 >= image->height))
        return raise_error(error_code::illegal_function_call);
    // The data size is checked only after the header and placement, and before any pixel is
    // stored.
    if (array_bytes < block_header_bytes + block_data_bytes(bits, w, h))
        return raise_error(error_code::illegal_function_call);

    const uint32_t value_mask = block_value_mask(*image);
    const bool transparent = flags & put_transparent;
    const uint32_t skipped = colour & value_mask;
    const int64_t row_bytes = block_row_bytes(bits, w);
    // Only the block's part that lies on the image is visited.
    const int64_t first_col = std::max<int64_t>(0, -left);
    // Example: image width 100, left 95, w 10 gives columns 0 to 4; left -3 makes first_col 3.
    const int64_t last_col = std::min<int64_t>(w, int64_t{image->width} - left);
    const int64_t first_row = std::max<int64_t>(0, -top);
    const int64_t last_row = std::min<int64_t>(h, int64_t{image->height} - top);
    for (int64_t row = first_row; row < last_row; ++row) {
        const uint8_t* data = in + block_header_bytes + row * row_bytes;
        for (int64_t col = first_col; col < last_col; ++col) {
            const uint32_t v = read_block_pixel(data, bits, w, col);
            // The transparent test compares the block's raw value with the colour cut to the
            // depth, so a matching pixel is skipped whatever the action.
            if (transparent && v == skipped) continue;
            const int64_t px = left + col, py = top + row;
            store_image_pixel(*image, px, py,
                              combine(action, image_pixel(*image, px, py), v, image->colour_mask));
        }
    }
}

}  // namespace basic_runtime
