// The animation's drawing: one pass of the main routine's inner loop on the
// mode 12 page, compared pixel for pixel with an independent rendering.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/graphics_test_support.h"

namespace {

using namespace graphics_test;

class AnimationTest : public GraphicsFixture {};

struct animation_points {
    float point1_x, point2_x, point3_x, points_y, radius2;
};

// Lines 55-59 of the program with angle_offset 0: extended precision, single
// precision where a value is stored or handed to the sine, and each factor
// (k − phase / 100) rounded to single first.
animation_points points_for(float phase) {
    using ext = long double;
    const ext p = phase;
    const ext twice_offset = 0;
    auto sine = [](ext angle) { return ext{std::sin(static_cast<float>(angle))}; };
    auto factor = [&](ext k) { return ext{static_cast<float>(k - p / 100)}; };
    return {
        static_cast<float>(sine(twice_offset + p / 50) * factor(50) + 200),
        static_cast<float>(sine(twice_offset + p / 60) * factor(100) + 200),
        static_cast<float>(sine(twice_offset + p / 70) * factor(50) + 200),
        static_cast<float>(sine(twice_offset + p / 100) * 10 + 300),
        static_cast<float>(sine(twice_offset + p / 100) * 10 + 10),
    };
}

// Before line 55 first runs: every point 0, radius2 10 from line 20.
constexpr animation_points first_pass_points{0, 0, 0, 0, 10};

// Lines 39-53 as the main routine issues them.
void draw_pass(const animation_points& p) {
    graphics_view(100, 100, 500, 450, 0, 1, 9);
    graphics_line(200, 100, 200, 100, 0, 0, 0, 1);
    clear_screen(0, 0, 0);
    graphics_line(200, 100, p.point1_x, p.points_y, 1, 0, 0, 9);
    graphics_circle(p.point1_x, p.points_y, 20, 0, 0, 0, 0, 0);
    graphics_line(200, 100, p.point2_x, p.points_y, 2, 0, 0, 9);
    graphics_circle(p.point2_x, p.points_y, p.radius2, 0, 0, 0, 0, 0);
    graphics_line(200, 100, p.point3_x, p.points_y, 4, 0, 0, 9);
    graphics_circle(p.point3_x, p.points_y, 40, 0, 0, 0, 0, 0);
}

// What the page must hold after a pass: the view's border in colour 1 around
// the cleared view; the lines from the pivot (200, 100) + origin (100, 100)
// to each point (rounded ties to even), each followed by its white circle,
// all clipped to the view.
page expected_after(const animation_points& p) {
    page e(640, 480);
    for (int32_t x = 99; x <= 501; ++x) e.set(x, 99, 1), e.set(x, 451, 1);
    for (int32_t y = 99; y <= 451; ++y) e.set(99, y, 1), e.set(501, y, 1);
    auto line_to = [&](float x, float y, uint8_t colour) {
        const int32_t ex = static_cast<int32_t>(std::nearbyint(x)) + 100;
        const int32_t ey = static_cast<int32_t>(std::nearbyint(y)) + 100;
        // Both ends lie in the view, so nothing is clipped.
        EXPECT_TRUE(ex >= 100 && ex <= 500 && ey >= 100 && ey <= 450) << ex << "," << ey;
        e.set_clipped(reference_line(300, 200, ex, ey), colour, 100, 100, 500, 450);
    };
    auto circle_at = [&](float x, float y, double radius) {
        e.set_clipped(reference_circle(view_circle(x, y, radius, 100, 100)), 15, 100, 100, 500, 450);
    };
    line_to(p.point1_x, p.points_y, 1);
    circle_at(p.point1_x, p.points_y, 20);
    line_to(p.point2_x, p.points_y, 2);
    circle_at(p.point2_x, p.points_y, p.radius2);
    line_to(p.point3_x, p.points_y, 4);
    circle_at(p.point3_x, p.points_y, 40);
    return e;
}

TEST_F(AnimationTest, FirstPassDrawsFromThePivotToTheViewCorner) {
    image_record& page12 = screen(12);
    ASSERT_EQ(page12.width, 640);
    ASSERT_EQ(page12.height, 480);
    draw_pass(first_pass_points);
    EXPECT_EQ(pending_error.load(), 0u);
    expect_page(expected_after(first_pass_points));

    // By hand: the three lines coincide from (300, 200) to (100, 100), the
    // last (colour 4) on top; the circles around (100, 100) show only their
    // lower right quarter; the border is colour 1.
    EXPECT_EQ(byte_at(300, 200), 4);
    EXPECT_EQ(byte_at(100, 100), 4);
    EXPECT_EQ(byte_at(299, 200), 4);  // halves away from zero: 199.5 → 200
    EXPECT_EQ(byte_at(298, 199), 4);
    for (pixel p : {pixel{120, 100}, pixel{100, 120}, pixel{110, 100}, pixel{100, 110},
                    pixel{140, 100}, pixel{100, 140}})
        EXPECT_EQ(byte_at(p.first, p.second), 15) << p.first << "," << p.second;
    EXPECT_EQ(byte_at(99, 99), 1);
    EXPECT_EQ(byte_at(501, 451), 1);
    EXPECT_EQ(byte_at(98, 98), 0);
    EXPECT_EQ(byte_at(80, 100), 0);  // the left part of the circles is outside the view
    EXPECT_EQ(page12.gfx.gfx_x, 0.0f);  // the last circle's centre
}

TEST_F(AnimationTest, PassesAtLaterPhasesMatchTheIndependentRendering) {
    for (float phase : {0.0f, 1.0f, 2.0f, 150.0f, 777.0f, 2500.0f, 5009.0f}) {
        init_images();
        screen(12);
        draw_pass(first_pass_points);
        const animation_points p = points_for(phase);
        draw_pass(p);
        SCOPED_TRACE(testing::Message() << "phase " << phase);
        EXPECT_EQ(pending_error.load(), 0u);
        expect_page(expected_after(p));
    }
}

TEST_F(AnimationTest, PointsFollowTheStatementFormulas) {
    // Phase 0: every sine is 0.
    const animation_points zero = points_for(0);
    EXPECT_EQ(zero.point1_x, 200.0f);
    EXPECT_EQ(zero.point2_x, 200.0f);
    EXPECT_EQ(zero.points_y, 300.0f);
    EXPECT_EQ(zero.radius2, 10.0f);
    // Phase 777: point1_x = sin(15.54) × 42.23 + 200.
    const animation_points p = points_for(777);
    EXPECT_NEAR(p.point1_x, std::sin(15.54) * 42.23 + 200, 1e-3);
    EXPECT_NEAR(p.point2_x, std::sin(12.95) * 92.23 + 200, 1e-3);
    EXPECT_NEAR(p.points_y, std::sin(7.77) * 10 + 300, 1e-3);
}

}  // namespace
