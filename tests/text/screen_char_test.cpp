// The SCREEN function: characters and colours read back from text cells
// and from glyphs drawn on graphics pages.
#include "runtime/api/text.h"
#include "runtime/frame/error_codes.h"
#include "text/text_fixture.h"

using namespace basic_runtime;

namespace {

using ScreenCharTest = TextFixture;

TEST_F(ScreenCharTest, TextCellCharacterAndAttribute) {
    cell(7, 3)[0] = 'Q';
    cell(7, 3)[1] = 0x5A;
    EXPECT_EQ(screen_char(3, 7, 0, 0), 'Q');
    EXPECT_EQ(screen_char(3, 7, 1, 1), 0x5A);
    EXPECT_EQ(screen_char(3, 7, 1, 0), 'Q');  // a flag not passed does not count
    EXPECT_EQ(screen_char(3, 7, 0, 1), 'Q');
    EXPECT_EQ(screen_char(25, 80, 0, 0), ' ');
    EXPECT_EQ(take_error(), 0u);
}

TEST_F(ScreenCharTest, PositionOutsideTheGridRaisesIllegalFunctionCall) {
    const struct {
        int32_t mode, row, col;
    } cases[] = {{0, 0, 1},   {0, 26, 1},  {0, 1, 0}, {0, 1, 81},
                 {12, 31, 1}, {12, 1, 81}, {12, 0, 5}};
    for (const auto& c : cases) {
        screen(c.mode);
        EXPECT_EQ(screen_char(c.row, c.col, 0, 0), 0);
        EXPECT_EQ(take_error(), number(error_code::illegal_function_call))
            << c.mode << ": " << c.row << "," << c.col;
    }
}

TEST_F(ScreenCharTest, GlyphOnTheModeTwelvePageReadsBack) {
    screen(12);
    at(30, 1);
    print("P");
    EXPECT_EQ(screen_char(30, 1, 0, 0), 'P');
    EXPECT_EQ(screen_char(30, 1, 1, 1), 15);
    // A cell without any non-zero pixel.
    EXPECT_EQ(screen_char(29, 1, 0, 0), 32);
    EXPECT_EQ(screen_char(29, 1, 1, 1), 1);
    EXPECT_EQ(take_error(), 0u);
}

TEST_F(ScreenCharTest, EveryNonZeroPixelIsInk) {
    image_record& r = screen(12);
    r.foreground = 14;
    r.background = 2;
    at(4, 4);
    print("P");
    // The paper counts as ink too: the cell is a full block.
    EXPECT_EQ(screen_char(4, 4, 0, 0), 219);
    EXPECT_EQ(screen_char(4, 4, 1, 1), 2);  // the first non-zero pixel is paper
    // A pattern that is no glyph: one pixel in the top-left corner.
    byte_at(r, 8, 16) = 9;
    EXPECT_EQ(screen_char(2, 2, 0, 0), 32);
    EXPECT_EQ(screen_char(2, 2, 1, 1), 0);
}

TEST_F(ScreenCharTest, FontsEightAndFourteen) {
    screen(13);  // font 8
    at(25, 40);
    print("&");
    EXPECT_EQ(screen_char(25, 40, 0, 0), '&');
    EXPECT_EQ(screen_char(25, 40, 1, 1), 15);
    screen(9);  // 640 x 350, font 14
    at(25, 80);
    print("k");
    EXPECT_EQ(screen_char(25, 80, 0, 0), 'k');
    EXPECT_EQ(take_error(), 0u);
}

TEST_F(ScreenCharTest, OtherFontsCannotBeRead) {
    image_record& r = screen(12);
    r.font = 17;
    EXPECT_EQ(screen_char(1, 1, 0, 0), 0);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    r.font = 40;
    EXPECT_EQ(screen_char(1, 1, 0, 0), 0);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
}

TEST_F(ScreenCharTest, ReadsTheSourceImage) {
    screen(12);
    at(1, 1);
    print("S");
    const int32_t other = create_image(640, 480, 12);
    ASSERT_NE(other, 0);
    set_destination_slot(other);
    EXPECT_EQ(screen_char(1, 1, 0, 0), 'S');
    set_source_slot(other);
    EXPECT_EQ(screen_char(1, 1, 0, 0), 32);
}

}  // namespace
