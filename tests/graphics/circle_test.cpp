// CIRCLE: the traced outline, arcs, radius lines, aspect and view culling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "graphics/graphics_test_support.h"
#include "runtime/api/graphics.h"
#include "runtime/api/program.h"
#include "runtime/frame/error_codes.h"

using namespace basic_runtime;

namespace {

using namespace graphics_test;

class CircleTest : public GraphicsFixture {};

constexpr int32_t step = 1, colour_given = 2, start_given = 4, end_given = 8, aspect_given = 16;

// Lowest and highest x and y of a set of pixels.
struct bounds {
    int32_t x1, y1, x2, y2;
    bool operator==(const bounds&) const = default;
};
bounds bounds_of(const std::set<pixel>& pixels) {
    bounds b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const auto& [x, y] : pixels) {
        b.x1 = std::min(b.x1, x);
        b.y1 = std::min(b.y1, y);
        b.x2 = std::max(b.x2, x);
        b.y2 = std::max(b.y2, y);
    }
    return b;
}

// Alpha 0x80 store: halves of each channel summed, alpha combined and rounded.
uint32_t average_with(uint32_t colour, uint32_t pixel) {
    const uint32_t rgb = (((pixel & 0xFEFEFE) + (colour & 0xFEFEFE)) >> 1) & 0xFFFFFF;
    const double a = (colour >> 24) / 255.0, b = (pixel >> 24) / 255.0;
    return static_cast<uint32_t>(std::nearbyint((1 - (1 - a) * (1 - b)) * 255)) << 24 | rgb;
}

TEST_F(CircleTest, AnimationCircleFollowsTheTracePointForPoint) {
    // Radius 20 in mode 12 inside the animation's view: 31 steps of π/62.
    const struct {
        double x, y;
    } centres[] = {{200, 200}, {143.37, 201.5}, {-0.5, 0},
                   {0, 0},     {399.7, 349.5},  {243.75, 301.25}};
    for (const auto& c : centres) {
        init_images();
        image_record& image = screen(12);
        graphics_view(100, 100, 500, 450, 0, 0, 1);
        graphics_circle(c.x, c.y, 20, 0, 0, 0, 0, 0);
        const circle_shape shape = view_circle(c.x, c.y, 20, 100, 100);
        ASSERT_EQ(static_cast<int64_t>(two_pi * shape.m / 4 + 0.5), 31);
        page expected(640, 480);
        expected.set_clipped(reference_circle(shape), 15, 100, 100, 500, 450);
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        expect_page(expected);
        EXPECT_EQ(image.draw_colour, 15);
        EXPECT_EQ(image.gfx.gfx_x, static_cast<float>(c.x));
        EXPECT_EQ(image.gfx.gfx_y, static_cast<float>(c.y));
    }
    // By hand for the centre (200, 200): the four extreme points.
    init_images();
    screen(12);
    graphics_view(100, 100, 500, 450, 0, 0, 1);
    graphics_circle(200, 200, 20, 0, 0, 0, 0, 0);
    const std::set<pixel> lit = lit_pixels();
    for (pixel p : {pixel{320, 300}, pixel{280, 300}, pixel{300, 280}, pixel{300, 320}})
        EXPECT_TRUE(lit.count(p)) << p.first << "," << p.second;
}

TEST_F(CircleTest, EveryWriteIsCountedWhenBlending) {
    // Alpha-blended writes show how often each pixel is written: the points
    // at 0, π/2, π and 3π/2 twice, the others once.
    const double radii[] = {20, 7, 1, 2.5};
    for (double r : radii) {
        init_images();
        off_screen(64, 64, 32);
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 64; ++x) pixel32_at(x, y) = 0xFF000000;
        const uint32_t colour = 0x80FFFFFF;
        graphics_circle(32, 32, r, colour, 0, 0, 0, colour_given);
        std::map<pixel, int> writes;
        for (const pixel& p : reference_circle(view_circle(32, 32, r, 0, 0))) ++writes[p];
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                uint32_t expected = 0xFF000000;
                const auto found = writes.find({x, y});
                for (int k = found == writes.end() ? 0 : found->second; k > 0; --k)
                    expected = average_with(colour, expected);
                EXPECT_EQ(pixel32_at(x, y), expected) << "radius " << r << " at " << x << "," << y;
            }
    }
}

TEST_F(CircleTest, RadiusZeroWritesTheCentreEightTimes) {
    off_screen(5, 5, 32);
    pixel32_at(2, 2) = 0xFF000000;
    graphics_circle(2, 2, 0, 0x80FFFFFF, 0, 0, 0, colour_given);
    uint32_t expected = 0xFF000000;
    for (int k = 0; k < 8; ++k) expected = average_with(0x80FFFFFF, expected);
    EXPECT_EQ(pixel32_at(2, 2), expected);
    EXPECT_EQ(pixel32_at(1, 2), 0u);
}

TEST_F(CircleTest, HalfCircleArcs) {
    const struct {
        double start, end;
        arc_range arc;
        bool upper;
    } cases[] = {
        {0, 3.14159, {0, 3.14159, false}, true},
        {3.14159, 0, {0, 3.14159, true}, false},  // wrapped
    };
    for (const auto& c : cases) {
        init_images();
        screen(12);
        graphics_circle(320, 240, 50, 9, c.start, c.end, 0, colour_given | start_given | end_given);
        page expected(640, 480);
        expected.set_clipped(reference_circle(view_circle(320, 240, 50, 0, 0), c.arc), 9, 0, 0, 639,
                             479);
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
        expect_page(expected);

        const std::set<pixel> lit = lit_pixels();
        EXPECT_TRUE(lit.count({370, 240}));               // right-most point: angle 0
        EXPECT_EQ(lit.count({270, 240}) == 1, !c.upper);  // left-most: angle π > 3.14159
        EXPECT_EQ(lit.count({320, 190}) == 1, c.upper);   // top
        EXPECT_EQ(lit.count({320, 290}) == 1, !c.upper);  // bottom
        for (const auto& [x, y] : lit) {
            if (c.upper) {
                EXPECT_LE(y, 240) << x;
            } else if (x != 270 && x != 370) {
                EXPECT_GT(y, 240) << x;
            }
        }
    }
}

TEST_F(CircleTest, NegativeAnglesAddRadiusLines) {
    const struct {
        double start, end;
        int32_t passed;
        arc_range arc;
        std::vector<std::vector<pixel>> lines;
    } cases[] = {
        // −0.5: a line at 0.5 rad from (100, 100) to (118, 91), up and right
        {-0.5, 0, start_given, {0.5, two_pi, false}, {reference_line(100, 100, 118, 91)}},
        // −0.5 and −2: the second ends at (93, 83)
        {-0.5,
         -2,
         start_given | end_given,
         {0.5, 2, false},
         {reference_line(100, 100, 118, 91), reference_line(100, 100, 93, 83)}},
        // −2 to −0.5: exchanged, wrapped, both lines
        {-2,
         -0.5,
         start_given | end_given,
         {0.5, 2, true},
         {reference_line(100, 100, 118, 91), reference_line(100, 100, 93, 83)}},
        // −0 asks for no line
        {-0.0, 0, start_given, {0, two_pi, false}, {}},
    };
    for (const auto& c : cases) {
        init_images();
        screen(12);
        graphics_circle(100, 100, 20, 9, c.start, c.end, 0, colour_given | c.passed);
        page expected(640, 480);
        expected.set_clipped(reference_circle(view_circle(100, 100, 20, 0, 0), c.arc), 9, 0, 0, 639,
                             479);
        for (const auto& line : c.lines) expected.set_clipped(line, 9, 0, 0, 639, 479);
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
        expect_page(expected);
    }
    // The first line by hand: x = 100 + k, y = 100 − ⌊k / 2⌋ for k = 0..18.
    std::vector<pixel> by_hand;
    for (int32_t k = 0; k <= 18; ++k) by_hand.push_back({100 + k, 100 - k / 2});
    EXPECT_EQ(reference_line(100, 100, 118, 91), by_hand);
}

TEST_F(CircleTest, AspectStretchesOneRadius) {
    const struct {
        int32_t mode;
        double x, y, r, aspect;
        int32_t passed;
        bounds box;
        double shape_aspect;
    } cases[] = {
        {12, 320, 240, 40, 2, aspect_given, {300, 200, 340, 280}, 2},        // half as wide
        {12, 320, 240, 40, 0.5, aspect_given, {280, 220, 360, 260}, 0.5},    // half as high
        {12, 320, 240, 40, -0.5, aspect_given, {280, 220, 360, 260}, -0.5},  // (a + 1) × ry
        {12, 320, 240, 40, -2, aspect_given, {280, 200, 360, 280}, -2},      // a circle
        {12, 320, 240, 40, 0, 0, {280, 200, 360, 280}, 1},                   // mode 12 default 1
        {1, 160, 100, 60, 0, 0, {100, 50, 220, 150}, 5.0 / 6.0},             // mode 1: 60 by 50
    };
    for (const auto& c : cases) {
        init_images();
        image_record& image = screen(c.mode);
        graphics_circle(c.x, c.y, c.r, 0, 0, 0, c.aspect, c.passed);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " aspect " << c.aspect);
        EXPECT_EQ(bounds_of(lit_pixels()), c.box);
        page expected(image.width, image.height);
        expected.set_clipped(reference_circle(view_circle(c.x, c.y, c.r, 0, 0, c.shape_aspect)),
                             static_cast<uint8_t>(image.foreground), 0, 0, image.width - 1,
                             image.height - 1);
        expect_page(expected);
    }
}

TEST_F(CircleTest, CircleJustOutsideTheViewDrawsNothingButMovesTheCursor) {
    const struct {
        double x, y, r;
        bool culled;
        std::set<pixel> lit;  // besides (100, 100)
    } cases[] = {
        {-21.6, 200, 20, true, {}},  // X + r + 0.5 = 98.9 < 100
        {-20.4, 200, 20, false, {{100, 300}}},
        {200, 371, 20, true, {}},  // Y − r − 0.5 = 450.5 > 450
        {200, 370.4, 20, false, {{300, 450}}},
        {421.6, 100, 20, true, {}},
        {200, -21.6, 20, true, {}},
        // The test uses the unrounded centre: 79.3 + 20.3 + 0.5 ≥ 100, so the
        // circle is drawn (and takes the colour) though none of it is visible.
        {-20.7, 200, 20.3, false, {}},
    };
    for (const auto& c : cases) {
        init_images();
        image_record& image = screen(12);
        graphics_view(100, 100, 500, 450, 0, 0, 1);
        graphics_pset(0, 0, 5, colour_given);  // draw_colour 5, pixel (100, 100)
        graphics_circle(c.x, c.y, c.r, 9, 0, 0, 0, colour_given);
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " r " << c.r);
        EXPECT_EQ(image.gfx.gfx_x, static_cast<float>(c.x));
        EXPECT_EQ(image.gfx.gfx_y, static_cast<float>(c.y));
        EXPECT_EQ(image.draw_colour, c.culled ? 5 : 9);
        const std::set<pixel> lit = lit_pixels();
        EXPECT_EQ(lit.count({100, 100}), 1u);
        if (c.culled || c.lit.empty()) { EXPECT_EQ(lit.size(), 1u); }
        for (const pixel& p : c.lit) EXPECT_EQ(byte_at(p.first, p.second), 9);
    }
}

TEST_F(CircleTest, StepCentreIsRelativeToTheCursor) {
    image_record& image = screen(12);  // cursor at (320, 240)
    graphics_circle(10, -10, 5, 9, 0, 0, 0, step | colour_given);
    EXPECT_EQ(image.gfx.gfx_x, 330.0f);
    EXPECT_EQ(image.gfx.gfx_y, 230.0f);
    page expected(640, 480);
    expected.set_clipped(reference_circle(view_circle(330, 230, 5, 0, 0)), 9, 0, 0, 639, 479);
    expect_page(expected);
}

TEST_F(CircleTest, WindowScalesCentreAndRadius) {
    image_record& image = screen(12);
    graphics_window(-1, -1, 1, 1, 1);
    graphics_circle(0, 0, 0.1, 9, 0, 0, 0, colour_given);
    const graphics_state& g = image.gfx;
    const double x = 0 * double{g.scale_x} + g.offset_x + g.view_origin_x;
    const double y = 0 * double{g.scale_y} + g.offset_y + g.view_origin_y;
    const double m = std::fabs(((0 + 0.1) * double{g.scale_x} + g.offset_x + g.view_origin_x) - x);
    EXPECT_DOUBLE_EQ(m, 31.95);
    page expected(640, 480);
    expected.set_clipped(reference_circle({x, y, m, m, m}), 9, 0, 0, 639, 479);
    expect_page(expected);
    EXPECT_EQ(lit_pixels().count({320 + 32, 240}), 1u);  // centre 319.5 → 320, radius 31.95 → 32
}

TEST_F(CircleTest, BadAnglesAndTextScreenRaiseIllegalFunctionCall) {
    const struct {
        double start, end;
        int32_t passed;
    } cases[] = {{7, 0, start_given}, {0, -6.3, end_given}, {-6.2832, 1, start_given | end_given}};
    for (const auto& c : cases) {
        clear_errors();
        init_images();
        image_record& image = screen(12);
        graphics_circle(10, 10, 5, 9, c.start, c.end, 0, colour_given | c.passed);
        EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call))
            << c.start << " " << c.end;
        EXPECT_EQ(image.gfx.gfx_x, 320.0f);
        EXPECT_TRUE(lit_pixels().empty());
    }
    clear_errors();
    init_images();
    graphics_circle(10, 10, 5, 9, 0, 0, 0, colour_given);
    EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call));
}

TEST_F(CircleTest, FullTurnAnglesAreAccepted) {
    screen(12);
    graphics_circle(50, 50, 10, 9, two_pi, -two_pi, 0, colour_given | start_given | end_given);
    EXPECT_EQ(pending_error.load(), 0u);
}

}  // namespace

// Circles of millions of pixels that cross the view: the pixels inside it are
// those of the step-by-step trace, worked out here one step at a time.
TEST_F(CircleTest, HugeCirclesCrossingTheViewFollowTheTrace) {
    const struct {
        double x, y, r, aspect;
    } cases[] = {
        {-3.0e6 + 200, 175, 3.0e6, 1},   // right-most point in the view
        {-2.0e6, -2.0e6, 2828851.9, 1},  // a diagonal through the view
        {220, 1.0e6 + 100, 2.0e6, 0.5},  // a flat top edge across the view
        {150, 5.0e6 + 100, 5.0e6, 1},    // the top edge, nearly level
        {-5.0e5 + 200, 175, 1.5e6, 3},   // narrowed by the aspect
    };
    for (const auto& c : cases) {
        init_images();
        screen(12);
        graphics_view(100, 100, 500, 450, 0, 0, 1);
        graphics_circle(c.x, c.y, c.r, 9, 0, 0, c.aspect, colour_given | aspect_given);
        std::vector<pixel> in_view;
        trace_reference_circle(view_circle(c.x, c.y, c.r, 100, 100, c.aspect), {}, [&](pixel p) {
            if (p.first >= 100 && p.first <= 500 && p.second >= 100 && p.second <= 450)
                in_view.push_back(p);
        });
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " r " << c.r);
        ASSERT_GT(in_view.size(), 100u);
        page expected(640, 480);
        expected.set_clipped(in_view, 9, 100, 100, 500, 450);
        expect_page(expected);
    }
}

// A view wholly inside a huge circle, or a window that turns a small radius
// into a huge one, draws nothing and returns; the colour is still taken, as
// the circle's box meets the view.
TEST_F(CircleTest, ViewInsideAHugeCircleDrawsNothing) {
    const double radii[] = {3.0e6, 1.0e8, 1.0e20, 1.0e300};
    for (const double r : radii) {
        init_images();
        image_record& image = screen(12);
        graphics_circle(320, 240, r, 9, 0, 0, 0, colour_given);
        SCOPED_TRACE(testing::Message() << "r " << r);
        EXPECT_TRUE(lit_pixels().empty());
        EXPECT_EQ(image.draw_colour, 9);
    }
    init_images();
    screen(12);
    graphics_window(-1, -1, 1, 1, 1);
    graphics_window(0, 0, 1e-12f, 1e-12f, 1);
    graphics_circle(0.5e-12, 0.5e-12, 1, 9, 0, 0, 0, colour_given);
    EXPECT_TRUE(lit_pixels().empty());
}

// Outlines at radii far beyond double precision's whole pixels still finish
// and write only inside the image.
TEST_F(CircleTest, AstronomicalCirclesStayInTheImage) {
    const struct {
        double x, y, r;
    } cases[] = {{-1.0e20, 240, 1.0e20}, {-1.0e15 + 300, 175, 1.0e15}, {320, -1.0e18, 1.0e18}};
    for (const auto& c : cases) {
        init_images();
        image_record& image = screen(12);
        graphics_circle(c.x, c.y, c.r, 9, 0, 0, 0, colour_given);
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " r " << c.r);
        // Each outline passes through the image near one of its extreme points.
        const std::set<pixel> lit = lit_pixels();
        EXPECT_FALSE(lit.empty());
        for (const auto& [x, y] : lit) EXPECT_EQ(byte_at(x, y), image.draw_colour);
    }
}
