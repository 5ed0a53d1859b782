// PAINT: the filled region, its border and view limits, the colour rules,
// translucent fills applied once, tile patterns and the refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "graphics/graphics_test_support.h"
#include "runtime/api/graphics.h"
#include "runtime/api/program.h"
#include "runtime/api/strings.h"
#include "runtime/frame/error_codes.h"

using namespace basic_runtime;

namespace {

using namespace graphics_test;

class PaintTest : public GraphicsFixture {
  protected:
    // Sets a pixel of the destination and of the expected page alike.
    static void both(page& expected, int32_t x, int32_t y, uint8_t v) {
        image_table.destination_image
            ->pixels[static_cast<size_t>(y) * image_table.destination_image->width + x] = v;
        expected.set(x, y, v);
    }
    // The outline of the rectangle in both.
    static void outline(page& expected, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t v) {
        for (int32_t x = x1; x <= x2; ++x) both(expected, x, y1, v), both(expected, x, y2, v);
        for (int32_t y = y1; y <= y2; ++y) both(expected, x1, y, v), both(expected, x2, y, v);
    }
    static void paint(float x, float y, uint32_t colour, uint32_t border, int32_t passed) {
        graphics_paint(x, y, colour, border, 0, passed);
    }
    static constexpr int32_t colour_and_border = paint_colour_given | paint_border_given;
};

TEST_F(PaintTest, FillsTheInsideOfARectangleUpToItsBorder) {
    screen(13);
    page expected(320, 200);
    outline(expected, 10, 10, 30, 20, 4);
    paint(15, 15, 1, 4, colour_and_border);
    expected.fill(11, 11, 29, 19, 1);
    expect_page(expected);
    EXPECT_EQ(image_table.destination_image->draw_colour, 1);
    EXPECT_EQ(image_table.destination_image->gfx.gfx_x, 15.0f);
    EXPECT_EQ(image_table.destination_image->gfx.gfx_y, 15.0f);
}

// A diamond |dx| + |dy| = 12 touches itself only diagonally: a 4-connected fill
// must not leak through the corners, and fills exactly |dx| + |dy| < 12.
TEST_F(PaintTest, DoesNotLeakThroughDiagonalGaps) {
    screen(13);
    page expected(320, 200);
    const int32_t cx = 100, cy = 80, r = 12;
    for (int32_t y = cy - r; y <= cy + r; ++y)
        for (int32_t x = cx - r; x <= cx + r; ++x)
            if (std::abs(x - cx) + std::abs(y - cy) == r) both(expected, x, y, 4);
    paint(cx, cy, 1, 4, colour_and_border);
    for (int32_t y = cy - r; y <= cy + r; ++y)
        for (int32_t x = cx - r; x <= cx + r; ++x)
            if (std::abs(x - cx) + std::abs(y - cy) < r) expected.set(x, y, 1);
    expect_page(expected);
}

TEST_F(PaintTest, LeavesAnInnerHoleAlone) {
    screen(13);
    page expected(320, 200);
    outline(expected, 10, 10, 50, 50, 4);
    outline(expected, 20, 20, 40, 40, 4);
    both(expected, 30, 30, 9);  // something inside the hole
    paint(12, 12, 2, 4, colour_and_border);
    expected.fill(11, 11, 49, 49, 2);
    outline(expected, 20, 20, 40, 40, 4);
    expected.fill(21, 21, 39, 39, 0);
    expected.set(30, 30, 9);
    expect_page(expected);
}

// Pixels that already have the paint colour are painted again and explored:
// a wall of the paint colour does not stop the fill.
TEST_F(PaintTest, SpreadsThroughPixelsOfThePaintColour) {
    screen(13);
    page expected(320, 200);
    outline(expected, 10, 10, 40, 30, 4);
    for (int32_t y = 11; y <= 29; ++y) both(expected, 25, y, 1);
    paint(12, 12, 1, 4, colour_and_border);
    expected.fill(11, 11, 39, 29, 1);
    expect_page(expected);
}

// Without a border the paint colour is the border: a region bounded by it
// stops there; a region bounded by another colour fills everything reachable.
TEST_F(PaintTest, BorderDefaultsToThePaintColour) {
    screen(13);
    page expected(320, 200);
    outline(expected, 10, 10, 30, 20, 4);
    paint(15, 15, 4, 0, paint_colour_given);
    expected.fill(10, 10, 30, 20, 4);
    expect_page(expected);

    init_images();
    screen(13);
    page everything(320, 200);
    outline(everything, 10, 10, 30, 20, 2);
    paint(15, 15, 4, 0, paint_colour_given);
    everything.fill(0, 0, 319, 199, 4);
    expect_page(everything);
}

TEST_F(PaintTest, ColoursAreMaskedToTheScreenDepth) {
    screen(1);  // two bits per pixel
    page expected(320, 200);
    outline(expected, 10, 10, 30, 20, 2);
    paint(15, 15, 0x101, 0x202, colour_and_border);  // 1 and 2 after masking
    expected.fill(11, 11, 29, 19, 1);
    expect_page(expected);
    EXPECT_EQ(image_table.destination_image->draw_colour, 1);
}

TEST_F(PaintTest, StartOnTheBorderOrOutsideTheViewPaintsNothing) {
    screen(13);
    page expected(320, 200);
    outline(expected, 10, 10, 30, 20, 4);
    paint(10, 15, 1, 4, colour_and_border);
    expect_page(expected);

    graphics_view(50, 50, 100, 100, 0, 0, view_coordinates_given);
    paint(60, 60, 1, 4, colour_and_border);  // absolute (110, 110)
    expect_page(expected);
    EXPECT_EQ(pending_error, 0);
    EXPECT_EQ(image_table.destination_image->gfx.gfx_x, 60.0f);
}

// A fill with no border around it stops at the view; in view coordinates
// (10, 10) is the absolute pixel (60, 60).
TEST_F(PaintTest, StopsAtTheView) {
    screen(13);
    graphics_view(50, 40, 100, 90, 0, 0, view_coordinates_given);
    page expected(320, 200);
    paint(10, 10, 3, 4, colour_and_border);
    expected.fill(50, 40, 100, 90, 3);
    expect_page(expected);
}

TEST_F(PaintTest, StepIsRelativeToTheCursor) {
    screen(13);
    page expected(320, 200);
    outline(expected, 10, 10, 30, 20, 4);
    graphics_pset(5, 5, 0, point_colour_given);
    paint(10, 10, 1, 4, colour_and_border | paint_step);  // (15, 15)
    expected.fill(11, 11, 29, 19, 1);
    expect_page(expected);
    EXPECT_EQ(image_table.destination_image->gfx.gfx_x, 15.0f);
}

// A fill of a whole 640 × 480 page (far more than one wave's worth of pixels),
// then a second fill of the same page: the work map is clean between fills.
TEST_F(PaintTest, WholePageFillsTwice) {
    screen(12);
    paint(0, 0, 5, 15, colour_and_border);
    page expected(640, 480);
    expected.fill(0, 0, 639, 479, 5);
    expect_page(expected);
    paint(639, 479, 6, 15, colour_and_border);
    expected.fill(0, 0, 639, 479, 6);
    expect_page(expected);
}

// A maze of single-pixel corridors: every corridor pixel is reached through
// many turns.
TEST_F(PaintTest, FollowsAWindingCorridor) {
    screen(13);
    page expected(320, 200);
    // Walls on every even row from x 0 to 60, with a gap alternately at the
    // right and the left end: a serpentine corridor on the odd rows.
    outline(expected, 0, 0, 62, 40, 7);
    for (int32_t y = 2; y < 40; y += 2) {
        const int32_t gap = (y / 2) % 2 ? 61 : 1;
        for (int32_t x = 1; x <= 61; ++x)
            if (x != gap) both(expected, x, y, 7);
    }
    paint(1, 1, 9, 7, colour_and_border);
    for (int32_t y = 1; y < 40; ++y)
        for (int32_t x = 1; x <= 61; ++x)
            if (expected.at(x, y) == 0) expected.set(x, y, 9);
    expect_page(expected);
}

// 0x80FF0000 over 0xFF0000FF with alpha 128: each of red, green and blue is
// the sum of the halves, (0xFE0000 + 0x0000FE) >> 1 = 0x7F007F. Painting twice
// would give (0x7E007E + 0xFE0000) >> 1 = 0xBE003F.
TEST_F(PaintTest, TranslucentFillTintsEachPixelOnce) {
    off_screen(40, 30, 32);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) pixel32_at(x, y) = 0xFF0000FF;
    for (int32_t x = 5; x <= 25; ++x) pixel32_at(x, 5) = pixel32_at(x, 15) = 0xFFFFFFFF;
    for (int32_t y = 5; y <= 15; ++y) pixel32_at(5, y) = pixel32_at(25, y) = 0xFFFFFFFF;
    paint(10, 10, 0x80FF0000, 0xFFFFFFFF, colour_and_border);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            const bool border = ((x == 5 || x == 25) && y >= 5 && y <= 15) ||
                                ((y == 5 || y == 15) && x >= 5 && x <= 25);
            const bool inside = x > 5 && x < 25 && y > 5 && y < 15;
            const uint32_t want = border ? 0xFFFFFFFF : inside ? 0x7F007F : 0xFF0000FF;
            ASSERT_EQ(inside ? pixel32_at(x, y) & 0xFFFFFF : pixel32_at(x, y), want)
                << "(" << x << "," << y << ")";
        }
}

// With blending off the colour is stored as it is, alpha included; the border
// is compared as a full 32-bit value. An image larger than 640 × 480 grows the
// work map.
TEST_F(PaintTest, DirectFillOnALargeImageStoresTheColour) {
    off_screen(1000, 700, 32);
    image_table.destination_image->no_blend = 1;
    for (int32_t x = 0; x < 1000; ++x)
        pixel32_at(x, 350) = 0x00FFFFFF;  // not the border: alpha differs
    for (int32_t x = 0; x < 1000; ++x) pixel32_at(x, 600) = 0xFFFFFFFF;
    paint(500, 10, 0x12345678, 0xFFFFFFFF, colour_and_border);
    for (int32_t y = 0; y < 700; ++y) {
        const uint32_t want = y < 600 ? 0x12345678 : y == 600 ? 0xFFFFFFFF : 0;
        for (int32_t x = 0; x < 1000; x += 37) ASSERT_EQ(pixel32_at(x, y), want) << x << "," << y;
    }
}

// The fill as a breadth-first wavefront, pixel by pixel: each wave entry
// carries the directions still worth exploring (1 left, 2 right, 4 up,
// 8 down), every examined neighbour is marked visited, border pixels are
// never painted.
void reference_paint(page& p, int32_t x, int32_t y, uint8_t paint, uint8_t border, int32_t x1,
                     int32_t y1, int32_t x2, int32_t y2) {
    if (p.at(x, y) == border) return;
    struct entry {
        int32_t x, y;
        int32_t directions;
    };
    std::vector<uint8_t> visited(static_cast<size_t>(p.width) * p.height, 0);
    const auto seen = [&](int32_t px, int32_t py) -> uint8_t& {
        return visited[static_cast<size_t>(py) * p.width + px];
    };
    p.set(x, y, paint);
    seen(x, y) = 1;
    std::vector<entry> wave{{x, y, 15}};
    while (!wave.empty()) {
        std::vector<entry> next;
        for (const entry& e : wave) {
            const struct {
                int32_t bit, dx, dy, carried;
            } moves[] = {{1, -1, 0, 13}, {2, 1, 0, 14}, {4, 0, -1, 7}, {8, 0, 1, 11}};
            for (const auto& m : moves) {
                if (!(e.directions & m.bit)) continue;
                const int32_t nx = e.x + m.dx, ny = e.y + m.dy;
                if (nx < x1 || nx > x2 || ny < y1 || ny > y2 || seen(nx, ny)) continue;
                seen(nx, ny) = 1;
                if (p.at(nx, ny) == border) continue;
                p.set(nx, ny, paint);
                next.push_back({nx, ny, m.carried});
            }
        }
        wave = std::move(next);
    }
}

// Random pages of four colours, random views and start points: the fill
// paints exactly the pixels the wavefront paints.
TEST_F(PaintTest, MatchesThePixelWavefrontOnRandomPages) {
    std::mt19937 random(20261215);
    const auto below = [&](int32_t n) {
        return static_cast<int32_t>(random() % static_cast<uint32_t>(n));
    };
    for (int32_t round = 0; round < 150; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        init_images();
        screen(13);
        const int32_t border_percent = 20 + below(40);
        page expected(320, 200);
        for (int32_t y = 0; y < 200; ++y)
            for (int32_t x = 0; x < 320; ++x)
                both(expected, x, y,
                     below(100) < border_percent ? uint8_t{1} : static_cast<uint8_t>(below(4)));
        int32_t x1 = below(320), x2 = below(320), y1 = below(200), y2 = below(200);
        if (x1 > x2) std::swap(x1, x2);
        if (y1 > y2) std::swap(y1, y2);
        graphics_view(x1, y1, x2, y2, 0, 0, view_coordinates_given | view_screen_form);
        const int32_t x = x1 + below(x2 - x1 + 1), y = y1 + below(y2 - y1 + 1);
        const auto paint_colour = static_cast<uint8_t>(below(4));
        paint(static_cast<float>(x), static_cast<float>(y), paint_colour, 1, colour_and_border);
        reference_paint(expected, x, y, paint_colour, 1, x1, y1, x2, y2);
        expect_page(expected);
        if (HasFailure()) return;
    }
}

TEST_F(PaintTest, RefusesTextScreensAndTheBackgroundForm) {
    screen(13);
    paint(5, 5, 1, 4, colour_and_border | paint_background_given);
    EXPECT_EQ(pending_error, static_cast<int32_t>(error_code::illegal_function_call));
    clear_errors();
    EXPECT_TRUE(lit_pixels().empty());

    screen(0);
    paint(5, 5, 1, 4, colour_and_border);
    EXPECT_EQ(pending_error, static_cast<int32_t>(error_code::illegal_function_call));
}

// Tile patterns, worked out per layout: the tile row is y mod rows and the
// pixel within a row x mod the row's width, both from the page's origin.
struct tile_case {
    int32_t mode;
    std::string tile;
    // Expected colour at (x, y).
    uint8_t (*colour)(int32_t x, int32_t y);
};

const tile_case tile_cases[] = {
    // One bit per pixel: 0xA5 = 1010 0101 across 8 pixels.
    {2, "\xA5", [](int32_t x, int32_t) -> uint8_t { return (0xA5 >> (7 - x % 8)) & 1; }},
    // Two bits per pixel: 0x1B = 00 01 10 11, four pixels.
    {1, "\x1B", [](int32_t x, int32_t) -> uint8_t { return static_cast<uint8_t>(x % 4); }},
    // Four planes, one byte each per row: row 0 has plane 0 = 0xF0, plane 2 =
    // 0x0F (colours 1 left, 4 right); row 1 has plane 3 = 0xFF (colour 8).
    {12, std::string("\xF0\x00\x0F\x00\x00\x00\x00\xFF", 8),
     [](int32_t x, int32_t y) -> uint8_t { return y % 2       ? 8
                                                  : x % 8 < 4 ? 1
                                                              : 4; }},
    // One byte per pixel: rows of one pixel, horizontal stripes 5, 6, 7.
    {13, "\x05\x06\x07",
     [](int32_t, int32_t y) -> uint8_t { return static_cast<uint8_t>(5 + y % 3); }},
};

TEST_F(PaintTest, TiledFillsLayThePatternOverThePage) {
    for (const tile_case& c : tile_cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        screen(c.mode);
        const int32_t w = image_table.destination_image->width,
                      h = image_table.destination_image->height;
        const uint8_t border = static_cast<uint8_t>(image_table.destination_image->colour_mask);
        page expected(w, h);
        outline(expected, 9, 7, 37, 29, border);
        rt_string* tile = string_from_bytes(c.tile.data(), static_cast<int32_t>(c.tile.size()));
        graphics_paint_tile(20, 20, tile, border, 0, paint_border_given);
        for (int32_t y = 8; y <= 28; ++y)
            for (int32_t x = 10; x <= 36; ++x) expected.set(x, y, c.colour(x, y));
        expect_page(expected);
        EXPECT_EQ(pending_error, 0);
    }
}

TEST_F(PaintTest, TilesMustFitAnIndexedPage) {
    const struct {
        int32_t mode;
        size_t length;
    } refused[] = {{13, 0}, {13, 65}, {32, 1}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.mode);
        if (r.mode == 32)
            off_screen(20, 20, 32);
        else
            screen(r.mode);
        const std::string bytes(r.length, '\x01');
        graphics_paint_tile(5, 5, string_from_bytes(bytes.data(), static_cast<int32_t>(r.length)),
                            4, 0, paint_border_given);
        EXPECT_EQ(pending_error, static_cast<int32_t>(error_code::illegal_function_call));
        clear_errors();
    }
}

}  // namespace
