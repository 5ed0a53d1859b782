// animation_reference.h — the animation's pass worked out independently of
// the runtime: the points of lines 55-59 and the page a pass leaves behind.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/graphics_test_support.h"
#include "runtime/api/graphics.h"

using namespace basic_runtime;

namespace graphics_test {

struct animation_points {
    float point1_x, point2_x, point3_x, points_y, radius2;
};

// Lines 55-59 of the program with angle_offset 0: extended precision, single
// precision where a value is stored or handed to the sine, and each factor
// (k − phase / 100) rounded to single first.
inline animation_points points_for(float phase) {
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
inline void draw_pass(const animation_points& p) {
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
inline page expected_after(const animation_points& p) {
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
        e.set_clipped(reference_circle(view_circle(x, y, radius, 100, 100)), 15, 100, 100, 500,
                      450);
    };
    line_to(p.point1_x, p.points_y, 1);
    circle_at(p.point1_x, p.points_y, 20);
    line_to(p.point2_x, p.points_y, 2);
    circle_at(p.point2_x, p.points_y, p.radius2);
    line_to(p.point3_x, p.points_y, 4);
    circle_at(p.point3_x, p.points_y, 40);
    return e;
}

}  // namespace graphics_test
