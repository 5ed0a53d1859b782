// blend.cpp — alpha blending of 32-bit colours: the formulas, the tables
// built from them once, and the store rule of 32-bit drawing.
#include <cmath>
#include <memory>

#include "runtime/image/image_record.h"

namespace basic_runtime {

namespace {

// blend_table[a][s][d] and alpha_combine_table[a][b], flattened.
std::unique_ptr<uint8_t[]> blend_table;
std::unique_ptr<uint8_t[]> alpha_combine_table;

// Nearest integer, ties to even, independent of the floating-point rounding mode.
double round_half_even(double v) {
    const double down = std::floor(v);
    const double fraction = v - down;
    if (fraction > 0.5) return down + 1.0;
    if (fraction < 0.5) return down;
    return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

uint32_t channel(uint32_t colour, int shift) { return (colour >> shift) & 0xFF; }

// Steps shared by both routes; `mix` blends one channel, `combine` the alphas.
template <typename Mix, typename Combine>
uint32_t blend_with(uint32_t s, uint32_t d, Mix mix, Combine combine) {
    const uint32_t as = s >> 24, ad = d >> 24;
    if (as == 0) return d;
    if (as == 255) return s;
    if (as == 127 || as == 128) {
        // Half and half: each channel the sum of the halves, rounded down.
        const uint32_t rgb = ((d & 0xFEFEFE) + (s & 0xFEFEFE)) >> 1;
        return static_cast<uint32_t>(combine(as, ad)) << 24 | rgb;
    }
    return static_cast<uint32_t>(combine(ad, as)) << 24 |
           static_cast<uint32_t>(mix(as, channel(s, 16), channel(d, 16))) << 16 |
           static_cast<uint32_t>(mix(as, channel(s, 8), channel(d, 8))) << 8 |
           static_cast<uint32_t>(mix(as, channel(s, 0), channel(d, 0)));
}

}  // namespace

uint8_t blend_channel(uint32_t alpha, uint32_t source, uint32_t destination) {
    // Single precision throughout, as the tables have always been built.
    const float x = static_cast<float>(alpha) / 255.0f;
    const float a = x * static_cast<float>(source);
    const float b = (1.0f - x) * static_cast<float>(destination);
    const float sum = a + b;
    return static_cast<uint8_t>(round_half_even(sum));
}

uint8_t combine_alpha(uint32_t a, uint32_t b) {
    const double v = (1.0 - (1.0 - a / 255.0) * (1.0 - b / 255.0)) * 255.0;
    return static_cast<uint8_t>(round_half_even(v));
}

void build_blend_tables() {
    if (blend_table) return;
    // Every entry is written below.
    auto blend = std::make_unique_for_overwrite<uint8_t[]>(256 * 256 * 256);
    auto combine = std::make_unique_for_overwrite<uint8_t[]>(256 * 256);
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t s = 0; s < 256; ++s) {
            for (uint32_t d = 0; d < 256; ++d) blend[a << 16 | s << 8 | d] = blend_channel(a, s, d);
        }
        for (uint32_t b = 0; b < 256; ++b) combine[a << 8 | b] = combine_alpha(a, b);
    }
    alpha_combine_table = std::move(combine);
    blend_table = std::move(blend);
}

uint32_t blend_colours_computed(uint32_t colour, uint32_t pixel) {
    return blend_with(colour, pixel, blend_channel, combine_alpha);
}

uint32_t blend_pixel(uint32_t colour, uint32_t pixel) {
    if (image_table.destination_image->no_blend) return colour;
    return blend_colours(colour, pixel);
}

uint32_t blend_colours(uint32_t colour, uint32_t pixel) {
    if (!blend_table) build_blend_tables();
    const uint8_t* blend = blend_table.get();
    const uint8_t* combine = alpha_combine_table.get();
    return blend_with(
        colour, pixel,
        [blend](uint32_t a, uint32_t s, uint32_t d) { return blend[a << 16 | s << 8 | d]; },
        [combine](uint32_t a, uint32_t b) { return combine[a << 8 | b]; });
}

}  // namespace basic_runtime
