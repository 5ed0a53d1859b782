// GET and PUT: block layouts per depth, the combining actions, mapping,
// clipping and the checks that keep image and array intact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/graphics_test_support.h"
#include "runtime/api/graphics.h"
#include "runtime/api/program.h"
#include "runtime/frame/error_codes.h"
#include "runtime/graphics/block_format.h"

using namespace basic_runtime;

namespace {

using namespace graphics_test;

class GraphicsGetPutTest : public GraphicsFixture {};

using bytes = std::vector<uint8_t>;
// Filler written after the block by get_block; a tail byte that differs after a GET shows a write
// past the size that was given.
constexpr uint8_t guard = 0xAA;
constexpr int32_t transparent = 4;  // any flag bit above the clip flag

// Pixel (x, y) of the destination, whatever its depth.
uint32_t pixel_at(int32_t x, int32_t y) {
    // Images with one byte per pixel are read as bytes and all others as 32-bit values, so one
    // helper serves every depth the cases use.
    return image_table.destination_image->bytes_per_pixel == 1 ? byte_at(x, y) : pixel32_at(x, y);
}

// Writes straight into the pixel buffer at y × width + x, bypassing view, window, clipping and
// cursor, so test setup never depends on the code under test. There is no bounds check, so callers
// must stay inside the image.
void set_pixel(int32_t x, int32_t y, uint32_t v) {
    if (image_table.destination_image->bytes_per_pixel == 1)
        image_table.destination_image
            ->pixels[static_cast<size_t>(y) * image_table.destination_image->width + x] =
            static_cast<uint8_t>(v);
    else
        pixel32_at(x, y) = v;
}

// Fills row y from x = 0. An empty vector writes nothing, which the one-row cases use for row 1.
void set_row(int32_t y, const std::vector<uint32_t>& values) {
    for (size_t x = 0; x < values.size(); ++x) set_pixel(static_cast<int32_t>(x), y, values[x]);
}

std::vector<uint32_t> row_of(int32_t y, size_t count) {
    std::vector<uint32_t> out;
    for (size_t x = 0; x < count; ++x) out.push_back(pixel_at(static_cast<int32_t>(x), y));
    return out;
}

// Every pixel of the destination, for before-and-after comparisons.
std::vector<uint32_t> all_pixels() {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < image_table.destination_image->height; ++y)
        for (int32_t x = 0; x < image_table.destination_image->width; ++x)
            out.push_back(pixel_at(x, y));
    return out;
}

// Every case expects 0 after success or 5 when a block or rectangle is rejected.
int32_t error_number() { return pending_error.load(); }

// A GET into a guarded buffer: the block, then guard bytes that must survive.
bytes get_block(float x1, float y1, float x2, float y2, size_t size, uint32_t outside = 0,
                int32_t flags = 0) {
    // The array holds size + 8 guard bytes, but graphics_get is told only size are available. The
    // tail is checked and then cut off, so callers compare only the block itself.
    bytes array(size + 8, guard);
    graphics_get(x1, y1, x2, y2, array.data(), static_cast<int64_t>(size), outside, flags);
    for (size_t i = size; i < array.size(); ++i) EXPECT_EQ(array[i], guard) << "byte " << i;
    array.resize(size);
    return array;
}

void put_block(float x, float y, const bytes& block, int32_t action, uint32_t colour = 0,
               int32_t flags = 0) {
    graphics_put(x, y, block.data(), static_cast<int64_t>(block.size()), action, colour, flags);
}

// Each expected block starts with a little-endian width word and a little-endian row count. As the
// cases show, the width word is the pixel count for 1, 4 and 32 bits, twice it for 2 bits (10
// pixels → 20) and eight times it for 8 bits (2 pixels → 16). 4-bit data holds each row's four
// planes in turn, lowest bit first, each padded to whole bytes.
TEST_F(GraphicsGetPutTest, GetPacksEachDepthAsWorkedByHand) {
    const struct {
        const char* name;
        int32_t mode;
        // An empty row1 marks a one-row case, since set_row then writes nothing.
        std::vector<uint32_t> row0, row1;  // source pixels from (0, 0) and (0, 1)
        float x2, y2;
        bytes expected;
    } cases[] = {
        // 1 bit: 1011 0001 | 110 (padded with zeros)
        {"1 bit", 2, {1, 0, 1, 1, 0, 0, 0, 1, 1, 1, 0}, {}, 10, 0, {11, 0, 1, 0, 0xB1, 0xC0}},
        // 2 bits, header 2 × 10: 01 10 11 00 | 11 10 01 00 | 10 11 00 00
        {"2 bits", 1, {1, 2, 3, 0, 3, 2, 1, 0, 2, 3}, {}, 9, 0, {20, 0, 1, 0, 0x6C, 0xE4, 0xB0}},
        // 4 bits: 1 = 0001, 6 = 0110, 13 = 1101; planes 101, 010, 011, 001
        {"4 bits", 12, {1, 6, 13}, {}, 2, 0, {3, 0, 1, 0, 0xA0, 0x40, 0x60, 0x20}},
        // 4 bits, two bytes per plane: pixel 0 = 6 (0110), pixel 8 = 9 (1001)
        {"4 bits wide",
         12,
         {6, 0, 0, 0, 0, 0, 0, 0, 9},
         {},
         8,
         0,
         {9, 0, 1, 0, 0x00, 0x80, 0x80, 0x00, 0x80, 0x00, 0x00, 0x80}},
        // 4 bits, two rows: plane bytes of row 0, then of row 1
        {"4 bits two rows",
         12,
         {15, 0},
         {0, 5},
         1,
         1,
         {2, 0, 2, 0, 0x80, 0x80, 0x80, 0x80, 0x40, 0x00, 0x40, 0x00}},
        // 8 bits, header 8 × 2
        {"8 bits", 13, {200, 7}, {255, 0}, 1, 1, {16, 0, 2, 0, 200, 7, 255, 0}},
        // 32 bits, little-endian values
        {"32 bits",
         32,
         {0x12345678, 0x80FF0000},
         {},
         1,
         0,
         {2, 0, 1, 0, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0xFF, 0x80}},
    };
    for (const auto& c : cases) {
        init_images();
        off_screen(16, 4, c.mode);
        set_row(0, c.row0);
        set_row(1, c.row1);
        // The corners are inclusive, so x2 = 10 with y2 = 0 reads 11 pixels of one row.
        EXPECT_EQ(get_block(0, 0, c.x2, c.y2, c.expected.size()), c.expected) << c.name;
        EXPECT_EQ(error_number(), 0) << c.name;
    }
}

TEST_F(GraphicsGetPutTest, ScreenTwelveBlockOfTenByTenNeedsEightyFourBytes) {
    screen(12);
    // At 4 bits, a 10-pixel row needs 2 bytes per plane, so 4 planes × 2 bytes × 10 rows = 80 data
    // bytes, plus the 4-byte header, gives 84.
    const bytes block = get_block(0, 0, 9, 9, 84);
    EXPECT_EQ(error_number(), 0);
    EXPECT_EQ(bytes(block.begin(), block.begin() + 4), (bytes{10, 0, 10, 0}));

    // The GET is told only 83 bytes are available. It must raise 5 and leave every byte as it was,
    // header included.
    const bytes untouched(83 + 8, guard);
    bytes short_array = untouched;
    graphics_get(0, 0, 9, 9, short_array.data(), 83, 0, 0);
    EXPECT_EQ(error_number(), 5);
    EXPECT_EQ(short_array, untouched);
}

TEST_F(GraphicsGetPutTest, ScreenOneRowOfTenGivesThreeDataBytes) {
    screen(1);
    set_row(0, {3, 3, 3, 3, 3, 3, 3, 3, 2, 1});
    // Ten 2-bit pixels make 20 bits, or 3 bytes. Eight 3s fill 0xFF twice, and 2, 1 give 10 01
    // padded to 0x90.
    EXPECT_EQ(get_block(0, 0, 9, 0, 7), (bytes{20, 0, 1, 0, 0xFF, 0xFF, 0x90}));
}

// Corners are put in order before reading, so swapping x, y or both gives the same 4 × 2 block: 4
// header bytes plus 4 planes × 1 byte × 2 rows.
TEST_F(GraphicsGetPutTest, CornersInReverseOrderGiveTheSameBlock) {
    off_screen(16, 4, 12);
    set_row(0, {1, 2, 3, 4});
    set_row(1, {5, 6, 7, 8});
    const bytes forward = get_block(0, 0, 3, 1, 12);
    EXPECT_EQ(get_block(3, 1, 0, 0, 12), forward);
    EXPECT_EQ(get_block(0, 1, 3, 0, 12), forward);
}

TEST_F(GraphicsGetPutTest, OutsideCornersNeedTheFlagAndTakeTheMaskedOutsideColour) {
    off_screen(16, 4, 12);
    set_row(0, {3, 5});
    // Pixels 15 (outside: 0x1F AND 15), 3, 5 by plane: 111, 110, 101, 100.
    EXPECT_EQ(get_block(-1, 0, 1, 0, 8, 0x1F, get_outside_allowed),
              (bytes{3, 0, 1, 0, 0xE0, 0xC0, 0xA0, 0x80}));
    EXPECT_EQ(error_number(), 0);

    // The same GET without get_outside_allowed must raise 5 and write nothing, not even the
    // header.
    const bytes untouched(16, guard);
    bytes array = untouched;
    graphics_get(-1, 0, 1, 0, array.data(), 8, 0x1F, 0);
    EXPECT_EQ(error_number(), 5);
    EXPECT_EQ(array, untouched);
}

TEST_F(GraphicsGetPutTest, OutsideColourOnThirtyTwoBitImagesIsKeptWhole) {
    off_screen(4, 4, 32);
    pixel32_at(3, 3) = 0x01020304;
    // Column 4 is outside the 4-wide image, so its pixel is the outside colour, stored whole and
    // little-endian after 0x01020304.
    EXPECT_EQ(get_block(3, 3, 4, 3, 12, 0xDEADBEEF, get_outside_allowed),
              (bytes{2, 0, 1, 0, 0x04, 0x03, 0x02, 0x01, 0xEF, 0xBE, 0xAD, 0xDE}));
}

// GET of row 0 (the block values), PUT onto row 1 (the background) with each
// action; the results are worked out bit by bit.
TEST_F(GraphicsGetPutTest, EachActionCombinesBlockAndBackground) {
    struct action_case {
        int32_t action;
        std::vector<uint32_t> expected;
    };
    const struct {
        const char* name;
        int32_t mode;
        size_t block_size;
        std::vector<uint32_t> block, background;
        std::vector<action_case> actions;
    } cases[] = {
        {"1 bit",
         2,
         5,
         {0, 1, 0, 1},
         {0, 0, 1, 1},
         {{put_xor, {0, 1, 1, 0}},
          {put_pset, {0, 1, 0, 1}},
          {put_preset, {1, 0, 1, 0}},
          {put_and, {0, 0, 0, 1}},
          {put_or, {0, 1, 1, 1}},
          {put_xor_too, {0, 1, 1, 0}},
          {7, {0, 0, 1, 1}}}},
        {"2 bits",
         1,
         5,
         {1, 2, 3, 0},
         {3, 3, 1, 2},
         {{put_xor, {2, 1, 2, 2}},
          {put_pset, {1, 2, 3, 0}},
          {put_preset, {2, 1, 0, 3}},
          {put_and, {1, 2, 1, 0}},
          {put_or, {3, 3, 3, 2}},
          {put_xor_too, {2, 1, 2, 2}},
          {-1, {3, 3, 1, 2}}}},
        {"4 bits",
         12,
         8,
         {0, 5, 10, 15},
         {12, 12, 3, 6},
         {{put_xor, {12, 9, 9, 9}},
          {put_pset, {0, 5, 10, 15}},
          {put_preset, {15, 10, 5, 0}},
          {put_and, {0, 4, 2, 6}},
          {put_or, {12, 13, 11, 15}},
          {put_xor_too, {12, 9, 9, 9}},
          {6, {12, 12, 3, 6}}}},
        {"8 bits",
         13,
         8,
         {0xF0, 0x0F, 0xAA, 0x00},
         {0x3C, 0x3C, 0x55, 0xFF},
         {{put_xor, {0xCC, 0x33, 0xFF, 0xFF}},
          {put_pset, {0xF0, 0x0F, 0xAA, 0x00}},
          {put_preset, {0x0F, 0xF0, 0x55, 0xFF}},
          {put_and, {0x30, 0x0C, 0x00, 0x00}},
          {put_or, {0xFC, 0x3F, 0xFF, 0xFF}},
          {put_xor_too, {0xCC, 0x33, 0xFF, 0xFF}},
          {6, {0x3C, 0x3C, 0x55, 0xFF}}}},
        {"32 bits",
         32,
         20,
         {0x80FF0000, 0x12345678, 0x00000000, 0xFFFFFFFF},
         {0xFF00FF00, 0x0F0F0F0F, 0x01020304, 0x01020304},
         {{put_xor, {0x7FFFFF00, 0x1D3B5977, 0x01020304, 0xFEFDFCFB}},
          {put_pset, {0x80FF0000, 0x12345678, 0x00000000, 0xFFFFFFFF}},
          {put_preset, {0x7F00FFFF, 0xEDCBA987, 0xFFFFFFFF, 0x00000000}},
          {put_and, {0x80000000, 0x02040608, 0x00000000, 0x01020304}},
          {put_or, {0xFFFFFF00, 0x1F3F5F7F, 0x01020304, 0xFFFFFFFF}},
          {put_xor_too, {0x7FFFFF00, 0x1D3B5977, 0x01020304, 0xFEFDFCFB}},
          {6, {0xFF00FF00, 0x0F0F0F0F, 0x01020304, 0x01020304}}}},
    };
    // Each action gets a fresh image. Row 0, columns 0–3, is read and put at (0, 1). Row 1's fifth
    // pixel, row 0 and row 2 must keep their values, so PUT writes only the block's own extent.
    // Example at 4 bits with put_and: 5 AND 12 = 4. Action values 7, -1 and 6 are expected to
    // leave the background as it was.
    for (const auto& c : cases) {
        for (const auto& a : c.actions) {
            init_images();
            off_screen(16, 4, c.mode);
            set_row(0, c.block);
            set_row(1, c.background);
            // Block sizes follow the layout: 1 and 2 bits give 1 data byte, 4 bits give 4 plane
            // bytes, 8 bits give 4 bytes and 32 bits give 16, each plus the 4-byte header.
            const bytes block = get_block(0, 0, 3, 0, c.block_size);
            put_block(0, 1, block, a.action);
            EXPECT_EQ(error_number(), 0) << c.name << " action " << a.action;
            EXPECT_EQ(row_of(1, 5), (std::vector<uint32_t>{a.expected[0], a.expected[1],
                                                           a.expected[2], a.expected[3], 0}))
                << c.name << " action " << a.action;
            EXPECT_EQ(row_of(0, 5),
                      (std::vector<uint32_t>{c.block[0], c.block[1], c.block[2], c.block[3], 0}))
                << c.name << " action " << a.action;
            EXPECT_EQ(row_of(2, 5), std::vector<uint32_t>(5, 0))
                << c.name << " action " << a.action;
        }
    }
}

TEST_F(GraphicsGetPutTest, PsetRestoresAndXorTwiceLeavesTheImageAsItWas) {
    const int32_t modes[] = {2, 1, 12, 13, 32};
    for (const int32_t mode : modes) {
        init_images();
        off_screen(16, 4, mode);
        // The fill pattern is masked to the depth so every pixel holds a value the image can
        // store. The 0x5A5A5A00 term sets the upper bytes that only 32-bit images keep.
        const uint32_t mask = image_table.destination_image->colour_mask;
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 16; ++x)
                set_pixel(x, y, static_cast<uint32_t>(x * 7 + y * 3 + 0x5A5A5A00) & mask);
        const std::vector<uint32_t> before = all_pixels();
        // The 260 bytes exceed what the 11 × 3 rectangle needs at any depth (4 + 11 × 3 × 4 = 136
        // at 32 bits).
        bytes block(4 + 16 * 4 * 4);
        graphics_get(2, 1, 12, 3, block.data(), static_cast<int64_t>(block.size()), 0, 0);

        // XOR applied twice cancels out, so the whole image, including pixels outside the block,
        // must match the snapshot.
        put_block(2, 1, block, put_xor);
        put_block(2, 1, block, put_xor);
        EXPECT_EQ(all_pixels(), before) << "mode " << mode;

        // The block area is zeroed first, so only PSET can bring back the original values.
        for (int32_t y = 1; y <= 3; ++y)
            for (int32_t x = 2; x <= 12; ++x) set_pixel(x, y, 0);
        put_block(2, 1, block, put_pset);
        EXPECT_EQ(all_pixels(), before) << "mode " << mode;
        EXPECT_EQ(error_number(), 0) << "mode " << mode;
    }
}

TEST_F(GraphicsGetPutTest, TransparentColourIsMaskedToTheDepthAndSkipped) {
    const struct {
        uint32_t colour;
        std::vector<uint32_t> expected;
    } cases[] = {
        {0, {12, 5, 10, 15}},   // block pixels of value 0 are skipped
        {0x1A, {0, 5, 3, 15}},  // 0x1A AND 15 = 10
        {0x1F, {0, 5, 10, 6}},  // 15 skipped
    };
    for (const auto& c : cases) {
        init_images();
        off_screen(16, 4, 12);
        set_row(0, {0, 5, 10, 15});
        set_row(1, {12, 12, 3, 6});
        const bytes block = get_block(0, 0, 3, 0, 8);
        // The transparent flag makes PUT skip block pixels equal to the colour masked to the
        // depth. For example, 0x1A becomes 10, so the background 3 survives under that pixel.
        put_block(0, 1, block, put_pset, c.colour, transparent);
        EXPECT_EQ(row_of(1, 4), c.expected) << c.colour;
    }
    // Without the flag the colour argument plays no part.
    init_images();
    off_screen(16, 4, 12);
    set_row(0, {0, 5, 10, 15});
    set_row(1, {12, 12, 3, 6});
    put_block(0, 1, get_block(0, 0, 3, 0, 8), put_pset, 0, 0);
    EXPECT_EQ(row_of(1, 4), (std::vector<uint32_t>{0, 5, 10, 15}));
}

TEST_F(GraphicsGetPutTest, ThirtyTwoBitPsetCopiesAlphaWithoutBlending) {
    image_record& image = off_screen(4, 2, 32);
    // Blending is left enabled, yet PSET must still copy each 32-bit value, alpha byte included,
    // over the opaque background.
    image.no_blend = 0;
    pixel32_at(0, 0) = 0x40112233;
    pixel32_at(1, 0) = 0x00FFFFFF;
    pixel32_at(0, 1) = 0xFF000000;
    pixel32_at(1, 1) = 0xFF808080;
    put_block(0, 1, get_block(0, 0, 1, 0, 12), put_pset);
    EXPECT_EQ(pixel32_at(0, 1), 0x40112233u);
    EXPECT_EQ(pixel32_at(1, 1), 0x00FFFFFFu);
}

TEST_F(GraphicsGetPutTest, ClipFlagDrawsOnlyThePartOnTheImage) {
    // 2 × 2 block 1 2 / 3 4 on a 16 × 8 8-bit image.
    const bytes block{16, 0, 2, 0, 1, 2, 3, 4};
    const struct {
        float x, y;
        std::vector<std::pair<pixel, uint32_t>> drawn;
    } cases[] = {
        {-1, -1, {{{0, 0}, 4}}},
        {15, 7, {{{15, 7}, 1}}},
        {-5, -5, {}},
        {15, -1, {{{15, 0}, 3}}},
        {-1, 6, {{{0, 6}, 2}, {{0, 7}, 4}}},
    };
    for (const auto& c : cases) {
        // Errors are cleared each round because the unclipped PUT below leaves 5 pending, and a
        // pending error makes later calls do nothing.
        clear_errors();
        init_images();
        off_screen(16, 8, 13);
        // Only the overlap with the image is drawn. At (-1, -1) only the block's bottom-right
        // value 4 lands on (0, 0), and at (-5, -5) nothing lands and no error is raised.
        put_block(c.x, c.y, block, put_pset, 0, put_clip);
        EXPECT_EQ(error_number(), 0);
        std::vector<uint32_t> expected(16 * 8, 0);
        for (const auto& [p, v] : c.drawn)
            expected[static_cast<size_t>(p.second * 16 + p.first)] = v;
        EXPECT_EQ(all_pixels(), expected) << c.x << "," << c.y;

        init_images();
        off_screen(16, 8, 13);
        // Without put_clip, a block that is not wholly on the image raises 5 and draws nothing.
        put_block(c.x, c.y, block, put_pset, 0, 0);
        EXPECT_EQ(error_number(), 5) << c.x << "," << c.y;
        EXPECT_EQ(all_pixels(), std::vector<uint32_t>(16 * 8, 0)) << c.x << "," << c.y;
    }
}

TEST_F(GraphicsGetPutTest, ViewMapsThePositionButDoesNotClip) {
    off_screen(16, 8, 13);
    graphics_view(4, 2, 10, 6, 0, 0, view_coordinates_given);
    set_pixel(4, 2, 9);
    set_pixel(5, 2, 8);
    // View-relative (0, 0)-(1, 0) is absolute (4, 2)-(5, 2).
    const bytes block = get_block(0, 0, 1, 0, 6);
    // The width word is 16 because 8-bit blocks count 8 per pixel, and here there are 2 pixels.
    EXPECT_EQ(block, (bytes{16, 0, 1, 0, 9, 8}));
    // View-relative (8, 0) is absolute (12, 2): right of the view, still drawn.
    put_block(8, 0, block, put_pset);
    EXPECT_EQ(pixel_at(12, 2), 9u);
    EXPECT_EQ(pixel_at(13, 2), 8u);
    EXPECT_EQ(error_number(), 0);
}

TEST_F(GraphicsGetPutTest, WindowCoordinatesAreMapped) {
    off_screen(16, 8, 13);
    // World (0, 0)-(30, 14) on the 15 × 7 pixel span: half a pixel per unit.
    graphics_window(0, 0, 30, 14, window_coordinates_given | window_screen_form);
    // Half a pixel per world unit maps world (4, 2) to pixel (2, 1), and world (12, 6) below maps
    // to pixel (6, 3).
    put_block(4, 2, bytes{8, 0, 1, 0, 7}, put_pset);
    EXPECT_EQ(pixel_at(2, 1), 7u);
    set_pixel(6, 3, 5);
    EXPECT_EQ(get_block(12, 6, 12, 6, 5), (bytes{8, 0, 1, 0, 5}));
}

TEST_F(GraphicsGetPutTest, StepCornersFollowAndMoveTheCursor) {
    image_record& image = off_screen(16, 8, 13);
    set_pixel(3, 2, 1);
    set_pixel(4, 2, 2);
    set_pixel(5, 2, 3);
    image.gfx.gfx_x = 2;
    image.gfx.gfx_y = 1;
    // First corner (2, 1) + (1, 1) = (3, 2); second (3, 2) + (2, 0) = (5, 2).
    const bytes block = get_block(1, 1, 2, 0, 7, 0, get_first_step | get_second_step);
    EXPECT_EQ(block, (bytes{24, 0, 1, 0, 1, 2, 3}));
    // After a GET the cursor sits at the second corner, (5, 2).
    EXPECT_EQ(image.gfx.gfx_x, 5.0f);
    EXPECT_EQ(image.gfx.gfx_y, 2.0f);

    // Only the second corner relative: (1, 1), then (1, 1) + (2, 1) = (3, 2).
    EXPECT_EQ(get_block(1, 1, 2, 1, 10, 0, get_second_step),
              (bytes{24, 0, 2, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(image.gfx.gfx_x, 3.0f);
    EXPECT_EQ(image.gfx.gfx_y, 2.0f);

    // PUT with STEP: (3, 2) + (1, 1) = (4, 3), which becomes the cursor.
    put_block(1, 1, bytes{8, 0, 1, 0, 6}, put_pset, 0, put_step);
    EXPECT_EQ(pixel_at(4, 3), 6u);
    EXPECT_EQ(image.gfx.gfx_x, 4.0f);
    EXPECT_EQ(image.gfx.gfx_y, 3.0f);
    // Without STEP the cursor stays.
    put_block(0, 0, bytes{8, 0, 1, 0, 6}, put_pset);
    EXPECT_EQ(pixel_at(0, 0), 6u);
    EXPECT_EQ(image.gfx.gfx_x, 4.0f);
    EXPECT_EQ(image.gfx.gfx_y, 3.0f);
    EXPECT_EQ(error_number(), 0);
}

TEST_F(GraphicsGetPutTest, BadBlocksRaiseIllegalFunctionCallAndDrawNothing) {
    bytes ten_by_ten(84, 0xFF);
    ten_by_ten[0] = 10;
    ten_by_ten[2] = 10;
    const struct {
        const char* name;
        int32_t mode;
        bytes block;
        size_t given;  // bytes passed as available
        int32_t flags;
    } cases[] = {
        {"three bytes", 12, {1, 0, 1, 0}, 3, 0},
        {"no array", 12, {}, 0, 0},
        {"odd 2-bit width word", 1, {21, 0, 1, 0, 0xFF, 0xFF, 0xFF}, 7, 0},
        {"8-bit width word not a multiple of 8", 13, {12, 0, 1, 0, 1, 2}, 6, 0},
        {"data cut short", 12, ten_by_ten, 83, 0},
        {"data cut short, clipped", 12, ten_by_ten, 83, put_clip},
        {"huge header", 13, {0xF8, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}, 8, 0},
        {"huge header, clipped", 13, {0xF8, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}, 8, put_clip},
        {"wider than the image", 2, {17, 0, 1, 0, 0xFF, 0xFF, 0xFF}, 7, 0},
    };
    // Each block is put at (0, 0), so every rejection comes from the block's header, size or width
    // and not from its position. "Three bytes" falls short of the header. Width words 21 and 12
    // are not multiples of 2 and 8. The ten-by-ten block needs 84 bytes and gets 83. The huge
    // header promises far more data than 8 bytes. Seventeen pixels exceed the 16-wide image.
    // Clipping does not rescue either size failure.
    for (const auto& c : cases) {
        clear_errors();
        init_images();
        off_screen(16, 16, c.mode);
        // The x + y pattern makes any stray write visible in the before-and-after comparison.
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                set_pixel(
                    x, y,
                    static_cast<uint32_t>(x + y) & image_table.destination_image->colour_mask);
        const std::vector<uint32_t> before = all_pixels();
        // The empty case passes a null pointer with 0 bytes available.
        graphics_put(0, 0, c.block.empty() ? nullptr : c.block.data(),
                     static_cast<int64_t>(c.given), put_pset, 0, c.flags);
        EXPECT_EQ(error_number(), 5) << c.name;
        EXPECT_EQ(all_pixels(), before) << c.name;
    }
}

TEST_F(GraphicsGetPutTest, GetRejectsRectanglesItsHeaderCannotDescribe) {
    off_screen(16, 4, 13);
    // 8-bit width words count 8 per pixel: 8191 pixels fit, 8192 do not.
    bytes array(4 + 8192 + 8, guard);
    // x2 = 8190 spans 8191 pixels, mostly beyond the image, hence get_outside_allowed. The width
    // word is 8191 × 8 = 65528 = 0xFFF8, which fits in 16 bits; 8192 pixels would give 65536,
    // which does not fit.
    graphics_get(0, 0, 8190, 0, array.data(), static_cast<int64_t>(array.size()), 0,
                 get_outside_allowed);
    EXPECT_EQ(error_number(), 0);
    EXPECT_EQ(bytes(array.begin(), array.begin() + 4), (bytes{0xF8, 0xFF, 1, 0}));

    std::fill(array.begin(), array.end(), guard);
    graphics_get(0, 0, 8191, 0, array.data(), static_cast<int64_t>(array.size()), 0,
                 get_outside_allowed);
    EXPECT_EQ(error_number(), 5);
    // The rejected GET leaves the whole array as guard bytes, header included.
    EXPECT_EQ(array, bytes(array.size(), guard));
}

TEST_F(GraphicsGetPutTest, TextImagesAndPendingErrorsDoNothing) {
    screen(0);
    bytes array(16, guard);
    // Screen 0 has no pixels to read, so GET raises 5 and writes nothing.
    graphics_get(0, 0, 1, 1, array.data(), 16, 0, 0);
    EXPECT_EQ(error_number(), 5);
    // Errors are cleared so that the 5 checked next comes from the PUT itself.
    clear_errors();
    graphics_put(0, 0, array.data(), 16, put_pset, 0, 0);
    EXPECT_EQ(error_number(), 5);
    EXPECT_EQ(array, bytes(16, guard));

    init_images();
    off_screen(16, 4, 13);
    // With error 6 already pending, GET and PUT do nothing. The 6 is not replaced by a new error.
    pending_error = 6;
    graphics_get(0, 0, 1, 0, array.data(), 16, 0, 0);
    EXPECT_EQ(array, bytes(16, guard));
    put_block(0, 0, bytes{8, 0, 1, 0, 9}, put_pset);
    EXPECT_EQ(pixel_at(0, 0), 0u);
    EXPECT_EQ(error_number(), 6);
}

}  // namespace
