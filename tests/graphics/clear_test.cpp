// CLS on text screens, 1-byte pages and 32-bit images.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "graphics/graphics_test_support.h"
#include "runtime/api/errors.h"
#include "runtime/api/graphics.h"
#include "runtime/api/images.h"
#include "runtime/api/program.h"
#include "runtime/api/screen.h"
#include "runtime/api/strings.h"
#include "runtime/api/text.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/font_metrics.h"
#include "runtime/text/text_output.h"

using namespace basic_runtime;

namespace {

using namespace graphics_test;

// Each helper reads image_table.destination_image when it is called, not when the test starts, so
// after init_images() or screen() they act on whichever image is current at that moment.
class ClearTest : public GraphicsFixture {
  protected:
    // The text screen of start-up, every cell holding a marker, with the
    // text view on rows 3-10.
    static image_record& marked_text_screen(int32_t foreground) {
        image_record& image = *image_table.destination_image;
        EXPECT_TRUE(image.is_text);
        // The pixels of a text screen are 16-bit cells, one per column and row. Every cell gets
        // the marker so that rows CLS leaves alone can be told apart from cleared rows, which hold
        // a space in the low byte.
        for (int32_t i = 0; i < image.width * image.height; ++i) cells()[i] = marker;
        image.foreground = foreground;
        // Making the text view rows 3 to 10, and not the whole screen, is what separates the
        // methods. CLS 2 clears only that band, while CLS 0 clears all 25 rows.
        image.text_top = 3;
        image.text_bottom = 10;
        // The cursor starts away from home so the test can see CLS move it to column 1 of the text
        // view's top row.
        image.cursor_row = 7;
        image.cursor_col = 9;
        return image;
    }
    // This cast is only meaningful while the destination is a text screen. On a graphics page the
    // same buffer holds one byte per pixel.
    static uint16_t* cells() {
        return reinterpret_cast<uint16_t*>(image_table.destination_image->pixels);
    }
    // Column and row count from 1. On the 80 by 25 start-up screen, cell(80, 25) is index 24 × 80
    // + 79 = 1999, the last cell.
    static uint16_t cell(int32_t col, int32_t row) {
        return cells()[(row - 1) * image_table.destination_image->width + (col - 1)];
    }
    // A mode 12 page filled with colour 7.
    static image_record& grey_page() {
        // The memset writes width × height bytes, which covers the whole page only because mode 12
        // stores one byte per pixel.
        image_record& image = screen(12);
        std::memset(image.pixels, 7, static_cast<size_t>(image.width) * image.height);
        return image;
    }
    // Any value that differs from the cleared cells expected below would serve here.
    static constexpr uint16_t marker = 0x1F41;
};

// These are bits of the passed mask. When colour_given is absent, the colour argument is ignored.
constexpr int32_t method_given = 1, colour_given = 2;

TEST_F(ClearTest, TextMethodsClearTheirRows) {
    const struct {
        int32_t method, passed;
        int32_t first_row, last_row;  // rows filled, besides the bottom row
        bool bottom_row;
    } cases[] = {
        {0, colour_given, 3, 10, true},                  // CLS , 4: text view and the last row
        {0, method_given | colour_given, 1, 25, true},   // CLS 0, 4: everything
        {1, method_given | colour_given, 1, 0, false},   // CLS 1, 4: nothing
        {2, method_given | colour_given, 3, 10, false},  // CLS 2, 4: the text view
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh start-up screen, so nothing left by an earlier case
        // decides the result.
        init_images();
        image_record& image = marked_text_screen(23);
        clear_screen(c.method, 4, c.passed);
        EXPECT_EQ(pending_error.load(), 0u);
        for (int32_t row = 1; row <= 25; ++row) {
            // For CLS 1, last_row is 0, which is below first_row 1, so the range is empty and no
            // row counts as filled.
            const bool filled =
                (row >= c.first_row && row <= c.last_row) || (row == 25 && c.bottom_row);
            // Space, background 4, blink bit and colour 7 from the foreground 23.
            const uint16_t expected = filled ? 0xC720 : marker;
            for (int32_t col = 1; col <= 80; ++col)
                ASSERT_EQ(cell(col, row), expected) << "method " << c.method << " row " << row;
        }
        // Every case, including CLS 1, which fills nothing, leaves the cursor at the top of the
        // text view.
        EXPECT_EQ(image.cursor_row, 3);
        EXPECT_EQ(image.cursor_col, 1);
    }
}

// The table fixes the attribute byte's parts: the 16 bit of the foreground gives the top bit, the
// low three bits of the colour give bits 4 to 6, and the low four bits of the foreground fill the
// rest. For colour 9 and foreground 31 this is 0x80 | 1 << 4 | 15 = 0x9F, so the cell is 0x9F20.
TEST_F(ClearTest, TextAttributeTakesBackgroundFromTheColourAndTheRestFromTheForeground) {
    const struct {
        uint32_t colour;
        int32_t foreground;
        uint16_t cell;
    } cases[] = {
        {4, 23, 0xC720}, {0, 7, 0x0720}, {15, 7, 0x7720}, {9, 31, 0x9F20}, {2, 14, 0x2E20}};
    for (const auto& c : cases) {
        init_images();
        marked_text_screen(c.foreground);
        // Method 0 clears every row, so checking the first and the last cell is enough.
        clear_screen(0, c.colour, method_given | colour_given);
        EXPECT_EQ(cell(1, 1), c.cell) << c.colour << " " << c.foreground;
        EXPECT_EQ(cell(80, 25), c.cell);
    }
    // Without a colour the background (0) is used.
    init_images();
    marked_text_screen(7);
    // With passed 0, the colour argument 0 is ignored, yet the cell still gets background 0 and
    // colour 7.
    clear_screen(0, 0, 0);
    EXPECT_EQ(cell(5, 5), 0x0720);
}

TEST_F(ClearTest, ViewIsClearedAndItsBorderAndSurroundingsKept) {
    image_record& image = grey_page();
    // The angle and text cursor are set away from their defaults so the test can show that CLS
    // resets both.
    image.gfx.draw_angle = 45;
    image.cursor_row = 12;
    image.cursor_col = 30;
    // This draws a view with border colour 1 and no fill. The mask 9 passes the coordinates and
    // the border colour.
    graphics_view(100, 100, 500, 450, 0, 1, 9);
    clear_screen(0, 0, 0);
    page expected(640, 480);
    expected.fill(0, 0, 639, 479, 7);
    // The frame ring is written first and the inside is then overwritten with 0, so only the
    // one-pixel border keeps colour 1.
    expected.fill(99, 99, 501, 451, 1);
    expected.fill(100, 100, 500, 450, 0);
    expect_page(expected);
    // The cursor goes to the middle of the view, relative to its origin: (500 − 100 + 1) / 2 =
    // 200.5 and (450 − 100 + 1) / 2 = 175.5.
    EXPECT_EQ(image.gfx.gfx_x, 200.5f);
    EXPECT_EQ(image.gfx.gfx_y, 175.5f);
    EXPECT_EQ(image.cursor_row, 1);
    EXPECT_EQ(image.cursor_col, 1);
    EXPECT_EQ(image.gfx.draw_angle, 0.0);
}

TEST_F(ClearTest, GraphicsMethodsByViewState) {
    const struct {
        bool view;
        int32_t method, passed;
        uint32_t colour;
        bool whole;  // else only the view (100, 100)-(500, 450)
    } cases[] = {
        {false, 0, 0, 0, true},
        {false, 1, method_given, 0, true},
        {true, 1, method_given, 0, false},
        {true, 0, method_given, 0, true},  // CLS 0 also takes the border
        {true, 0, colour_given, 3, false},
        {true, 0, method_given | colour_given, 12, true},
    };
    for (const auto& c : cases) {
        init_images();
        image_record& image = grey_page();
        // The view's border is drawn before CLS, so the expected page starts with it.
        if (c.view) graphics_view(100, 100, 500, 450, 0, 1, 9);
        clear_screen(c.method, c.colour, c.passed);
        page expected(640, 480);
        expected.fill(0, 0, 639, 479, 7);
        if (c.view) expected.fill(99, 99, 501, 451, 1);
        // A whole-page clear also paints over the border, as in the CLS 0 case with a view.
        if (c.whole)
            expected.fill(0, 0, 639, 479, static_cast<uint8_t>(c.colour));
        else
            expected.fill(100, 100, 500, 450, static_cast<uint8_t>(c.colour));
        SCOPED_TRACE(testing::Message()
                     << "view " << c.view << " method " << c.method << " passed " << c.passed);
        expect_page(expected);
        // The cursor follows the view, not the cleared area: with a view it goes to 200.5, 175.5
        // even when the whole page was cleared. Without a view it goes to 640 / 2 and 480 / 2.
        EXPECT_EQ(image.gfx.gfx_x, c.view ? 200.5f : 320.0f);
        EXPECT_EQ(image.gfx.gfx_y, c.view ? 175.5f : 240.0f);
    }
}

TEST_F(ClearTest, MethodTwoOnGraphicsClearsOnlyTheTextRows) {
    const struct {
        int32_t font;
        int32_t first_pixel_row, last_pixel_row;
    } cases[] = {{16, 32, 159}, {8, 16, 79}, {14, 28, 139}, {9, 16, 79}};
    for (const auto& c : cases) {
        init_images();
        image_record& image = grey_page();
        image.font = c.font;
        image.text_top = 3;
        image.text_bottom = 10;
        // The mask 2 passes the colour. The point also places the graphics cursor, which method 2
        // must leave where it is.
        graphics_pset(10, 20, 9, 2);  // cursor (10, 20)
        clear_screen(2, 5, method_given | colour_given);
        page expected(640, 480);
        expected.fill(0, 0, 639, 479, 7);
        expected.set(10, 20, 9);
        // The point (10, 20) lies inside the cleared band for fonts 8, 9 and 14 and is painted
        // over there. For font 16 it stays colour 9.
        expected.fill(0, c.first_pixel_row, 639, c.last_pixel_row, 5);
        SCOPED_TRACE(testing::Message() << "font " << c.font);
        expect_page(expected);
        EXPECT_EQ(image.gfx.gfx_x, 10.0f);
        EXPECT_EQ(image.gfx.gfx_y, 20.0f);
        // Method 2 still moves the text cursor to the top row of the text view.
        EXPECT_EQ(image.cursor_row, 3);
    }
}

TEST_F(ClearTest, CursorGoesToTheViewCentreInWorldUnits) {
    image_record& image = screen(12);
    graphics_window(-1, -1, 1, 1, 1);
    clear_screen(0, 0, 0);
    // The middle pixel 320 is half a pixel right of the window's centre 319.5, so the world x is
    // (320 − 319.5) / 319.5, not 0.
    EXPECT_FLOAT_EQ(image.gfx.gfx_x, (320 - 319.5f) / 319.5f);
    EXPECT_FLOAT_EQ(image.gfx.gfx_y, (240 - 239.5f) / -239.5f);
}

TEST_F(ClearTest, BadMethodOrColourRaisesIllegalFunctionCallAndClearsNothing) {
    const struct {
        int32_t method;
        uint32_t colour;
        int32_t passed;
    } cases[] = {{3, 0, method_given},
                 {-1, 0, method_given},
                 {0, 16, colour_given},
                 {0, 0xFFFFFFFF, colour_given},
                 {1, 16, method_given | colour_given}};
    for (const auto& c : cases) {
        clear_errors();
        init_images();
        image_record& image = grey_page();
        image.cursor_row = 9;
        clear_screen(c.method, c.colour, c.passed);
        EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call))
            << c.method << " " << c.colour;
        // These checks show the refused call cleared no pixels and left the text cursor unmoved.
        EXPECT_EQ(byte_at(320, 240), 7);
        EXPECT_EQ(byte_at(0, 0), 7);
        EXPECT_EQ(image.cursor_row, 9);
    }
}

TEST_F(ClearTest, ThirtyTwoBitFillsReplacePixelsExactly) {
    const struct {
        bool view;
        int32_t method, passed;
        uint32_t colour;
        uint32_t inside, outside;  // expected inside the view (1, 1)-(2, 1) and elsewhere
    } cases[] = {
        {false, 0, colour_given, 0x00000000, 0x00000000,
         0x00000000},                              // transparent, not "unchanged"
        {false, 0, 0, 0, 0xFF000000, 0xFF000000},  // the background
        {true, 0, colour_given, 0x80FF0000, 0x80FF0000, 0xFF112233},  // no blending inside the view
        {true, 0, method_given | colour_given, 0x00000000, 0x00000000, 0x00000000},
    };
    for (const auto& c : cases) {
        init_images();
        // This is a 4 by 3 image with four bytes per pixel, read through pixel32_at.
        image_record& image = off_screen(4, 3, 32);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 4; ++x) pixel32_at(x, y) = 0xFF112233;
        // The mask 1 gives a view of the two pixels (1, 1) and (2, 1), with no fill and no border.
        if (c.view) graphics_view(1, 1, 2, 1, 0, 0, 1);
        clear_screen(c.method, c.colour, c.passed);
        EXPECT_EQ(pending_error.load(), 0u);
        // After CLS, blending is still on for later drawing; the cases check that the fill itself
        // wrote the colour unblended.
        EXPECT_EQ(image.no_blend, 0);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                // Without a view, every pixel counts as inside.
                const bool in_view = !c.view || (y == 1 && (x == 1 || x == 2));
                EXPECT_EQ(pixel32_at(x, y), in_view ? c.inside : c.outside)
                    << std::hex << c.colour << " at " << x << "," << y;
            }
    }
}

TEST_F(ClearTest, ThirtyTwoBitMethodTwoAndNoBlendKept) {
    image_record& image = off_screen(4, 24, 32);
    image.no_blend = 1;
    image.font = 8;
    image.text_top = 2;
    image.text_bottom = 2;
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 4; ++x) pixel32_at(x, y) = 0xFF112233;
    // With font 8 and text row 2 only, method 2 clears pixel rows 8 to 15. The alpha 0x40 colour
    // is stored as it is, not blended.
    clear_screen(2, 0x40000000, method_given | colour_given);
    for (int32_t y = 0; y < 24; ++y)
        EXPECT_EQ(pixel32_at(3, y), y >= 8 && y <= 15 ? 0x40000000u : 0xFF112233u) << y;
    // CLS leaves the image's own no_blend setting as it found it.
    EXPECT_EQ(image.no_blend, 1);
}

TEST_F(ClearTest, PendingErrorMakesItDoNothing) {
    image_record& image = grey_page();
    raise_error(error_code::file_not_found);
    // While an error is pending, clear_screen returns before touching pixels or the cursor.
    clear_screen(0, 0, method_given);
    EXPECT_EQ(byte_at(5, 5), 7);
    EXPECT_EQ(image.gfx.gfx_x, 320.0f);
}

}  // namespace

namespace {

// After a line filled to its last column, CLS homes the cursor with no wrap
// held: CSRLIN answers 1 and the next PRINT starts on row 1.
TEST_F(ClearTest, ClsDropsAHeldLineWrap) {
    for (const int32_t mode : {0, 12}) {
        init_images();
        // Mode 0 uses the start-up text screen, whose width is counted in cells. Mode 12 counts
        // 640 pixels, which is 80 columns of 8 pixels.
        image_record& image = mode == 0 ? *image_table.destination_image : screen(mode);
        const int32_t columns = mode == 0 ? image.width : image.width / 8;
        image.cursor_row = 5;
        image.cursor_col = 1;
        // A string exactly one row long fills the row to its last column and leaves a wrap held,
        // not yet taken.
        const std::string full_line(static_cast<size_t>(columns), 'A');
        print_string(string_from_text(full_line.c_str()), 0);
        ASSERT_EQ(image.wrap_state, 1) << mode;
        clear_screen(0, 0, 0);
        EXPECT_EQ(image.wrap_state, 0) << mode;
        EXPECT_EQ(cursor_row_of(), 1) << mode;
        EXPECT_EQ(cursor_col_of(0), 1) << mode;
        // The next PRINT starts at row 1, column 1, and then moves the cursor one column to 2.
        print_string(string_from_text("B"), 0);
        EXPECT_EQ(image.cursor_row, 1) << mode;
        EXPECT_EQ(image.cursor_col, 2) << mode;
    }
}

// The soft-key line that CLS redraws on a 32-bit screen blends its ink like
// any other output: half-transparent white on black is grey.
TEST_F(ClearTest, SoftKeyLineAfterClsOnA32BitScreenIsBlended) {
    const int32_t handle = new_image(96, 32, 32, 1);
    screen_mode(handle, 0, 0, 0, 0, 1);
    image_record& image = *image_table.destination_image;
    ASSERT_EQ(image.bytes_per_pixel, 4);
    // The cast is needed because 0x80FFFFFF is above the largest int32_t.
    image.foreground = static_cast<int32_t>(0x80FFFFFFu);
    image.background = 0xFF000000u;
    key_line_show();
    clear_screen(0, 0, 0);
    const int32_t h = font_height(image.font);
    // This is the top pixel row of the last whole text row. With a font height of 8 on this
    // 32-pixel image, it would be (32 / 8 − 1) × 8 = 24.
    const int32_t last_row_top = (image.height / h - 1) * h;
    std::set<uint32_t> seen;
    for (int32_t y = last_row_top; y < last_row_top + h; ++y)
        for (int32_t x = 0; x < image.width; ++x) seen.insert(pixel32_at(x, y));
    // The grey comes from blending: each channel of 0xFF over 0x00 is halved to 0x7F, and alpha
    // becomes 1 − 0.5 × 0 = 1, giving 0xFF7F7F7F.
    EXPECT_EQ(seen, (std::set<uint32_t>{0xFF000000u, 0xFF7F7F7Fu}));
    EXPECT_EQ(image.no_blend, 0);
    // Hiding the key line keeps it from showing up in later tests.
    key_line_hide();
}

}  // namespace
