// palettes.cpp — the default palettes: the VGA BIOS 256-colour palette, the
// 64 EGA colours and the mode 10 attribute colours.
#include <array>

#include "runtime/image/image_record.h"

namespace basic_runtime {

namespace {

// 6-bit DAC components (0-63) of one palette entry.
struct dac_colour {
    uint8_t r, g, b;
};

// The VGA BIOS default palette as 6-bit components.
constexpr std::array<dac_colour, 256> vga_dac_palette() {
    std::array<dac_colour, 256> p{};
    // 0-15: the sixteen standard colours.
    constexpr uint8_t lo = 0x15, hi = 0x2A, full = 0x3F;
    const dac_colour standard[16] = {
        {0, 0, 0},      {0, 0, hi},       {0, hi, 0},       {0, hi, hi},
        {hi, 0, 0},     {hi, 0, hi},      {hi, lo, 0},      {hi, hi, hi},
        {lo, lo, lo},   {lo, lo, full},   {lo, full, lo},   {lo, full, full},
        {full, lo, lo}, {full, lo, full}, {full, full, lo}, {full, full, full}};
    for (int i = 0; i < 16; ++i) p[static_cast<size_t>(i)] = standard[i];
    // 16-31: grey ramp.
    constexpr uint8_t grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) p[static_cast<size_t>(16 + i)] = {grey[i], grey[i], grey[i]};
    // 32-247: nine ramps of 24 hues running blue, magenta, red, yellow, green,
    // cyan and back towards blue; each ramp goes from its low value v[0] to
    // its high value v[4].
    constexpr uint8_t ramps[9][5] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    // Per hue, the ramp step (0-4) of red, green and blue.
    constexpr uint8_t hue_steps[24][3] = {
        {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
        {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
        {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
    for (int ramp = 0; ramp < 9; ++ramp) {
        for (int hue = 0; hue < 24; ++hue) {
            const uint8_t* v = ramps[ramp];
            p[static_cast<size_t>(32 + ramp * 24 + hue)] = {
                v[hue_steps[hue][0]], v[hue_steps[hue][1]], v[hue_steps[hue][2]]};
        }
    }
    // 248-255 stay black.
    return p;
}

// Nearest 8-bit value to v * 255 / 63 (never a tie for 6-bit v).
constexpr uint32_t scale_6_to_8(uint8_t v) { return (v * 255u + 31u) / 63u; }

constexpr std::array<uint32_t, 256> vga_rgb_palette() {
    constexpr auto dac = vga_dac_palette();
    std::array<uint32_t, 256> rgb{};
    for (size_t i = 0; i < 256; ++i) {
        rgb[i] =
            scale_6_to_8(dac[i].r) << 16 | scale_6_to_8(dac[i].g) << 8 | scale_6_to_8(dac[i].b);
    }
    return rgb;
}

// The 64 colours of a 6-bit EGA colour number: bits 0-2 add 0xAA to blue,
// green and red, bits 3-5 add 0x55 to them.
constexpr std::array<uint32_t, 64> ega_rgb_palette() {
    std::array<uint32_t, 64> rgb{};
    for (uint32_t n = 0; n < 64; ++n) {
        const uint32_t blue = (n & 1 ? 0xAA : 0) + (n & 8 ? 0x55 : 0);
        const uint32_t green = (n & 2 ? 0xAA : 0) + (n & 16 ? 0x55 : 0);
        const uint32_t red = (n & 4 ? 0xAA : 0) + (n & 32 ? 0x55 : 0);
        rgb[n] = red << 16 | green << 8 | blue;
    }
    return rgb;
}

constexpr auto vga_constant = vga_rgb_palette();
constexpr auto ega_constant = ega_rgb_palette();

}  // namespace

default_palettes_state default_palettes;

void init_palettes() {
    for (size_t i = 0; i < 256; ++i)
        default_palettes.vga_palette_256[i] = vga_constant[i] | 0xFF000000u;
    for (size_t i = 0; i < 64; ++i)
        default_palettes.ega_palette_64[i] = ega_constant[i] | 0xFF000000u;
}

void init_mode10_colour_pairs() {
    // Attribute a shows level a / 3 in blink phase 0 and level a % 3 in phase 1.
    const uint32_t level[3] = {0x000000, 0x808080, 0xFFFFFF};
    for (int a = 0; a < 9; ++a) {
        default_palettes.mode10_colour_pairs[a] = level[a / 3];
        default_palettes.mode10_colour_pairs[9 + a] = level[a % 3];
    }
}

}  // namespace basic_runtime
