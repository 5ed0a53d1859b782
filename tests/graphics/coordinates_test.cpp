// Coordinate mapping, VIEW and WINDOW.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/graphics_test_support.h"
#include "runtime/api/errors.h"
#include "runtime/api/graphics.h"
#include "runtime/api/program.h"
#include "runtime/frame/error_codes.h"
#include "runtime/graphics/graphics.h"

using namespace basic_runtime;

namespace {

using namespace graphics_test;

// The three fixtures add nothing to GraphicsFixture. They only group the tests by the call under
// test.
class GraphicsMapTest : public GraphicsFixture {};
class ViewTest : public GraphicsFixture {};
class WindowTest : public GraphicsFixture {};

// The frame one pixel outside the view (x1, y1)-(x2, y2), as far as it lies on the page.
void add_frame(page& p, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
    // The top and bottom edges run from x1 − 1 to x2 + 1, so they include the corners. The page
    // bounds check drops any edge that falls off the page, such as x = −1 for a view starting at
    // 0.
    for (int32_t x = x1 - 1; x <= x2 + 1; ++x)
        for (int32_t y : {y1 - 1, y2 + 1})
            if (x >= 0 && x < p.width && y >= 0 && y < p.height) p.set(x, y, colour);
    for (int32_t y = y1 - 1; y <= y2 + 1; ++y)
        for (int32_t x : {x1 - 1, x2 + 1})
            if (x >= 0 && x < p.width && y >= 0 && y < p.height) p.set(x, y, colour);
}

// Halves go to the even neighbour: 2.5 → 2, 3.5 → 4, −1.5 → −2, −2.5 → −2. 479.5 becomes 480, one
// past the page, because the mapping does not clip.
TEST_F(GraphicsMapTest, RoundsToNearestWithTiesToEvenInEachCoordinateSystem) {
    image_record& image = screen(12);
    const struct {
        float x, y;
        pixel plain;
    } cases[] = {
        {2.5f, 3.5f, {2, 4}},         {0.5f, 1.5f, {0, 2}},     {-0.5f, 10.4999f, {0, 10}},
        {7.49999f, 7.50001f, {7, 8}}, {-1.5f, -2.5f, {-2, -2}}, {638.5f, 479.5f, {638, 480}},
    };
    for (const auto& c : cases) {
        const pixel_point p = map_point(&image, c.x, c.y);
        EXPECT_EQ(p.x, c.plain.first) << c.x;
        EXPECT_EQ(p.y, c.plain.second) << c.y;
    }
    // A view adds its origin after rounding.
    graphics_view(100, 50, 500, 450, 0, 0, 1);
    for (const auto& c : cases) {
        const pixel_point p = map_point(&image, c.x, c.y);
        EXPECT_EQ(p.x, c.plain.first + 100) << c.x;
        EXPECT_EQ(p.y, c.plain.second + 50) << c.y;
    }
}

TEST_F(GraphicsMapTest, WindowProductSumIsNarrowedToSingleBeforeRounding) {
    image_record& image = screen(12);
    graphics_window(-1, -1, 1, 1, 1);
    // A world x whose product-sum lies just above 320.5 in extended precision
    // but is exactly 320.5 in single precision: it rounds to the even 320.
    float x = 1.0f / 319.5f;
    while (static_cast<long double>(x) * 319.5L + 319.5L <= 320.5L) x = std::nextafter(x, 1.0f);
    // This confirms that narrowing to float lands exactly on the tie 320.5. A mapping that kept
    // extended precision would give 321.
    ASSERT_EQ(static_cast<float>(static_cast<long double>(x) * 319.5L + 319.5L), 320.5f);
    EXPECT_EQ(map_point(&image, x, 0).x, 320);
    EXPECT_EQ(map_point(&image, 0, 0).x, 320);
    EXPECT_EQ(map_point(&image, 0, 0).y, 240);
    // The corners check the scales: 1 × 319.5 + 319.5 = 639. The negative y scale turns world y 1
    // into row 0 and −1 into row 479.
    EXPECT_EQ(map_point(&image, 1, 1).x, 639);
    EXPECT_EQ(map_point(&image, 1, 1).y, 0);
    EXPECT_EQ(map_point(&image, -1, -1).y, 479);
}

TEST_F(ViewTest, AnimationViewSetsRectangleOriginAndBorder) {
    image_record& image = screen(12);
    // The angle and scale are set away from their defaults so the test can show that VIEW resets
    // them to 0 and 1.
    image.gfx.draw_angle = 30;
    image.gfx.draw_scale = 2;
    graphics_view(100, 100, 500, 450, 0, 1, 9);
    EXPECT_EQ(pending_error.load(), 0u);
    const graphics_state& g = image.gfx;
    EXPECT_EQ(g.view_x1, 100);
    EXPECT_EQ(g.view_y1, 100);
    EXPECT_EQ(g.view_x2, 500);
    EXPECT_EQ(g.view_y2, 450);
    EXPECT_EQ(g.view_origin_x, 100);
    EXPECT_EQ(g.view_origin_y, 100);
    // A view alone gives coord_mode 1, a window gives 2, and neither gives 0, as the window tests
    // below also show.
    EXPECT_EQ(g.coord_mode, 1);
    EXPECT_EQ(g.draw_angle, 0.0);
    EXPECT_EQ(g.draw_scale, 1.0);
    // Border: the rectangle (99, 99)-(501, 451) in colour 1, nothing else.
    page expected(640, 480);
    for (int32_t x = 99; x <= 501; ++x) expected.set(x, 99, 1), expected.set(x, 451, 1);
    for (int32_t y = 99; y <= 451; ++y) expected.set(99, y, 1), expected.set(501, y, 1);
    expect_page(expected);
}

TEST_F(ViewTest, ReversedCornersGiveTheSameView) {
    image_record& image = screen(12);
    // The corners are sorted, so the same view results whichever corner is given first.
    graphics_view(500, 450, 100, 100, 0, 0, 1);
    EXPECT_EQ(image.gfx.view_x1, 100);
    EXPECT_EQ(image.gfx.view_y1, 100);
    EXPECT_EQ(image.gfx.view_x2, 500);
    EXPECT_EQ(image.gfx.view_y2, 450);
    EXPECT_EQ(image.gfx.view_origin_x, 100);
    EXPECT_EQ(image.gfx.view_origin_y, 100);
}

TEST_F(ViewTest, BorderAtTheImageEdgeSkipsOutsidePixels) {
    const struct {
        int32_t x1, y1, x2, y2;
    } cases[] = {{0, 10, 100, 479}, {0, 0, 639, 479}, {600, 0, 639, 20}, {5, 470, 30, 479}};
    for (const auto& c : cases) {
        init_images();
        screen(12);
        // The frame lies one pixel outside the view. Wherever that is off the page, nothing is
        // written and nothing wraps.
        graphics_view(c.x1, c.y1, c.x2, c.y2, 0, 2, 9);
        page expected(640, 480);
        add_frame(expected, c.x1, c.y1, c.x2, c.y2, 2);
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
        expect_page(expected);
    }
}

TEST_F(ViewTest, FillCoversTheViewAndTheBorderIsDrawnAfterIt) {
    screen(12);
    // The mask 1 | 4 | 8 passes the coordinates, fill colour 3 and border colour 4. The fill
    // covers only the view, and the frame surrounds it.
    graphics_view(10, 20, 30, 25, 3, 4, 1 | 4 | 8);
    page expected(640, 480);
    expected.fill(10, 20, 30, 25, 3);
    add_frame(expected, 10, 20, 30, 25, 4);
    expect_page(expected);
}

TEST_F(ViewTest, PsetIsRelativeToTheViewUnlessTheScreenFormIsUsed) {
    const struct {
        int32_t passed;
        float x, y;
        std::set<pixel> lit;
    } cases[] = {
        {1, 0, 0, {{100, 100}}},  // origin at the view's corner
        {1 | 2, 0, 0, {}},        // SCREEN form: (0, 0) is outside the view
        {1 | 2, 100, 100, {{100, 100}}},
        {1, 400, 350, {{500, 450}}},
        {1, 401, 350, {}},  // just outside on the right
    };
    for (const auto& c : cases) {
        init_images();
        screen(12);
        // With bit 2, the view only clips: coordinates stay page pixels, so (0, 0) lies outside
        // and is dropped.
        graphics_view(100, 100, 500, 450, 0, 0, c.passed);
        graphics_pset(c.x, c.y, 7, 2);
        EXPECT_EQ(lit_pixels(), c.lit) << c.passed << " " << c.x << "," << c.y;
    }
}

TEST_F(ViewTest, WithoutCoordinatesTheViewBecomesTheWholeImage) {
    image_record& image = screen(12);
    graphics_view(100, 100, 500, 450, 0, 0, 1);
    // A mask of 0 resets the view to the whole 640 × 480 page, with the origin back at (0, 0).
    graphics_view(0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(pending_error.load(), 0u);
    EXPECT_EQ(image.gfx.view_x1, 0);
    EXPECT_EQ(image.gfx.view_y1, 0);
    EXPECT_EQ(image.gfx.view_x2, 639);
    EXPECT_EQ(image.gfx.view_y2, 479);
    EXPECT_EQ(image.gfx.view_origin_x, 0);
    EXPECT_EQ(image.gfx.view_origin_y, 0);
    EXPECT_EQ(image.gfx.coord_mode, 0);
}

TEST_F(ViewTest, BadArgumentsRaiseIllegalFunctionCallAndChangeNothing) {
    const struct {
        int32_t x1, y1, x2, y2, passed;
    } cases[] = {
        {0, 0, 640, 100, 1}, {-1, 0, 10, 10, 1}, {0, 0, 10, 480, 1}, {0, -1, 10, 10, 1},
        {0, 0, 0, 0, 2},     {0, 0, 0, 0, 4},    {0, 0, 0, 0, 8},
    };
    for (const auto& c : cases) {
        clear_errors();
        image_record& image = screen(12);
        // When bit 1 is set, 12 adds a fill and a border too, so a refused call would show up as
        // drawn pixels. Bits 2, 4 or 8 without bit 1 are refused.
        graphics_view(c.x1, c.y1, c.x2, c.y2, 3, 3, c.passed | (c.passed & 1 ? 12 : 0));
        EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call))
            << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
        // The view keeps its full-page right edge 639 and coord_mode 0, so nothing was changed.
        EXPECT_EQ(image.gfx.view_x2, 639);
        EXPECT_EQ(image.gfx.coord_mode, 0);
        EXPECT_TRUE(lit_pixels().empty());
    }
}

TEST_F(ViewTest, TextScreenIsRefused) {
    // init_images leaves the start-up text screen as the destination, and VIEW refuses it.
    ASSERT_TRUE(image_table.destination_image->is_text);
    graphics_view(1, 1, 5, 5, 0, 0, 1);
    EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call));
}

TEST_F(ViewTest, PendingErrorMakesItDoNothing) {
    image_record& image = screen(12);
    raise_error(error_code::file_not_found);
    graphics_view(100, 100, 500, 450, 0, 1, 9);
    EXPECT_EQ(image.gfx.view_x1, 0);
    EXPECT_TRUE(lit_pixels().empty());
}

TEST_F(WindowTest, UnitSquareMapsOntoTheScreen) {
    image_record& image = screen(12);
    // The scales come from the page and window sizes: 639 / 2 = 319.5 and −479 / 2 = −239.5. The
    // offsets put world −1 at pixel 0. So world (0, 0) maps to 319.5, 239.5, which ties round to
    // 320, 240.
    graphics_window(-1, -1, 1, 1, 1);
    const graphics_state& g = image.gfx;
    EXPECT_EQ(g.coord_mode, 2);
    EXPECT_EQ(g.scale_x, 319.5f);
    EXPECT_EQ(g.scale_y, -239.5f);
    EXPECT_EQ(g.offset_x, 319.5f);
    EXPECT_EQ(g.offset_y, 239.5f);
    EXPECT_EQ(g.world_x1, -1.0f);
    EXPECT_EQ(g.world_y1, 1.0f);  // the larger y is the top
    EXPECT_EQ(g.world_x2, 1.0f);
    EXPECT_EQ(g.world_y2, -1.0f);
    graphics_pset(0, 0, 9, 2);
    EXPECT_EQ(lit_pixels(), (std::set<pixel>{{320, 240}}));
    graphics_pset(1, 1, 9, 2);
    graphics_pset(-1, -1, 9, 2);
    EXPECT_EQ(lit_pixels(), (std::set<pixel>{{320, 240}, {639, 0}, {0, 479}}));
}

TEST_F(WindowTest, ScreenFormKeepsTheYAxisDown) {
    image_record& image = screen(12);
    // Mask 3, the SCREEN form, keeps y growing downward, so world (1, 1) lands at the bottom-right
    // pixel (639, 479).
    graphics_window(-1, -1, 1, 1, 3);
    EXPECT_EQ(image.gfx.scale_y, 239.5f);
    EXPECT_EQ(image.gfx.offset_y, 239.5f);
    EXPECT_EQ(image.gfx.world_y1, -1.0f);
    graphics_pset(1, 1, 9, 2);
    EXPECT_EQ(lit_pixels(), (std::set<pixel>{{639, 479}}));
}

TEST_F(WindowTest, ScreenFormIdentityLeavesPlainPixels) {
    image_record& image = screen(12);
    // A window that maps straight onto pixels falls back to coord_mode 0 with scale 1.
    graphics_window(0, 0, 639, 479, 3);
    EXPECT_EQ(image.gfx.coord_mode, 0);
    EXPECT_EQ(image.gfx.scale_x, 1.0f);
    EXPECT_EQ(image.gfx.offset_y, 0.0f);
    // The form without SCREEN turns the y axis over: a real window.
    graphics_window(0, 0, 639, 479, 1);
    EXPECT_EQ(image.gfx.coord_mode, 2);
    EXPECT_EQ(image.gfx.scale_y, -1.0f);
}

TEST_F(WindowTest, CursorKeepsItsPixelPositionAcrossWindowChanges) {
    image_record& image = screen(12);
    graphics_pset(10, 20, 1, 2);
    graphics_window(-1, -1, 1, 1, 1);
    // Changing the window converts the cursor so it stays on the same pixel: pixel 10 becomes (10
    // − 319.5) / 319.5 in world units.
    EXPECT_FLOAT_EQ(image.gfx.gfx_x, (10 - 319.5f) / 319.5f);
    EXPECT_FLOAT_EQ(image.gfx.gfx_y, (20 - 239.5f) / -239.5f);
    // Back to pixels: the world cursor mapped in single precision.
    const float world_x = image.gfx.gfx_x, world_y = image.gfx.gfx_y;
    graphics_window(0, 0, 0, 0, 0);
    EXPECT_EQ(image.gfx.coord_mode, 0);
    // Going back to pixels maps the world cursor in extended precision and then narrows it to
    // float, the same narrowing map_point uses.
    EXPECT_EQ(image.gfx.gfx_x, static_cast<float>(world_x * 319.5L + 319.5L));
    EXPECT_EQ(image.gfx.gfx_y, static_cast<float>(world_y * -239.5L + 239.5L));
    EXPECT_NEAR(image.gfx.gfx_x, 10, 1e-4);
    EXPECT_NEAR(image.gfx.gfx_y, 20, 1e-4);
    EXPECT_EQ(image.gfx.scale_x, 1.0f);
    EXPECT_EQ(image.gfx.world_x2, 639.0f);
}

TEST_F(WindowTest, ResetKeepsAViewAndAViewChangeRefitsTheWindow) {
    image_record& image = screen(12);
    graphics_window(-1, -1, 1, 1, 1);
    graphics_view(100, 100, 500, 450, 0, 0, 1);
    const graphics_state& g = image.gfx;
    EXPECT_EQ(g.coord_mode, 2);
    // The window is fitted to the view, not the page: 400 / 2 = 200 and −350 / 2 = −175. World (0,
    // 0) becomes 200 + 100 = 300 and 175 + 100 = 275.
    EXPECT_EQ(g.scale_x, 200.0f);
    EXPECT_EQ(g.scale_y, -175.0f);
    EXPECT_EQ(g.offset_x, 200.0f);
    EXPECT_EQ(g.offset_y, 175.0f);
    graphics_pset(0, 0, 3, 2);
    graphics_pset(1, 1, 3, 2);
    graphics_pset(-1, -1, 3, 2);
    EXPECT_EQ(lit_pixels(), (std::set<pixel>{{300, 275}, {500, 100}, {100, 450}}));
    graphics_window(0, 0, 0, 0, 0);
    // Resetting the window keeps the view, so coord_mode drops only to 1.
    EXPECT_EQ(g.coord_mode, 1);  // the view stays
    EXPECT_EQ(g.view_x1, 100);
    // A view reset keeps a window and fits it to the whole image again.
    graphics_window(-1, -1, 1, 1, 1);
    // Resetting the view refits the live window to the whole page, which brings back the 319.5
    // scale.
    graphics_view(0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(g.coord_mode, 2);
    EXPECT_EQ(g.scale_x, 319.5f);
    EXPECT_EQ(g.offset_y, 239.5f);
}

TEST_F(WindowTest, BadArgumentsRaiseIllegalFunctionCallAndChangeNothing) {
    const struct {
        float x1, y1, x2, y2;
        int32_t passed;
    } cases[] = {{1, 0, 1, 5, 1}, {0, 2, 5, 2, 1}, {0, 0, 0, 0, 2}};
    for (const auto& c : cases) {
        clear_errors();
        image_record& image = screen(12);
        graphics_window(c.x1, c.y1, c.x2, c.y2, c.passed);
        EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call));
        EXPECT_EQ(image.gfx.coord_mode, 0);
        EXPECT_EQ(image.gfx.scale_x, 1.0f);
    }
    clear_errors();
    // Back on the start-up text screen, WINDOW is refused just as VIEW is.
    init_images();  // the text screen
    graphics_window(-1, -1, 1, 1, 1);
    EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call));
}

}  // namespace
