// colour_values.cpp — colour values for an image: from components (the
// nearest palette entry on indexed images) and back to components.
#include <algorithm>
#include <cstdlib>

#include "runtime/api/errors.h"
#include "runtime/api/images.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/image_ops.h"

namespace basic_runtime {

namespace {

int32_t clamp_component(int32_t v) { return std::clamp(v, 0, 255); }

// First palette entry nearest to (r, g, b) by the sum of component distances.
uint32_t nearest_palette_index(const image_record& image, int32_t r, int32_t g, int32_t b) {
    const uint32_t n = image.is_text ? 16 : image.colour_mask + 1;
    uint32_t best = 0;
    int32_t best_distance = 1000;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t entry = image.palette[i];
        const int32_t distance = std::abs(r - static_cast<int32_t>((entry >> 16) & 0xFF)) +
                                 std::abs(g - static_cast<int32_t>((entry >> 8) & 0xFF)) +
                                 std::abs(b - static_cast<int32_t>(entry & 0xFF));
        if (distance == 0) return i;
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return best;
}

// The byte at `shift` of a colour value: its own byte on 32-bit images, the
// palette entry's on indexed ones (alpha: 0 for the transparent index, else 255).
int32_t component_of(uint32_t value, int32_t handle, int32_t given, int shift) {
    if (error_pending()) return 0;
    const image_record* r = target_image(handle, given);
    if (r == nullptr) return 0;
    if (is_32_bit(*r)) return static_cast<int32_t>((value >> shift) & 0xFF);
    // Text images hold 16-bit cells, but their palette has 256 entries.
    if (value > r->colour_mask || value > 255) {
        raise_error(error_code::illegal_function_call);
        return 0;
    }
    if (shift == 24) return static_cast<int32_t>(value) == r->clear_colour ? 0 : 255;
    return static_cast<int32_t>((r->palette[value] >> shift) & 0xFF);
}

}  // namespace

uint32_t rgb_colour(int32_t red, int32_t green, int32_t blue, int32_t handle, int32_t given) {
    if (error_pending()) return 0;
    const image_record* r = target_image(handle, given);
    if (r == nullptr) return 0;
    red = clamp_component(red);
    green = clamp_component(green);
    blue = clamp_component(blue);
    if (is_32_bit(*r)) {
        return 0xFF000000u | static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 |
               static_cast<uint32_t>(blue);
    }
    return nearest_palette_index(*r, red, green, blue);
}

uint32_t rgba_colour(int32_t red, int32_t green, int32_t blue, int32_t alpha, int32_t handle,
                     int32_t given) {
    if (error_pending()) return 0;
    const image_record* r = target_image(handle, given);
    if (r == nullptr) return 0;
    red = clamp_component(red);
    green = clamp_component(green);
    blue = clamp_component(blue);
    alpha = clamp_component(alpha);
    if (is_32_bit(*r)) {
        return static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(red) << 16 |
               static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue);
    }
    if (alpha == 0 && r->clear_colour >= 0) return static_cast<uint32_t>(r->clear_colour);
    return nearest_palette_index(*r, red, green, blue);
}

int32_t alpha_of(uint32_t colour, int32_t handle, int32_t given) {
    return component_of(colour, handle, given, 24);
}
int32_t red_of(uint32_t colour, int32_t handle, int32_t given) {
    return component_of(colour, handle, given, 16);
}
int32_t green_of(uint32_t colour, int32_t handle, int32_t given) {
    return component_of(colour, handle, given, 8);
}
int32_t blue_of(uint32_t colour, int32_t handle, int32_t given) {
    return component_of(colour, handle, given, 0);
}

}  // namespace basic_runtime
