// Default palettes, palette entries of images and colour values.
#include <gtest/gtest.h>

#include "image_fixture.h"
#include "runtime/api/errors.h"
#include "runtime/api/images.h"
#include "runtime/frame/error_codes.h"

using namespace basic_runtime;

namespace {

using PaletteTables = ImageFixture;

// Rows 0 and 1 are the 16 standard colours. Row 2 begins the grey steps, and entries 248-255 are
// black; every entry carries alpha 0xFF.
TEST_F(PaletteTables, VgaPaletteTellingRows) {
    const uint32_t rows[][8] = {
        {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA},
        {0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF},
        {0x000000, 0x141414, 0x202020, 0x2D2D2D, 0x393939, 0x454545, 0x515151, 0x616161},
    };
    for (int row = 0; row < 3; ++row) {
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(default_palettes.vga_palette_256[row * 8 + i], 0xFF000000u | rows[row][i])
                << row * 8 + i;
        }
    }
    for (int i = 248; i < 256; ++i)
        EXPECT_EQ(default_palettes.vga_palette_256[i], 0xFF000000u) << i;
}

// Grey level 45 gives 45 * 255 / 63 = 182.14, so 182 (0xB6). Component 16 gives 64.76, so 65
// (0x41).
TEST_F(PaletteTables, VgaPaletteHueRampsAndGreys) {
    // Expected values: 6-bit components scaled by 255 / 63 and rounded.
    const struct {
        int index;
        uint32_t rgb;
    } cases[] = {
        {28, 0xB6B6B6},   // grey level 45
        {31, 0xFFFFFF},   // grey level 63
        {32, 0x0000FF},   // first ramp: blue
        {34, 0x7D00FF},   // (31, 0, 63)
        {36, 0xFF00FF},   // magenta
        {40, 0xFF0000},   // red
        {44, 0xFFFF00},   // yellow
        {48, 0x00FF00},   // green
        {52, 0x00FFFF},   // cyan
        {55, 0x0041FF},   // (0, 16, 63)
        {56, 0x7D7DFF},   // second ramp starts at (31, 31, 63)
        {112, 0x710000},  // fourth ramp, red: (28, 0, 0)
        {176, 0x000041},  // seventh ramp, blue: (0, 0, 16)
        {247, 0x2D3141},  // last entry of the last ramp: (11, 12, 16)
    };
    for (const auto& c : cases) {
        EXPECT_EQ(default_palettes.vga_palette_256[c.index], 0xFF000000u | c.rgb) << c.index;
    }
}

// Bits 0, 1 and 2 add 0xAA to blue, green and red, and bits 3, 4 and 5 add 0x55. Colour 36 is bits
// 2 and 5, red 0xAA + 0x55 = 0xFF; colour 56 is bits 3-5, giving 0x555555.
TEST_F(PaletteTables, EgaColoursFromTheColourNumberBits) {
    const struct {
        int number;
        uint32_t rgb;
    } cases[] = {{0, 0x000000},  {1, 0x0000AA},  {7, 0xAAAAAA},  {9, 0x0000FF}, {18, 0x00FF00},
                 {20, 0xAA5500}, {36, 0xFF0000}, {56, 0x555555}, {63, 0xFFFFFF}};
    for (const auto& c : cases) {
        EXPECT_EQ(default_palettes.ega_palette_64[c.number], 0xFF000000u | c.rgb) << c.number;
    }
}

// Unlike the other tables, these values carry no alpha byte; grey here is 0x80 per component.
TEST_F(PaletteTables, Mode10ColourPairsTwoBlinkPhases) {
    const uint32_t grey = 0x808080, white = 0xFFFFFF;
    const uint32_t expected[18] = {0, 0,    0,     grey, grey, grey,  white, white, white,
                                   0, grey, white, 0,    grey, white, 0,     grey,  white};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(default_palettes.mode10_colour_pairs[i], expected[i]) << i;
}

// new_image returns a handle below -1 on success, which the ASSERT checks. Mode 1 fills only 4
// entries, so entry 4 is 0. Modes 2 and 11 store colours without alpha. Mode 10 entries 4-7 hold
// colour numbers, not RGB values.
TEST_F(PaletteTables, DefaultPaletteByMode) {
    const struct {
        int32_t mode;
        int index;
        uint32_t entry;
    } cases[] = {
        {1, 0, 0xFF000000}, {1, 1, 0xFF00AAAA},  {1, 2, 0xFFAA00AA},   {1, 3, 0xFFAAAAAA},
        {1, 4, 0},          {2, 0, 0x000000},    {2, 1, 0xFFFFFF},     {11, 1, 0xFFFFFF},
        {9, 6, 0xFFAA5500}, {9, 7, 0xFFAAAAAA},  {9, 8, 0xFF555555},   {9, 15, 0xFFFFFFFF},
        {10, 0, 0},         {10, 4, 0},          {10, 5, 4},           {10, 6, 6},
        {10, 7, 8},         {12, 6, 0xFFAA5500}, {12, 15, 0xFFFFFFFF}, {12, 16, 0},
        {7, 9, 0xFF5555FF}, {0, 14, 0xFFFFFF55}, {13, 40, 0xFFFF0000}, {256, 247, 0xFF2D3141},
    };
    for (const auto& c : cases) {
        const int32_t h = new_image(8, 8, c.mode, 1);
        ASSERT_LT(h, -1);
        EXPECT_EQ(record(h).palette[c.index], c.entry) << "mode " << c.mode << " entry " << c.index;
        // Each image is freed before the next case creates another one.
        free_image(h, 1);
    }
}

using PaletteEntries = ImageFixture;

// Reads always report alpha 0xFF, including for a zero entry. An index outside 0-255, or any index
// of a 32-bit image, answers 0 and raises illegal function call.
TEST_F(PaletteEntries, ReadForcesAlphaAndChecksTheIndex) {
    const int32_t h = new_image(16, 16, 12, 1);
    EXPECT_EQ(palette_colour(4, h, 1), 0xFFAA0000u);
    // Entry 20 of a 16-colour image exists but is zero.
    EXPECT_EQ(palette_colour(20, h, 1), 0xFF000000u);
    EXPECT_EQ(take_error(), 0u);
    for (int32_t index : {256, -1}) {
        EXPECT_EQ(palette_colour(index, h, 1), 0u);
        EXPECT_EQ(take_error(), number(error_code::illegal_function_call)) << index;
    }
    const int32_t direct = new_image(4, 4, 32, 1);
    EXPECT_EQ(palette_colour(0, direct, 1), 0u);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
}

// The written value is stored as given, alpha 0x12 included; only a read forces the alpha byte to
// 0xFF.
TEST_F(PaletteEntries, WriteStoresTheColourUnchanged) {
    const int32_t h = new_image(16, 16, 12, 1);
    set_palette_colour(3, 0x12345678, h, 1);
    EXPECT_EQ(record(h).palette[3], 0x12345678u);
    EXPECT_EQ(palette_colour(3, h, 1), 0xFF345678u);
    set_palette_colour(256, 1, h, 1);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    set_palette_colour(0, 1, new_image(4, 4, 32, 1), 1);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
}

// Handle 0 with the last argument 0 falls back to the destination image.
TEST_F(PaletteEntries, WithoutAHandleTheDestinationIsUsed) {
    set_palette_colour(1, 0x00ABCDEF, 0, 0);
    EXPECT_EQ(image_table.destination_image->palette[1], 0x00ABCDEFu);
    EXPECT_EQ(palette_colour(1, 0, 0), 0xFFABCDEFu);
}

// All 256 entries are copied, even into a 16-colour mode 12 image. With 0 for both handles and for
// the last argument, the copy goes from the current source image to the current destination image.
// A 32-bit source is refused with illegal function call, and an unknown handle with invalid
// handle.
TEST_F(PaletteEntries, CopyPaletteBetweenImages) {
    const int32_t a = new_image(8, 8, 13, 1), b = new_image(8, 8, 12, 1);
    set_palette_colour(200, 0x00102030, a, 1);
    copy_palette(a, b, 3);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(record(b).palette[i], record(a).palette[i]) << i;

    // Defaults: the source image to the destination image.
    set_source(a);
    set_destination(b);
    set_palette_colour(5, 0x00FFEEDD, a, 1);
    copy_palette(0, 0, 0);
    EXPECT_EQ(record(b).palette[5], 0x00FFEEDDu);

    copy_palette(new_image(4, 4, 32, 1), b, 3);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    copy_palette(a, -4000, 3);
    EXPECT_EQ(take_error(), number(error_code::invalid_handle));
}

using PaletteColourValues = ImageFixture;

// Components are clamped to 0-255, so (300, -5, 0) is searched as (255, 0, 0). The distance is the
// sum of absolute component differences: 0xAA0000 is 85 away, 0xFF5555 is 0 + 85 + 85 = 170.
TEST_F(PaletteColourValues, NearestPaletteIndex) {
    const int32_t h = new_image(16, 16, 12, 1);
    const struct {
        int32_t r, g, b;
        uint32_t index;
    } cases[] = {
        {255, 255, 255, 15}, {300, -5, 0, 4},  // (255, 0, 0): 0xAA0000 at 85 beats 0xFF5555 at 170
        {0, 0, 0, 0},        {0, 0, 170, 1},   // exact
        {85, 85, 85, 8},                       // exact
        {128, 128, 128, 7},                    // 0xAAAAAA at 126 beats 0x555555 at 129
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rgb_colour(c.r, c.g, c.b, h, 1), c.index) << c.r << "," << c.g << "," << c.b;
    }
}

// When two entries are equally near, the lower index is chosen. The search covers only the entries
// the colour mask allows, which is 4 for a 2-bit image. (170, 0, 160) is 10 from magenta 0xAA00AA,
// so entry 2 wins.
TEST_F(PaletteColourValues, FirstOfEquallyNearEntriesWins) {
    // Entries 0-3 of a mode 1 image: black, cyan, magenta, light grey.
    const int32_t h = new_image(8, 8, 1, 1);
    // (85, 0, 85) is 170 from black and from magenta (0xAA00AA).
    EXPECT_EQ(rgb_colour(85, 0, 85, h, 1), 0u);
    // Only the 4 entries of a 2-bit image are searched: an exact red in entry 5
    // is not seen, and red is 255 from both black and magenta.
    set_palette_colour(5, 0xFF0000, h, 1);
    EXPECT_EQ(rgb_colour(255, 0, 0, h, 1), 0u);
    EXPECT_EQ(rgb_colour(170, 0, 160, h, 1), 2u);
}

TEST_F(PaletteColourValues, TextImagesSearchSixteenEntries) {
    // The text screen: white is entry 15 even though its mask is 16 bits wide.
    EXPECT_EQ(rgb_colour(255, 255, 255, 0, 0), 15u);
}

// In a 32-bit image a colour is 0xAARRGGBB with clamped components. rgb_colour adds alpha 0xFF,
// and an alpha of 999 is clamped to 0xFF.
TEST_F(PaletteColourValues, DirectColourImages) {
    const int32_t h = new_image(4, 4, 32, 1);
    EXPECT_EQ(rgb_colour(300, 16, -1, h, 1), 0xFFFF1000u);
    EXPECT_EQ(rgba_colour(1, 2, 3, 4, h, 1), 0x04010203u);
    EXPECT_EQ(rgba_colour(1, 2, 3, 999, h, 1), 0xFF010203u);
    EXPECT_EQ(alpha_of(0x12345678, h, 1), 0x12);
    EXPECT_EQ(red_of(0x12345678, h, 1), 0x34);
    EXPECT_EQ(green_of(0x12345678, h, 1), 0x56);
    EXPECT_EQ(blue_of(0x12345678, h, 1), 0x78);
}

// Alpha 0 answers the transparent index once set_clear_colour has set one; any other alpha, even
// 1, still searches for the nearest colour.
TEST_F(PaletteColourValues, AlphaZeroAnswersTheTransparentIndex) {
    const int32_t h = new_image(16, 16, 12, 1);
    EXPECT_EQ(rgba_colour(255, 255, 255, 0, h, 1), 15u) << "no transparent colour yet";
    set_clear_colour(9, h, 2 | 4);
    EXPECT_EQ(rgba_colour(255, 255, 255, 0, h, 1), 9u);
    EXPECT_EQ(rgba_colour(255, 255, 255, 1, h, 1), 15u);
}

// Index 6 is read through the palette (0xAA5500). Once 6 is the transparent index its alpha reads
// 0. Index 16 exceeds mask 15, so the call answers 0 and raises an error.
TEST_F(PaletteColourValues, ComponentsOfPaletteIndices) {
    const int32_t h = new_image(16, 16, 12, 1);
    EXPECT_EQ(red_of(6, h, 1), 0xAA);
    EXPECT_EQ(green_of(6, h, 1), 0x55);
    EXPECT_EQ(blue_of(6, h, 1), 0x00);
    EXPECT_EQ(alpha_of(6, h, 1), 255);
    set_clear_colour(6, h, 2 | 4);
    EXPECT_EQ(alpha_of(6, h, 1), 0);
    EXPECT_EQ(red_of(16, h, 1), 0);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call))
        << "beyond the 4-bit colour mask";
}

TEST_F(PaletteColourValues, TextImagesRefuseValuesBeyondThePalette) {
    // A text image's mask is 16 bits wide but its palette has 256 entries.
    EXPECT_EQ(red_of(4, 0, 0), 0xAA);
    EXPECT_EQ(red_of(300, 0, 0), 0);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
}

// While an error is pending, colour queries answer 0 and keep that error rather than raising one
// of their own.
TEST_F(PaletteColourValues, PendingErrorAnswersZero) {
    raise_error(error_code::file_not_found);
    EXPECT_EQ(rgb_colour(255, 255, 255, 0, 0), 0u);
    EXPECT_EQ(palette_colour(4, 0, 0), 0u);
    EXPECT_EQ(take_error(), number(error_code::file_not_found));
}

}  // namespace
