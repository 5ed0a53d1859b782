// PSET, PRESET and the POINT function.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/graphics_test_support.h"
#include "runtime/api/errors.h"
#include "runtime/api/graphics.h"
#include "runtime/api/program.h"
#include "runtime/frame/error_codes.h"

using namespace basic_runtime;

namespace {

using namespace graphics_test;

// Each test starts from the fixture's state; as the expectations below show, screen(12) gives a
// 640 by 480 page with foreground 15, background 0 and its cursor at the centre.
class PointTest : public GraphicsFixture {};

// With flags 0, PSET takes the foreground and records it as the draw colour. Flag 2 passes the
// colour, and only the masked value is stored (0x1234 & 15 = 4), while draw_colour keeps 0x1234
// whole. The cursor ends on the plotted point.
TEST_F(PointTest, PsetUsesTheGivenColourOrTheForeground) {
    image_record& image = screen(12);
    graphics_pset(10, 20, 0, 0);
    EXPECT_EQ(byte_at(10, 20), 15);
    EXPECT_EQ(image.draw_colour, 15);
    graphics_pset(11, 20, 0x1234, 2);  // only the colour mask's bits are stored
    EXPECT_EQ(byte_at(11, 20), 0x4);
    EXPECT_EQ(image.draw_colour, 0x1234);
    EXPECT_EQ(image.gfx.gfx_x, 11.0f);
    EXPECT_EQ(image.gfx.gfx_y, 20.0f);
}

// PRESET with no colour flag uses the image's background, 0 at first and 2 once it is set, and
// records that as the draw colour. With flag 2 it draws the given colour as PSET does.
TEST_F(PointTest, PresetUsesTheBackgroundUnlessAColourIsGiven) {
    image_record& image = screen(12);
    graphics_pset(5, 5, 9, 2);
    graphics_pset(6, 5, 9, 2);
    graphics_preset(5, 5, 0, 0);
    EXPECT_EQ(byte_at(5, 5), 0);
    EXPECT_EQ(image.draw_colour, 0);
    graphics_preset(6, 5, 3, 2);
    EXPECT_EQ(byte_at(6, 5), 3);
    image.background = 2;
    graphics_preset(7, 5, 0, 0);
    EXPECT_EQ(byte_at(7, 5), 2);
}

// Flag 1 adds the point to the cursor: (320, 240) + (-20, 10.5) = (300, 250.5). The cursor keeps
// the unrounded sum, so the second step lands at (301, 251.5), whose y rounds to the even 252.
TEST_F(PointTest, StepIsRelativeToTheCursor) {
    image_record& image = screen(12);
    EXPECT_EQ(image.gfx.gfx_x, 320.0f);   // a new page has its cursor at the centre
    graphics_pset(-20, 10.5f, 4, 1 | 2);  // (300, 250.5) rounds to the even 250
    EXPECT_EQ(image.gfx.gfx_x, 300.0f);
    EXPECT_EQ(image.gfx.gfx_y, 250.5f);
    graphics_pset(1, 1, 4, 1 | 2);
    EXPECT_EQ(lit_pixels(), (std::set<pixel>{{300, 250}, {301, 252}}));
}

// Each point rounds to a pixel just off the page: 639.5 rounds to the even 640 and -0.6 to -1.
// Nothing is drawn and no error is raised, yet the loop's check shows the cursor still moves.
TEST_F(PointTest, PointsOffTheImageAreSkippedButMoveTheCursor) {
    image_record& image = screen(12);
    const float outside[][2] = {{-1, 5},    {640, 0},     {0, 480},
                                {3, -0.6f}, {639.5f, 10}, {-1e30f, 1e30f}};
    for (const auto& p : outside) {
        graphics_pset(p[0], p[1], 7, 2);
        EXPECT_EQ(image.gfx.gfx_x, p[0]);
    }
    EXPECT_TRUE(lit_pixels().empty());
    EXPECT_EQ(pending_error.load(), 0u);
    graphics_pset(639.4f, 479.5f, 7, 2);  // (639, 480): still outside
    graphics_pset(639.4f, 478.5f, 7, 2);  // (639, 478)
    EXPECT_EQ(lit_pixels(), (std::set<pixel>{{639, 478}}));
}

TEST_F(PointTest, PsetRoundsTheWindowProductSumWithoutNarrowing) {
    screen(12);
    graphics_window(-1, -1, 1, 1, 1);
    // x × 319.5 + 319.5 lies just above 320.5: PSET rounds it up to 321,
    // while LINE narrows it to 320.5 first and rounds to the even 320.
    float x = 1.0f / 319.5f;
    while (static_cast<long double>(x) * 319.5L + 319.5L <= 320.5L) x = std::nextafter(x, 1.0f);
    graphics_pset(x, 0, 5, 2);
    EXPECT_EQ(lit_pixels(), (std::set<pixel>{{321, 240}}));
    graphics_line(x, 0.5f, x, 0.5f, 6, 0, 0, 1 | 8);
    EXPECT_EQ(byte_at(320, 120), 6);  // 0.5 × −239.5 + 239.5 = 119.75
}

// The fixture's destination is a text screen. Each call raises illegal function call, and POINT
// answers 0 in both its pixel and cursor forms. clear_errors runs between calls so that each error
// is seen on its own.
TEST_F(PointTest, TextScreenRefusesPsetPresetAndPoint) {
    ASSERT_TRUE(image_table.destination_image->is_text);
    graphics_pset(1, 1, 1, 2);
    EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call));
    clear_errors();
    graphics_preset(1, 1, 1, 2);
    EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call));
    clear_errors();
    EXPECT_EQ(point_function(1, 1, 1), 0.0);
    EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call));
    clear_errors();
    EXPECT_EQ(point_function(0, 0, 0), 0.0);
    EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call));
}

// After PSET at (10.6, 3.2), selectors 0 and 1 answer the cursor rounded and 2 and 3 answer it
// exactly. The selector itself rounds to even: 0.4 gives 0, and both 2.5 and 1.5 give 2. The exact
// answers are written as floats so that they equal the stored float cursor.
TEST_F(PointTest, CursorFormsAnswerRoundedAndExactCoordinates) {
    screen(12);
    graphics_pset(10.6f, 3.2f, 1, 2);
    const struct {
        float selector;
        double answer;
    } cases[] = {{0, 11}, {1, 3}, {2, 10.6f}, {3, 3.2f}, {0.4f, 11}, {2.5f, 10.6f}, {1.5f, 10.6f}};
    for (const auto& c : cases) EXPECT_EQ(point_function(c.selector, 0, 0), c.answer) << c.selector;
    EXPECT_EQ(pending_error.load(), 0u);
}

// Under the window (-1,-1)-(1,1), selectors 0 and 1 answer view pixels rounded from the mapped
// point, and 2 and 3 answer the world units PSET was given.
TEST_F(PointTest, CursorFormsUnderAWindowGiveViewPixelsAndWorldUnits) {
    screen(12);
    graphics_window(-1, -1, 1, 1, 1);
    graphics_pset(0.5f, -0.5f, 1, 2);
    EXPECT_EQ(point_function(0, 0, 0), 479.0);  // 0.5 × 319.5 + 319.5 = 479.25
    EXPECT_EQ(point_function(1, 0, 0), 359.0);  // −0.5 × −239.5 + 239.5 = 359.25
    EXPECT_EQ(point_function(2, 0, 0), 0.5);
    EXPECT_EQ(point_function(3, 0, 0), -0.5);
}

// 4 and -1 lie outside 0 to 3. 3.5 rounds to the even 4 and -0.6 to -1, so they fail too, and each
// failure answers 0.
TEST_F(PointTest, BadSelectorRaisesIllegalFunctionCall) {
    screen(12);
    for (float selector : {4.0f, -1.0f, 3.5f, -0.6f}) {
        clear_errors();
        EXPECT_EQ(point_function(selector, 0, 0), 0.0) << selector;
        EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call)) << selector;
    }
}

// A third argument of 1 reads a source pixel, taking coordinates relative to the view's corner
// (100, 100) after rounding; -0.5 rounds to 0. The view holds columns 0 to 400 and rows 0 to 350.
// So (401, 0) and (0, 351) answer -1, as does (-1, -1), although the image has a pixel there.
TEST_F(PointTest, PointFormReadsTheSourceInsideItsView) {
    screen(12);
    graphics_pset(100, 100, 9, 2);
    graphics_pset(99, 99, 3, 2);
    graphics_view(100, 100, 500, 450, 0, 0, 1);
    const struct {
        float x, y;
        double answer;
    } cases[] = {
        {0, 0, 9},    {0.4f, -0.5f, 9},  // view-relative, rounded
        {-1, -1, -1},                    // (99, 99) is on the image but outside the view
        {1, 1, 0},    {400, 350, 0},    {401, 0, -1}, {0, 351, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(point_function(c.x, c.y, 1), c.answer) << c.x << "," << c.y;
}

// The 200 lands on the first off-screen image. The second image becomes both source and
// destination, so POINT reads 0 until set_source_slot points the source back at the first.
TEST_F(PointTest, PointFormReadsTheSourceImageNotTheDestination) {
    off_screen(8, 8, 13);
    const int32_t one_slot = image_table.destination_slot;
    graphics_pset(2, 3, 200, 2);
    off_screen(8, 8, 13);  // the new image is now destination and source
    EXPECT_EQ(point_function(2, 3, 1), 0.0);
    set_source_slot(one_slot);
    EXPECT_EQ(point_function(2, 3, 1), 200.0);
}

// 0xFF123456 answers 4279383126, its unsigned value, rather than a negative number.
TEST_F(PointTest, ThirtyTwoBitPixelsAnswerTheirUnsignedValue) {
    off_screen(4, 4, 32);
    pixel32_at(1, 2) = 0xFF123456u;
    EXPECT_EQ(point_function(1, 2, 1), 4279383126.0);
    // Alpha 0x80 on transparent black: halved colour channels, alpha 128.
    graphics_pset(3, 3, 0x80FFFFFFu, 2);
    EXPECT_EQ(point_function(3, 3, 1), static_cast<double>(0x807F7F7Fu));
}

// With an error pending, PSET, PRESET and POINT return without drawing or moving the cursor off
// the centre, and the pending error is left as it was.
TEST_F(PointTest, PendingErrorMakesEveryOperationReturnAtOnce) {
    image_record& image = screen(12);
    raise_error(error_code::file_not_found);
    graphics_pset(1, 1, 4, 2);
    graphics_preset(2, 2, 4, 2);
    EXPECT_EQ(point_function(0, 0, 0), 0.0);
    EXPECT_TRUE(lit_pixels().empty());
    EXPECT_EQ(image.gfx.gfx_x, 320.0f);
    EXPECT_EQ(pending_error.load(), number(error_code::file_not_found));
}

}  // namespace
