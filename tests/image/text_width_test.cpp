// The width statement, the restart's screen reset, font metrics and the
// built-in images of start-up.
#include <gtest/gtest.h>

#include "image_fixture.h"
#include "runtime/api/images.h"
#include "runtime/api/screen.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/font_metrics.h"
#include "runtime/image/printer_width.h"

using namespace basic_runtime;

namespace {

class ScreenWidth : public ImageFixture {
  protected:
    // The flags argument says which dimensions are given: 3 passes both columns and rows, 1
    // columns only and 2 rows only, with the unused one sent as 0. Device 0 is the screen.
    static void width(int32_t cols, int32_t rows) { text_width(0, cols, rows, 3); }
    static void width_cols(int32_t cols) { text_width(0, cols, 0, 1); }
    static void width_rows(int32_t rows) { text_width(0, 0, rows, 2); }
    // Checks all eight text pages against one grid. page_bytes is each page's stride into
    // emulated_screen.text_memory. A page lies inside that 64 KB block only if its end, (n + 1) *
    // page_bytes, is at most 65536; later pages must own their own pixels. At 4096 bytes all eight
    // fit, since 8 * 4096 = 65536.
    static void expect_text_screen(int32_t cols, int32_t rows, int32_t font, int32_t page_bytes) {
        ASSERT_EQ(image_table.page_table.size(), 8u);
        for (int n = 0; n < 8; ++n) {
            const image_record& p = page(n);
            SCOPED_TRACE(n);
            EXPECT_TRUE(p.is_text);
            EXPECT_EQ(p.width, cols);
            EXPECT_EQ(p.height, rows);
            EXPECT_EQ(p.font, font);
            EXPECT_EQ(p.text_bottom, rows - 1);
            if ((n + 1) * page_bytes <= 65536) {
                EXPECT_EQ(p.pixels, emulated_screen.text_memory + n * page_bytes);
                EXPECT_FALSE(p.ownership_flags & owns_pixels);
            } else {
                EXPECT_TRUE(p.ownership_flags & owns_pixels);
            }
        }
        // After a text screen is built, the shown page and the drawing page are both page 0.
        EXPECT_EQ(image_table.display_slot, image_table.page_table[0]);
        EXPECT_EQ(image_table.destination_slot, image_table.page_table[0]);
    }
};

TEST_F(ScreenWidth, PrinterWidth) {
    // On device 2 only the column count is accepted: flags must be 1, and 0 or 256 columns are
    // refused. Devices 1 and 3 are refused outright.
    text_width(2, 132, 0, 1);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(printer_width, 132);
    const struct {
        int32_t device, cols, flags;
    } refused[] = {{2, 0, 1}, {2, 256, 1}, {2, 80, 3}, {2, 80, 2}, {1, 80, 1}, {3, 80, 1}};
    for (const auto& c : refused) {
        text_width(c.device, c.cols, 25, c.flags);
        EXPECT_EQ(take_error(), number(error_code::illegal_function_call))
            << c.device << " " << c.cols << " " << c.flags;
    }
    // The refused calls leave the last accepted width in place.
    EXPECT_EQ(printer_width, 132);
    // printer_width is global state, so the test sets it back to 80 before it ends.
    printer_width = 80;
}

TEST_F(ScreenWidth, ScreenNeedsADimension) {
    const struct {
        int32_t cols, rows, flags;
    } refused[] = {{80, 25, 0}, {0, 25, 3}, {80, -1, 3}, {0, 0, 1}};
    for (const auto& c : refused) {
        text_width(0, c.cols, c.rows, c.flags);
        EXPECT_EQ(take_error(), number(error_code::illegal_function_call))
            << c.cols << " " << c.rows << " " << c.flags;
    }
    expect_text_screen(80, 25, 16, 4096);
}

TEST_F(ScreenWidth, TextGridsBeyondWhatTheCursorHoldsAreRefused) {
    // The text cursor and the text view keep rows and columns in 16 signed
    // bits: 32767 is the most either may be.
    const struct {
        int32_t cols, rows, flags;
    } refused[] = {{32768, 25, 3}, {65535, 0, 1}, {80, 32768, 3}, {0, 32768, 2}};
    for (const auto& c : refused) {
        text_width(0, c.cols, c.rows, c.flags);
        EXPECT_EQ(take_error(), number(error_code::illegal_function_call))
            << c.cols << " " << c.rows;
        // Each refusal leaves the start-up grid untouched.
        expect_text_screen(80, 25, 16, 4096);
    }
    // The largest column count is accepted. Its page needs 32767 * 2 * 2 = 131068 bytes, more than
    // the 65536-byte block, so every page, page 0 included, owns its pixels.
    width(32767, 2);
    EXPECT_EQ(take_error(), 0u);
    expect_text_screen(32767, 2, 16, 32767 * 2 * 2);
}

TEST_F(ScreenWidth, TextScreenSizes) {
    const struct {
        int32_t cols, rows, flags;
        int32_t want_cols, want_rows, font, page_bytes;
    } cases[] = {
        {40, 0, 1, 40, 25, 17, 2048},
        {0, 43, 2, 80, 43, 14, 6880},
        {80, 50, 3, 80, 50, 8, 8000},
        {40, 50, 3, 40, 50, 9, 4000},
        {80, 30, 3, 80, 30, 16, 4800},
        {100, 60, 3, 100, 60, 8,
         12000},  // five pages fit in emulated_screen.text_memory, three are separate
    };
    for (const auto& c : cases) {
        // Each case starts from the start-up screen, so one case's grid can't pick the next case's
        // result.
        init_images();
        text_width(0, c.cols, c.rows, c.flags);
        EXPECT_EQ(take_error(), 0u);
        SCOPED_TRACE(testing::Message() << c.cols << " x " << c.rows);
        expect_text_screen(c.want_cols, c.want_rows, c.font, c.page_bytes);
        // A value of -1 in the pending fields means no text-size request is left waiting once the
        // grid is applied.
        EXPECT_EQ(emulated_screen.pending_text_cols, -1);
        EXPECT_EQ(emulated_screen.pending_text_rows, -1);
        EXPECT_EQ(emulated_screen.pending_text_font, -1);
    }
}

TEST_F(ScreenWidth, SeparateTextPagesAreFilledWithSpaces) {
    // At 100 x 60 a page takes 12000 bytes, and 6 * 12000 exceeds 65536, so pages 5 to 7 are
    // separate. Page 7 is one of these.
    width(100, 60);
    const image_record& last = page(7);
    // A separate page is filled with character 0x20 and attribute 0x07 pairs. Its last byte, index
    // 11999, is an attribute.
    EXPECT_EQ(last.pixels[0], 0x20);
    EXPECT_EQ(last.pixels[2 * 100 * 60 - 1], 0x07);
}

TEST_F(ScreenWidth, SameTextGridChangesNothing) {
    width(80, 25);
    const int32_t slot = image_table.page_table[0];
    // A marker written into page 0 shows whether the page was rebuilt.
    page(0).pixels[0] = 'X';
    width(80, 25);
    // Asking again for the same grid, in full or by columns alone, must keep the same slot and
    // contents.
    width_cols(80);
    EXPECT_EQ(image_table.page_table[0], slot);
    EXPECT_EQ(page(0).pixels[0], 'X');
}

TEST_F(ScreenWidth, ScreenZeroAfterAnEightyByFiftyRequest) {
    screen(12);
    width(80, 50);  // no font gives 50 rows on 480 pixels: text mode
    EXPECT_EQ(take_error(), 0u);
    screen(0);
    // screen(0) keeps the 80 x 50 grid that the earlier request set up.
    expect_text_screen(80, 50, 8, 8000);
}

TEST_F(ScreenWidth, ScreenZeroKeepsTheTextGridsOfSomeScreens) {
    // The grid of the screen being replaced picks the text size: a few grids
    // are kept, everything else becomes 80 x 25.
    const struct {
        int32_t mode, width, height, font;  // mode 32: a user image as the screen
        int32_t cols, rows, text_font, page_bytes;
    } cases[] = {
        {1, 0, 0, 0, 40, 25, 17, 2048},     {13, 0, 0, 0, 40, 25, 17, 2048},
        {9, 0, 0, 8, 80, 43, 8, 6880},      {12, 0, 0, 0, 80, 25, 16, 4096},
        {12, 0, 0, 8, 80, 25, 16, 4096},    {32, 640, 400, 8, 80, 50, 8, 8000},
        {32, 320, 400, 8, 40, 50, 9, 4000}, {32, 320, 344, 8, 40, 43, 9, 3440},
    };
    for (const auto& c : cases) {
        init_images();
        if (c.mode == 32) {
            // Mode 32 cases make a 32-bit user image and make it the screen.
            screen(new_image(c.width, c.height, 32, 1));
        } else {
            screen(c.mode);
        }
        // A font set on page 0 changes the grid that screen(0) sees. For example, 640 x 400 with
        // the 8-pixel font is 80 x 50, which is kept; mode 12 with that font is not, and it
        // becomes 80 x 25.
        if (c.font != 0) apply_font(c.font, &page(0));
        screen(0);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " font " << c.font);
        expect_text_screen(c.cols, c.rows, c.text_font, c.page_bytes);
    }
}

TEST_F(ScreenWidth, ColumnsOrRowsAloneKeepTheOtherFromTheOldGrid) {
    width(80, 43);
    screen(12);
    // 80 columns fit mode 12 with the 16-pixel font already in use: nothing changes.
    width_cols(80);
    // Columns alone that match the current grid leave the graphics mode in place.
    EXPECT_EQ(page(0).mode, 12);
    width_cols(40);
    EXPECT_EQ(take_error(), 0u);
    // The rows come from mode 12's grid with its 16-pixel font, not from the 43-row text screen
    // set before screen(12).
    expect_text_screen(40, 25, 17, 2048);  // the old grid was 80 x 30, not 43 rows
}

TEST_F(ScreenWidth, FortyByTwentyFiveInMode12BecomesText) {
    screen(12);
    // 40 x 25 is a text size, so the request in mode 12 switches to a text screen.
    width(40, 25);
    EXPECT_EQ(take_error(), 0u);
    expect_text_screen(40, 25, 17, 2048);
}

TEST_F(ScreenWidth, EightyBySixtyInMode12) {
    screen(12);
    // Page 2 is made so the test can check later that it is thrown away.
    page_image(2);
    image_record& p = page(0);
    p.foreground = 4;
    p.background = 1;
    byte_at(p, 5, 5) = 9;
    p.gfx.view_x2 = 300;
    // 480 pixels / 60 rows = 8, so mode 12 stays and takes the 8-pixel font.
    width(80, 60);
    EXPECT_EQ(take_error(), 0u);
    image_record& q = page(0);
    EXPECT_EQ(q.mode, 12);
    EXPECT_EQ(q.font, 8);
    EXPECT_EQ(q.text_bottom, 59);
    EXPECT_EQ(q.foreground, 4);
    EXPECT_EQ(q.background, 1u);
    // The colours survive the resize, but the pixels and the view are reset to the full 640-pixel
    // width.
    EXPECT_EQ(byte_at(q, 5, 5), 0) << "the page is cleared";
    EXPECT_EQ(q.gfx.view_x2, 639);
    EXPECT_EQ(q.gfx.coord_mode, 0);
    EXPECT_EQ(image_table.page_table[2], 0) << "other pages are discarded";

    screen(11);
    // Switching to mode 11 keeps the 80 x 60 grid, so the 8-pixel font stays.
    EXPECT_EQ(page(0).font, 8) << "the old grid was 80 x 60";
    EXPECT_EQ(page(0).text_bottom, 59);
    screen(0);
    // 80 x 60 is not among the grids screen(0) keeps, so the text screen falls back to 80 x 25.
    expect_text_screen(80, 25, 16, 4096);
}

TEST_F(ScreenWidth, DiscardedPagesLeaveTheCurrentImages) {
    screen(12);
    screen_mode(0, 0, 0, 1, 0, 4 | 8);  // draw on 0, show 1
    set_source(2);
    width(80, 60);
    // Once pages 1 and 2 are discarded, the display, source and destination slots all point back
    // to page 0.
    EXPECT_EQ(image_table.display_slot, image_table.page_table[0]);
    EXPECT_EQ(image_table.source_slot, image_table.page_table[0]);
    EXPECT_EQ(image_table.destination_slot, image_table.page_table[0]);
    EXPECT_EQ(image_table.page_table[1], 0);
    EXPECT_EQ(image_table.page_table[2], 0);
}

TEST_F(ScreenWidth, GraphicsFonts) {
    const struct {
        int32_t mode, cols, rows, flags, font;
    } cases[] = {
        {12, 80, 30, 3, 16},                      // already the font: nothing
        {12, 0, 60, 2, 8},   {11, 80, 0, 1, 16},  // columns only keep a tall font
        {9, 0, 43, 2, 8},                         // 350 pixels, 43 rows
        {9, 0, 25, 2, 14},   {10, 80, 0, 1, 14}, {1, 40, 25, 3, 8}, {13, 0, 25, 2, 8},
    };
    for (const auto& c : cases) {
        init_images();
        screen(c.mode);
        text_width(0, c.cols, c.rows, c.flags);
        EXPECT_EQ(take_error(), 0u);
        EXPECT_EQ(page(0).mode, c.mode) << c.mode;
        EXPECT_EQ(page(0).font, c.font) << c.mode << ": " << c.cols << " x " << c.rows;
    }
}

TEST_F(ScreenWidth, ColumnsOnlyAfterAnEightPixelFont) {
    screen(9);
    width_rows(43);
    ASSERT_EQ(page(0).font, 8);
    width_cols(80);
    // A columns-only request keeps a font already reduced to 8 pixels rather than going back to a
    // taller one.
    EXPECT_EQ(page(0).font, 8) << "an 8-pixel font stays";
}

TEST_F(ScreenWidth, TextRequestsFromGraphicsModesMustBeTextSizes) {
    const struct {
        int32_t cols, rows, flags;
    } refused[] = {{60, 25, 3}, {80, 24, 3}, {41, 0, 1}, {0, 31, 2}};
    for (const auto& c : refused) {
        screen(12);
        text_width(0, c.cols, c.rows, c.flags);
        EXPECT_EQ(take_error(), number(error_code::illegal_function_call))
            << c.cols << " x " << c.rows;
        EXPECT_EQ(page(0).mode, 12);
        EXPECT_EQ(emulated_screen.pending_text_cols, -1);
    }
    screen(1);
    width_rows(43);  // only the rows request is set; the columns come from the old 40 x 25
    // Each page is 40 * 43 * 2 = 3440 bytes.
    expect_text_screen(40, 43, 15, 3440);
}

TEST_F(ScreenWidth, UserImageScreenIsResized) {
    const int32_t h = new_image(320, 200, 32, 1);
    screen(h);
    image_table.destination_image->foreground = 0xFF00FF00;
    image_table.destination_image->background = 0xFF0000FF;
    pixel32_at(record(h), 0, 0) = 0xFFFFFFFF;
    // The user image grows to fit 80 x 30 with the 16-pixel font: 80 * 8 = 640 wide and 30 * 16 =
    // 480 high.
    width(80, 30);
    EXPECT_EQ(take_error(), 0u);
    const image_record& r = record(h);
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 480);
    // Both the first and the last pixel of the enlarged image are cleared, while its colours are
    // kept.
    EXPECT_EQ(pixel32_at(record(h), 0, 0), 0u);
    EXPECT_EQ(pixel32_at(record(h), 639, 479), 0u);
    EXPECT_EQ(r.foreground, static_cast<int32_t>(0xFF00FF00));
    EXPECT_EQ(r.background, 0xFF0000FFu);
    EXPECT_EQ(r.font, 16);
    EXPECT_EQ(r.text_bottom, 29);
    EXPECT_EQ(r.gfx.view_x2, 639);
    // With a user image as the screen, the destination slot holds the negated handle.
    EXPECT_EQ(image_table.destination_slot, -h);
}

TEST_F(ScreenWidth, UserImageScreenRefusals) {
    const int32_t h = new_image(320, 200, 256, 1);
    screen(h);
    // At 8 pixels per column, 40000 columns need an image 320000 pixels wide, which is refused.
    width_cols(40000);  // 320000 pixels: more than an image can hold
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    // 40 columns * 8 = 320 pixels wide and 12 rows * 16 = 192 pixels high.
    width(40, 12);  // 320 x 192
    EXPECT_EQ(record(h).height, 192);
    EXPECT_EQ(record(h).width, 320);
}

TEST_F(ScreenWidth, WidthClearsTheStartUpFlag) {
    width(80, 25);
    EXPECT_EQ(emulated_screen.startup_screen, 0);
}

TEST_F(ScreenWidth, ResetScreen) {
    screen(12);
    set_palette_colour(1, 0x00123456, 0, 0);
    // The reset brings back an 80 x 25 text screen with foreground 7 and the default palette,
    // undoing the palette change.
    reset_screen();
    EXPECT_EQ(take_error(), 0u);
    expect_text_screen(80, 25, 16, 4096);
    EXPECT_EQ(image_table.destination_image->foreground, 7);
    EXPECT_EQ(image_table.destination_image->palette[1], 0xFF0000AAu);

    width(40, 25);
    // Even after a 40-column grid, the reset always comes back to 80 x 25.
    reset_screen();
    expect_text_screen(80, 25, 16, 4096);
}

TEST(ScreenFonts, BuiltInFontMetrics) {
    init_font_metrics();
    const struct {
        int32_t handle, width, height;
    } cases[] = {{8, 8, 8},  {14, 8, 14}, {16, 8, 16}, {9, 16, 8}, {15, 16, 14}, {17, 16, 16},
                 {10, 0, 0}, {0, 0, 0},   {48, 0, 0},  {49, 0, 0}, {-1, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(font_width(c.handle), c.width) << c.handle;
        EXPECT_EQ(font_height(c.handle), c.height) << c.handle;
    }
    EXPECT_EQ(font_metrics.font_width_table.size(), 49u);
    // Each of the six built-in handles carries flag value 16.
    for (int32_t h : {8, 9, 14, 15, 16, 17})
        EXPECT_EQ(font_metrics.font_flags_table[static_cast<size_t>(h)], 16);
}

using ScreenStartUp = ImageFixture;

TEST_F(ScreenStartUp, BuiltInImages) {
    create_builtin_images();
    const int32_t small = builtin_image_handles[0], large = builtin_image_handles[1];
    EXPECT_EQ(image_width(small, 1), 16);
    EXPECT_EQ(image_height(small, 1), 16);
    EXPECT_EQ(image_width(large, 1), 32);
    // pixel_size 4 means 4 bytes per pixel: a 32-bit image.
    EXPECT_EQ(pixel_size(large, 1), 4);
    // The disc: opaque white in the middle, transparent in the corners.
    EXPECT_EQ(pixel32_at(record(small), 8, 8), 0xFFFFFFFFu);
    EXPECT_EQ(pixel32_at(record(small), 0, 0), 0u);
    // The checkerboard: 4 x 4 squares.
    EXPECT_EQ(pixel32_at(record(large), 0, 0), pixel32_at(record(large), 3, 3));
    EXPECT_NE(pixel32_at(record(large), 0, 0), pixel32_at(record(large), 4, 0));
    // The top byte is alpha; 0xFF means the checkerboard is fully opaque.
    EXPECT_EQ(pixel32_at(record(large), 0, 0) >> 24, 0xFFu);
    EXPECT_EQ(take_error(), 0u);
}

}  // namespace
