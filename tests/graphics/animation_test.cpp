// The animation's drawing: one pass of the main routine's inner loop on the
// mode 12 page, compared pixel for pixel with an independent rendering.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/animation_reference.h"
#include "graphics/graphics_test_support.h"
#include "runtime/api/program.h"

using namespace basic_runtime;

namespace {

using namespace graphics_test;

class AnimationTest : public GraphicsFixture {};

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
    EXPECT_EQ(byte_at(80, 100), 0);     // the left part of the circles is outside the view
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
