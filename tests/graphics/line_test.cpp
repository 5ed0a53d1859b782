// LINE: the stepper, styles, clipping, outline and filled boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "graphics/graphics_test_support.h"
#include "runtime/api/graphics.h"
#include "runtime/api/program.h"
#include "runtime/frame/error_codes.h"
#include "runtime/graphics/graphics.h"

using namespace basic_runtime;

namespace {

using namespace graphics_test;

class LineTest : public GraphicsFixture {};
class LineClipTest : public GraphicsFixture {};
class LineBoxTest : public GraphicsFixture {};

constexpr int32_t first_point = 1, second_step = 2, first_step = 4, colour_given = 8,
                  style_given = 16;

std::set<pixel> as_set(const std::vector<pixel>& pixels) { return {pixels.begin(), pixels.end()}; }

bool style_bit(uint32_t style, int32_t k) { return (style >> (15 - (k % 16))) & 1; }

void expect_visible_between(const clipped_line& r, const clipped_line& expected) {
    EXPECT_TRUE(r.visible);
    EXPECT_EQ(r.x1, expected.x1);
    EXPECT_EQ(r.y1, expected.y1);
    EXPECT_EQ(r.x2, expected.x2);
    EXPECT_EQ(r.y2, expected.y2);
}

TEST_F(LineTest, StepsTheMajorAxisWithASinglePrecisionAccumulator) {
    const struct {
        float x1, y1, x2, y2;
        std::vector<pixel> pixels;
    } cases[] = {
        // x-major: y 0, 0, 1, 1, 1, 2, 2, 2, 2, 3, 3
        {0,
         0,
         10,
         3,
         {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 3}, {10, 3}}},
        // halves go away from zero: 0.5 → 1, 1.5 → 2
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        // 3.5 → 4 and 2.5 → 3 (not to the even 2)
        {0, 4, 4, 2, {{0, 4}, {1, 4}, {2, 3}, {3, 3}, {4, 2}}},
        // y-major
        {0, 0, 2, 4, {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},
        // dx = dy is drawn y-major: the diagonal
        {5, 5, 8, 8, {{5, 5}, {6, 6}, {7, 7}, {8, 8}}},
        {7, 7, 7, 7, {{7, 7}}},
        {3, 9, 0, 9, {{3, 9}, {2, 9}, {1, 9}, {0, 9}}},
        {2, 3, 2, 0, {{2, 3}, {2, 2}, {2, 1}, {2, 0}}},
    };
    for (const auto& c : cases) {
        init_images();
        screen(12);
        graphics_line(c.x1, c.y1, c.x2, c.y2, 9, 0, 0, first_point | colour_given);
        EXPECT_EQ(lit_pixels(), as_set(c.pixels))
            << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    }
}

TEST_F(LineTest, AgreesWithTheReferenceWalkInAllDirections) {
    screen(12);
    const int32_t cx = 320, cy = 240;
    const int32_t ends[][2] = {{97, 13},  {-97, 13},  {97, -13},  {-97, -13}, {13, 97},  {-13, 97},
                               {13, -97}, {-13, -97}, {200, 199}, {-150, 3},  {7, -230}, {0, 0}};
    for (const auto& e : ends) {
        init_images();
        screen(12);
        graphics_line(cx, cy, static_cast<float>(cx + e[0]), static_cast<float>(cy + e[1]), 9, 0, 0,
                      first_point | colour_given);
        EXPECT_EQ(lit_pixels(), as_set(reference_line(cx, cy, cx + e[0], cy + e[1])))
            << e[0] << "," << e[1];
    }
}

TEST_F(LineTest, SinglePointLineHonoursStyleBit15) {
    const struct {
        int32_t style, passed;
        bool drawn;
    } cases[] = {{0, 0, true}, {0x8000, style_given, true}, {0x7FFF, style_given, false}};
    for (const auto& c : cases) {
        init_images();
        image_record& image = screen(12);
        graphics_line(200, 100, 200, 100, 0, 0, c.style, first_point | c.passed);
        const std::set<pixel> expected = c.drawn ? std::set<pixel>{{200, 100}} : std::set<pixel>{};
        EXPECT_EQ(lit_pixels(), expected) << c.style;
        EXPECT_EQ(image.draw_colour, 15);
    }
}

TEST_F(LineTest, AnimationLineStartsAtThePivotInsideTheView) {
    screen(12);
    graphics_view(100, 100, 500, 450, 0, 0, 1);
    graphics_line(200, 100, 0, 0, 1, 0, 0, first_point | colour_given);
    const std::set<pixel> lit = lit_pixels();
    EXPECT_EQ(lit, as_set(reference_line(300, 200, 100, 100)));
    EXPECT_TRUE(lit.count({300, 200}));
    EXPECT_TRUE(lit.count({100, 100}));
}

TEST_F(LineTest, PointsComeFromTheCursorAndBecomeTheCursor) {
    image_record& image = screen(12);
    // No first point: from the cursor (the page centre).
    graphics_line(0, 0, 324, 240, 9, 0, 0, colour_given);
    EXPECT_EQ(image.gfx.gfx_x, 324.0f);
    // Both relative: first = cursor + (0, 5), second = first + (0, 3).
    graphics_line(0, 5, 0, 3, 9, 0, 0, first_point | first_step | second_step | colour_given);
    EXPECT_EQ(image.gfx.gfx_x, 324.0f);
    EXPECT_EQ(image.gfx.gfx_y, 248.0f);
    std::set<pixel> expected;
    for (int32_t x = 320; x <= 324; ++x) expected.insert({x, 240});
    for (int32_t y = 245; y <= 248; ++y) expected.insert({324, y});
    EXPECT_EQ(lit_pixels(), expected);
    EXPECT_EQ(image.draw_colour, 9);
}

TEST_F(LineTest, StyleDrawsBit15FirstAndRepeatsEvery16Pixels) {
    const uint32_t styles[] = {0xF0F0, 0x8000, 0xAAAA, 0x1234, 0xFFFF, 0x0000, 0x1F0F0};
    for (uint32_t style : styles) {
        init_images();
        screen(12);
        graphics_line(0, 0, 40, 0, 9, 0, static_cast<int32_t>(style),
                      first_point | colour_given | style_given);
        std::set<pixel> expected;
        for (int32_t x = 0; x <= 40; ++x)
            if (style_bit(style, x)) expected.insert({x, 0});
        EXPECT_EQ(lit_pixels(), expected) << std::hex << style;
    }
}

TEST_F(LineTest, LongLinesNeverLeaveTheirOwnSpan) {
    // Over 4555 steps at rows near 3000 the single-precision accumulator
    // drifts more than half a pixel past the far end; the pixels must still
    // stay between the two ends (here: inside the image).
    image_record& image = off_screen(4556, 3000, 256);
    graphics_line(0, 2349, 4555, 2999, 7, 0, 0, first_point | colour_given);
    std::vector<int32_t> row_of(image.width, -1);
    int32_t count = 0;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            if (byte_at(x, y) == 7) {
                ++count;
                row_of[x] = y;
            }
    EXPECT_EQ(count, 4556);  // one pixel per column
    EXPECT_EQ(row_of.front(), 2349);
    EXPECT_EQ(row_of.back(), 2999);
    EXPECT_TRUE(std::is_sorted(row_of.begin(), row_of.end()));
}

TEST_F(LineTest, TextScreenIsRefused) {
    graphics_line(0, 0, 5, 5, 1, 0, 0, first_point);
    EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call));
}

TEST_F(LineClipTest, ClipperFindsTheCrossingPoints) {
    const struct {
        int32_t x1, y1, x2, y2;
        int32_t left, top, right, bottom;
        clipped_line result;
        int64_t skip;
    } cases[] = {
        {1, 1, 5, 5, 0, 0, 10, 10, {true, 1, 1, 5, 5}, 0},
        // both ends outside on different sides: the two crossing points
        {0, 5, 30, 20, 10, 10, 20, 20, {true, 10, 10, 20, 15}, 10},
        // left edge misses (y 7.5), top edge at x 11.67 → 12; bottom at 18.5 → 18 (ties to even)
        {5, 0, 25, 30, 10, 10, 20, 20, {true, 12, 10, 18, 20}, 10},
        {30, 15, 0, 15, 10, 10, 20, 20, {true, 20, 15, 10, 15}, 10},
        {15, 0, 15, 30, 10, 10, 20, 20, {true, 15, 10, 15, 20}, 10},
        {15, 15, 15, 40, 10, 10, 20, 20, {true, 15, 15, 15, 20}, 0},
        {0, 0, 3, 10, 1, 1, 10, 10, {true, 1, 3, 3, 10}, 3},
        {15, 15, 15, 15, 10, 10, 20, 20, {true, 15, 15, 15, 15}, 0},
    };
    for (const auto& c : cases) {
        const clipped_line r = clip_line(c.x1, c.y1, c.x2, c.y2, c.left, c.top, c.right, c.bottom);
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
        expect_visible_between(r, c.result);
        EXPECT_EQ(r.start_skipped, c.skip);
    }
}

TEST_F(LineClipTest, LinesThatMissTheRectangleAreInvisible) {
    const struct {
        int32_t x1, y1, x2, y2;
    } cases[] = {
        {0, 5, 30, 5},    // entirely above
        {0, 0, 5, 30},    // both left of the rectangle
        {25, 0, 30, 30},  // both right
        {0, 25, 30, 28},  // both below
        {0, 12, 12, 0},   // passes the corner outside
        {5, 5, 5, 5},     // a single point outside
        {30, 12, 18, 0},  // passes the top-right corner outside
    };
    for (const auto& c : cases)
        EXPECT_FALSE(clip_line(c.x1, c.y1, c.x2, c.y2, 10, 10, 20, 20).visible)
            << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
}

TEST_F(LineClipTest, InfiniteEndsCountAsTheLargestValuesAndNaNAsTheLowest) {
    const double inf = INFINITY, nan = std::nan("");
    const struct {
        double x1, y1, x2, y2;
        clipped_line result;
    } cases[] = {
        {5, 5, inf, 5, {true, 5, 5, 10, 5}},    {5, 5, -inf, -inf, {true, 5, 5, 0, 0}},
        {inf, 5, -inf, 5, {true, 10, 5, 0, 5}}, {5, 5, nan, 5, {true, 5, 5, 0, 5}},
        {5, 5, 5, nan, {true, 5, 5, 5, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
        expect_visible_between(clip_line(c.x1, c.y1, c.x2, c.y2, 0, 0, 10, 10), c.result);
    }
}

TEST_F(LineClipTest, BothEndsOutsideDrawsBetweenTheCrossings) {
    const struct {
        float x1, y1, x2, y2;
        std::vector<pixel> pixels;
    } cases[] = {
        {0,
         5,
         30,
         20,
         {{10, 10},
          {11, 11},
          {12, 11},
          {13, 12},
          {14, 12},
          {15, 13},
          {16, 13},
          {17, 14},
          {18, 14},
          {19, 15},
          {20, 15}}},
        {5,
         0,
         25,
         30,
         {{12, 10},
          {13, 11},
          {13, 12},
          {14, 13},
          {14, 14},
          {15, 15},
          {16, 16},
          {16, 17},
          {17, 18},
          {17, 19},
          {18, 20}}},
        {0, 5, 30, 5, {}},
    };
    for (const auto& c : cases) {
        init_images();
        screen(12);
        graphics_view(10, 10, 20, 20, 0, 0, 1 | 2);  // SCREEN form: absolute coordinates
        graphics_line(c.x1, c.y1, c.x2, c.y2, 9, 0, 0, first_point | colour_given);
        EXPECT_EQ(lit_pixels(), as_set(c.pixels))
            << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    }
}

TEST_F(LineClipTest, ClippedStartContinuesTheStylePattern) {
    // Expected: the positions of the whole line, counted from its real start,
    // kept where they lie in the view and their style bit is set.
    const struct {
        int32_t view[4];
        int32_t x1, y1, x2, y2;
        uint32_t style;
    } cases[] = {
        {{3, 0, 639, 479}, 0, 0, 19, 0, 0xF0F0},  // 3 steps clipped: first pixel uses bit 12
        {{3, 0, 639, 479}, 0, 0, 40, 0, 0x1234},
        {{0, 0, 15, 479}, 19, 0, 0, 0, 0xF0F0},    // clipped at the right, drawn leftwards
        {{0, 5, 639, 479}, 2, 0, 2, 30, 0x8421},   // clipped at the top
        {{3, 3, 639, 479}, 0, 0, 20, 20, 0xF0F0},  // diagonal, 3 steps clipped
        {{0, 0, 10, 479}, 0, 0, 19, 0, 0xC3C3},    // only the far end clipped
        {{20, 0, 639, 479}, 0, 0, 60, 0, 0xF00F},  // 20 steps: pattern phase 4
    };
    for (const auto& c : cases) {
        init_images();
        screen(12);
        graphics_view(c.view[0], c.view[1], c.view[2], c.view[3], 0, 0, 1 | 2);
        graphics_line(static_cast<float>(c.x1), static_cast<float>(c.y1), static_cast<float>(c.x2),
                      static_cast<float>(c.y2), 9, 0, static_cast<int32_t>(c.style),
                      first_point | colour_given | style_given);
        const std::vector<pixel> whole = reference_line(c.x1, c.y1, c.x2, c.y2);
        std::set<pixel> expected;
        for (size_t k = 0; k < whole.size(); ++k) {
            const auto [x, y] = whole[k];
            if (x >= c.view[0] && x <= c.view[2] && y >= c.view[1] && y <= c.view[3] &&
                style_bit(c.style, static_cast<int32_t>(k)))
                expected.insert(whole[k]);
        }
        EXPECT_EQ(lit_pixels(), expected) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    }
    // The first case by hand: x = 3 on (bit 12), 4-7 off, 8-11 on, 12-15 off, 16-19 on.
    init_images();
    screen(12);
    graphics_view(3, 0, 639, 479, 0, 0, 1 | 2);
    graphics_line(0, 0, 19, 0, 9, 0, 0xF0F0, first_point | colour_given | style_given);
    EXPECT_EQ(lit_pixels(),
              (std::set<pixel>{
                  {3, 0}, {8, 0}, {9, 0}, {10, 0}, {11, 0}, {16, 0}, {17, 0}, {18, 0}, {19, 0}}));
}

// ---- Ends far beyond the 32-bit range ------------------------------------------

// The clipper's rules worked with exact integers, as they would run if pixel
// positions had no limit: each crossing with an edge is a fraction held as a
// whole part and a remainder, narrowed to single precision and rounded (ties
// to even) only at the end. Ends up to 2^40 pixels away.
struct exact_rect {
    int64_t left, top, right, bottom;
    bool contains(int64_t x, int64_t y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
};

// The other coordinate where the line from (u, v) towards (ou, ov) meets the
// line u = edge (edge between u and ou).
long double exact_crossing(int64_t u, int64_t v, int64_t ou, int64_t ov, int64_t edge) {
    const __int128 numerator = static_cast<__int128>(std::llabs(u - edge)) * (ov - v);
    const __int128 denominator = std::llabs(ou - u);
    __int128 whole = numerator / denominator, rest = numerator % denominator;
    if (rest < 0) whole -= 1, rest += denominator;
    return static_cast<long double>(v + static_cast<int64_t>(whole)) +
           static_cast<long double>(static_cast<int64_t>(rest)) /
               static_cast<long double>(static_cast<int64_t>(denominator));
}

int64_t narrowed_and_rounded(long double v) {
    return static_cast<int64_t>(std::nearbyint(static_cast<float>(v)));
}

bool exact_move(int64_t& x, int64_t& y, int64_t ox, int64_t oy, const exact_rect& r) {
    if (x > r.right && ox < x) {
        const long double c = exact_crossing(x, y, ox, oy, r.right);
        if (r.top <= c && c <= r.bottom) return x = r.right, y = narrowed_and_rounded(c), true;
    }
    if (x < r.left && ox > x) {
        const long double c = exact_crossing(x, y, ox, oy, r.left);
        if (r.top <= c && c <= r.bottom) return x = r.left, y = narrowed_and_rounded(c), true;
    }
    if (y < r.top && oy > y) {
        const long double c = exact_crossing(y, x, oy, ox, r.top);
        if (r.left <= c && c <= r.right) return x = narrowed_and_rounded(c), y = r.top, true;
    }
    if (y > r.bottom && oy < y) {
        const long double c = exact_crossing(y, x, oy, ox, r.bottom);
        if (r.left <= c && c <= r.right) return x = narrowed_and_rounded(c), y = r.bottom, true;
    }
    return false;
}

// The pixels a line between two whole ends leaves in the rectangle, with the
// style counted from the line's real start.
std::set<pixel> exact_clipped_line(int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                                   const exact_rect& r, uint32_t style) {
    int64_t skipped = 0;
    if (!r.contains(x1, y1)) {
        if ((x1 < r.left && x2 < r.left) || (x1 > r.right && x2 > r.right) ||
            (y1 < r.top && y2 < r.top) || (y1 > r.bottom && y2 > r.bottom))
            return {};
        const int64_t old_x = x1, old_y = y1;
        if (!exact_move(x1, y1, x2, y2, r)) return {};
        skipped = std::max(std::llabs(old_x - x1), std::llabs(old_y - y1));
    }
    if (!r.contains(x2, y2) && !exact_move(x2, y2, x1, y1, r)) return {};
    const std::vector<pixel> walk =
        reference_line(static_cast<int32_t>(x1), static_cast<int32_t>(y1), static_cast<int32_t>(x2),
                       static_cast<int32_t>(y2));
    std::set<pixel> out;
    for (size_t k = 0; k < walk.size(); ++k)
        if (style_bit(style, static_cast<int32_t>((skipped + static_cast<int64_t>(k)) % 16)))
            out.insert(walk[k]);
    return out;
}

TEST_F(LineTest, FarEndsKeepTheDirectionOfTheExactLine) {
    // Ends are exact in single precision (multiples of 256 below 2^32). The
    // coordinate systems: plain pixels; view (100, 100)-(500, 450), whose
    // points lie 100 pixels further; window (0, 0)-(319.5, 239.5) in SCREEN
    // form on the whole page, two pixels per unit.
    enum class system { pixels, view, window };
    constexpr float g = 1e9f;
    const struct {
        system in;
        float x1, y1, x2, y2;
        uint32_t style;
    } cases[] = {
        // From inside to far ends in sixteen directions.
        {system::pixels, 256, 256, 256 + 3 * g, 256 + g, 0xFFFF},
        {system::pixels, 256, 256, 256 + 3 * g, 256 - g, 0xFFFF},
        {system::pixels, 256, 256, 256 - 3 * g, 256 + g, 0xFFFF},
        {system::pixels, 256, 256, 256 - 3 * g, 256 - g, 0xFFFF},
        {system::pixels, 256, 256, 256 + g, 256 + 3 * g, 0xFFFF},
        {system::pixels, 256, 256, 256 + g, 256 - 3 * g, 0xFFFF},
        {system::pixels, 256, 256, 256 - g, 256 + 3 * g, 0xFFFF},
        {system::pixels, 256, 256, 256 - g, 256 - 3 * g, 0xFFFF},
        {system::pixels, 256, 256, 256 + 3 * g, 256, 0xFFFF},
        {system::pixels, 256, 256, 256 - 3 * g, 256, 0xFFFF},
        {system::pixels, 256, 256, 256, 256 + 3 * g, 0xFFFF},
        {system::pixels, 256, 256, 256, 256 - 3 * g, 0xFFFF},
        {system::pixels, 256, 256, 256 + 3 * g, 256 + 3 * g, 0xFFFF},
        {system::pixels, 256, 256, 256 - 3 * g, 256 + 3 * g, 0xFFFF},
        {system::pixels, 256, 256, 256 + 4 * g, 256 + 2 * g, 0xFFFF},
        {system::pixels, 256, 256, 256 - 2 * g, 256 - 4 * g, 0xFFFF},
        {system::pixels, 0, 0, 3 * g, g, 0xFFFF},
        // From a far start; the style goes on as if drawn from there.
        {system::pixels, 256 - 3 * g, 256 - g, 256, 256, 0xFFFF},
        {system::pixels, 256 + g, 256 - 3 * g, 256, 256, 0xF0F0},
        {system::pixels, 256 - 3 * g, 256 + g, 256, 256, 0x1234},
        // Both ends far: the part that crosses the page, or nothing.
        {system::pixels, 256 - 3 * g, 256 - g, 256 + 3 * g, 256 + g, 0xFFFF},
        {system::pixels, 256 - 3 * g, 256 + g, 256 + 3 * g, 256 - g, 0xC3C3},
        {system::pixels, 256 + g, 256 - 4 * g, 256 - g, 256 + 4 * g, 0xFFFF},
        {system::pixels, 256, 256 - 3 * g, 256, 256 + 3 * g, 0xFFFF},
        {system::pixels, 256 - 3 * g, 256, 256, 256 - 3 * g, 0xFFFF},
        // Through a view and a window.
        {system::view, 256, 256, 256 + 3 * g, 256 + g, 0xFFFF},
        {system::view, 256, 256, 256 - g, 256 - 3 * g, 0xFFFF},
        {system::view, 256 - 3 * g, 256 + g, 256 + 3 * g, 256 - g, 0xF0F0},
        {system::window, 128, 128, 128 + 1.5f * g, 128 + 0.5f * g, 0xFFFF},
        {system::window, 128 - 0.5f * g, 128 + 1.5f * g, 128, 128, 0x1234},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
        init_images();
        screen(12);
        exact_rect view{0, 0, 639, 479};
        int64_t scale = 1, offset = 0;
        if (c.in == system::view) {
            graphics_view(100, 100, 500, 450, 0, 0, 1);
            view = {100, 100, 500, 450};
            offset = 100;
        } else if (c.in == system::window) {
            graphics_window(0, 0, 319.5f, 239.5f, 3);
            scale = 2;
        }
        auto pixel_of = [&](float v) { return static_cast<int64_t>(v) * scale + offset; };
        for (float v : {c.x1, c.y1, c.x2, c.y2}) ASSERT_EQ(v, std::trunc(v));
        graphics_line(c.x1, c.y1, c.x2, c.y2, 9, 0, static_cast<int32_t>(c.style),
                      first_point | colour_given | style_given);
        EXPECT_EQ(lit_pixels(), exact_clipped_line(pixel_of(c.x1), pixel_of(c.y1), pixel_of(c.x2),
                                                   pixel_of(c.y2), view, c.style));
    }
}

TEST_F(LineTest, EndsBeyondEveryIntegerKeepTheirDirection) {
    // Ends of 2^100 and more: worked by hand, the line y = x / 3 through
    // (0, 0) leaves the page at (639, 213); the one from (639, 479) towards
    // (-3 * 2^100, -2^100) runs a hair steeper than 1/3 and leaves it at x = 0,
    // y = 479 - 213 = 266.
    const float far = std::ldexp(1.0f, 100);
    const struct {
        float x1, y1, x2, y2;
        int32_t exit_x1, exit_y1, exit_x2, exit_y2;
    } cases[] = {
        {0, 0, 3 * far, far, 0, 0, 639, 213},
        {3 * far, far, 0, 0, 639, 213, 0, 0},
        {639, 479, -3 * far, -far, 639, 479, 0, 266},
        {-3 * far, -far, 3 * far, far, 0, 0, 639, 213},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
        init_images();
        screen(12);
        graphics_line(c.x1, c.y1, c.x2, c.y2, 9, 0, 0, first_point | colour_given);
        EXPECT_EQ(lit_pixels(), as_set(reference_line(c.exit_x1, c.exit_y1, c.exit_x2, c.exit_y2)));
    }
}

TEST_F(LineBoxTest, OutlineRestartsTheStyleAtEveryCorner) {
    screen(12);
    // 0xC000: the first two pixels of each side.
    graphics_line(0, 0, 5, 3, 9, 1, 0xC000, first_point | colour_given | style_given);
    EXPECT_EQ(lit_pixels(),
              (std::set<pixel>{{0, 0}, {1, 0}, {5, 0}, {5, 1}, {5, 3}, {4, 3}, {0, 3}, {0, 2}}));
}

TEST_F(LineBoxTest, OutlineWithoutStyleIsThePerimeter) {
    screen(12);
    graphics_line(6, 5, 2, 2, 3, 1, 0, first_point | colour_given);
    std::set<pixel> expected;
    for (int32_t x = 2; x <= 6; ++x) expected.insert({x, 2}), expected.insert({x, 5});
    for (int32_t y = 2; y <= 5; ++y) expected.insert({2, y}), expected.insert({6, y});
    EXPECT_EQ(lit_pixels(), expected);
    EXPECT_EQ(byte_at(2, 2), 3);
}

TEST_F(LineBoxTest, FilledBoxCoversTheRectangleClippedToTheView) {
    const struct {
        int32_t view_passed;
        float x1, y1, x2, y2;
        int32_t left, top, right, bottom;  // expected, inclusive; left > right for none
    } cases[] = {
        {0, 2, 3, 5, 1, 2, 1, 5, 3},
        {1, -5, -5, 5, 5, 10, 10, 15, 15},  // view (10, 10)-(20, 20), relative corners
        {1, 4, 8, 30, 2, 14, 12, 20, 18},
        {1, 11, 0, 30, 5, 1, 0, 0, 0},      // right of the view: nothing
        {1, -20, -20, -1, 30, 1, 0, 0, 0},  // left of the view: nothing
    };
    for (const auto& c : cases) {
        init_images();
        screen(12);
        if (c.view_passed) graphics_view(10, 10, 20, 20, 0, 0, 1);
        graphics_line(c.x1, c.y1, c.x2, c.y2, 4, 2, 0x5555,
                      first_point | colour_given | style_given);
        page expected(640, 480);
        if (c.left <= c.right) expected.fill(c.left, c.top, c.right, c.bottom, 4);
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
        expect_page(expected);
    }
}

// Alpha-0x80 store rule: each colour channel the sum of the halves (low bit
// dropped), the alpha 1 − (1 − a)(1 − b) rounded.
uint32_t average_with(uint32_t colour, uint32_t pixel) {
    const uint32_t rgb = (((pixel & 0xFEFEFE) + (colour & 0xFEFEFE)) >> 1) & 0xFFFFFF;
    const double a = (colour >> 24) / 255.0, b = (pixel >> 24) / 255.0;
    const uint32_t alpha = static_cast<uint32_t>(std::nearbyint((1 - (1 - a) * (1 - b)) * 255));
    return alpha << 24 | rgb;
}

TEST_F(LineBoxTest, FilledBoxWithAlpha80AveragesEachPixel) {
    off_screen(4, 3, 32);
    const uint32_t before[] = {0xFF000000, 0xFF204060, 0x40FFFFFF, 0x00000000,
                               0xFFFFFFFF, 0x80123456, 0xFF010101, 0xC0FEFDFC,
                               0x7F7F7F7F, 0xFF00FF00, 0x01020304, 0xFFABCDEF};
    for (int32_t i = 0; i < 12; ++i) pixel32_at(i % 4, i / 4) = before[i];
    const uint32_t colour = 0x80336699;
    graphics_line(1, 0, 3, 2, colour, 2, 0, first_point | colour_given);
    for (int32_t i = 0; i < 12; ++i) {
        const int32_t x = i % 4, y = i / 4;
        const uint32_t expected = x >= 1 ? average_with(colour, before[i]) : before[i];
        EXPECT_EQ(pixel32_at(x, y), expected) << x << "," << y;
    }
    EXPECT_EQ(pixel32_at(1, 0), 0xFF29537Cu);  // on 0xFF204060, by hand
}

TEST_F(LineBoxTest, FilledBoxOnThirtyTwoBitImagesByAlpha) {
    const struct {
        uint32_t colour;
        uint8_t no_blend;
        uint32_t result;
    } cases[] = {
        {0x00FF0000, 0, 0xFF102030},  // alpha 0 draws nothing
        {0xFF00FF00, 0, 0xFF00FF00},  // opaque replaces
        {0x80336699, 1, 0x80336699},  // no blending: stored unchanged
        {0x00FF0000, 1, 0x00FF0000},
    };
    for (const auto& c : cases) {
        init_images();
        image_record& image = off_screen(3, 3, 32);
        image.no_blend = c.no_blend;
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 3; ++x) pixel32_at(x, y) = 0xFF102030;
        graphics_line(0, 0, 2, 2, c.colour, 2, 0, first_point | colour_given);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 3; ++x)
                EXPECT_EQ(pixel32_at(x, y), c.result) << std::hex << c.colour;
    }
}

}  // namespace
