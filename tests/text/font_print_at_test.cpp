// Text at a pixel position: glyphs of the built-in fonts drawn from the
// mapped position and clipped to the view; on text images, printed at a row
// and column with the cursor put back.
#include <gtest/gtest.h>

#include "runtime/api/graphics.h"
#include "runtime/api/images.h"
#include "runtime/api/text.h"
#include "runtime/frame/error_codes.h"
#include "runtime/text/glyph_tables.h"
#include "text/text_fixture.h"

using namespace basic_runtime;

namespace {

class PrintAt : public TextFixture {
  protected:
    // The mode-12 page in font 16, colour 14 on 1.
    image_record& graphics_page(int32_t fill_mode) {
        image_record& r = screen(12);
        r.foreground = 14;
        r.background = 1;
        r.text_fill_mode = static_cast<uint8_t>(fill_mode);
        return r;
    }
    // What glyph c of the 8 x 16 font puts at (column, row) by fill mode;
    // -1 where it draws nothing.
    static int expected(uint8_t c, int column, int row, int fill_mode) {
        const bool ink = glyph_8x16[c * 128 + row * 8 + column] != 0;
        if (ink) return fill_mode == 2 ? -1 : 14;
        return fill_mode == 1 ? -1 : 1;
    }
    // Checks the 16 x 16 block of "Ab" from (x0, y0), where pixels with x
    // beyond clip_x2 must stay 0.
    void expect_block(image_record& r, int x0, int y0, int fill_mode, int clip_x2 = 639) {
        const uint8_t text[2] = {'A', 'b'};
        for (int i = 0; i < 2; ++i) {
            for (int row = 0; row < 16; ++row) {
                for (int column = 0; column < 8; ++column) {
                    const int x = x0 + 8 * i + column, y = y0 + row;
                    const int want = x > clip_x2 ? 0 : expected(text[i], column, row, fill_mode);
                    ASSERT_EQ(byte_at(r, x, y), want < 0 ? 0 : want) << "x " << x << " y " << y;
                }
            }
        }
    }
    static void expect_blank_frame(image_record& r, int x0, int y0) {
        for (int x = x0 - 1; x <= x0 + 16; ++x) {
            EXPECT_EQ(byte_at(r, x, y0 - 1), 0) << x;
            EXPECT_EQ(byte_at(r, x, y0 + 16), 0) << x;
        }
        for (int y = y0; y < y0 + 16; ++y) {
            EXPECT_EQ(byte_at(r, x0 - 1, y), 0) << y;
            EXPECT_EQ(byte_at(r, x0 + 16, y), 0) << y;
        }
    }
};

TEST_F(PrintAt, FillModeThreeFillsTheBlockWithBothGlyphs) {
    image_record& r = graphics_page(3);
    print_at(10, 20, temp_of("Ab"), 0, 0);
    EXPECT_EQ(take_error(), 0u);
    expect_block(r, 10, 20, 3);
    expect_blank_frame(r, 10, 20);
    EXPECT_EQ(r.gfx.gfx_x, 10.0f);  // the cursor stays at the given position
    EXPECT_EQ(r.gfx.gfx_y, 20.0f);
}

TEST_F(PrintAt, OtherFillModesDrawOnlyInkOrOnlyPaper) {
    for (int mode : {1, 2}) {
        reset();
        image_record& r = graphics_page(mode);
        print_at(10, 20, temp_of("Ab"), 0, 0);
        expect_block(r, 10, 20, mode);
    }
}

TEST_F(PrintAt, ViewMovesAndClipsTheText) {
    image_record& r = graphics_page(3);
    graphics_view(100, 100, 500, 450, 0, 0, 1);
    print_at(10, 20, temp_of("Ab"), 0, 0);
    expect_block(r, 110, 120, 3);
    expect_blank_frame(r, 110, 120);

    print_at(395, 200, temp_of("Ab"), 0, 0);  // from x = 495: past 500 is outside
    expect_block(r, 495, 300, 3, 500);
}

TEST_F(PrintAt, StepMovesFromTheGraphicsCursor) {
    image_record& r = graphics_page(3);
    r.gfx.gfx_x = 4;
    r.gfx.gfx_y = 5;
    print_at(6, 15, temp_of("Ab"), 0, 1);
    expect_block(r, 10, 20, 3);
    EXPECT_EQ(r.gfx.gfx_x, 10.0f);
    EXPECT_EQ(r.gfx.gfx_y, 20.0f);
}

TEST_F(PrintAt, PositionRoundsHalvesToEven) {
    image_record& r = graphics_page(3);
    print_at(10.5f, 19.5f, temp_of("Ab"), 0, 0);
    expect_block(r, 10, 20, 3);
}

TEST_F(PrintAt, AnotherImagesSettingsDrawOnTheDestination) {
    graphics_page(3);
    const int32_t other = new_image(64, 64, 12, 1);
    image_record& o = *image_at(-other);
    o.foreground = 14;
    o.background = 1;
    o.text_fill_mode = 3;
    o.gfx.coord_mode = 1;
    o.gfx.view_origin_x = 5;
    o.gfx.view_origin_y = 10;
    print_at(5, 10, temp_of("Ab"), other, 2);
    EXPECT_EQ(take_error(), 0u);
    expect_block(*image_at(image_table.page_table[0]), 10, 20, 3);
    EXPECT_EQ(o.gfx.gfx_x, 5.0f);
    EXPECT_EQ(image_at(image_table.page_table[0])->gfx.gfx_x, 320.0f);  // the destination's stays
}

TEST_F(PrintAt, EmptyTextAndBadHandle) {
    image_record& r = graphics_page(3);
    print_at(10, 20, temp_of(""), 0, 0);
    EXPECT_EQ(r.gfx.gfx_x, 320.0f);
    print_at(10, 20, temp_of("Ab"), -300, 2);
    EXPECT_EQ(take_error(), number(error_code::invalid_handle));
    EXPECT_EQ(byte_at(r, 10, 20), 0);
}

TEST_F(PrintAt, TextImagePrintsAtRowAndColumnAndPutsTheCursorBack) {
    at(5, 7);
    print_at(10.9f, 3.2f, temp_of("Hi"), 0, 0);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(row_text(3, 10, 11), "Hi");
    EXPECT_EQ(image_table.destination_image->cursor_row, 5);
    EXPECT_EQ(image_table.destination_image->cursor_col, 7);
}

}  // namespace
