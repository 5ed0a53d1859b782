// The line end and scrolling of the text view on text and graphics images.
#include <string>

#include "runtime/api/text.h"
#include "runtime/text/glyph_tables.h"
#include "text/text_fixture.h"

using namespace basic_runtime;

namespace {

using TextScrollTest = TextFixture;

// Every cell of row n holds '@' + n (row 1 shows 'A', row 5 shows 'E') with attribute 0x1E. This
// makes each row's origin readable after the scroll.
TEST_F(TextScrollTest, TextViewScrollsWithTheFillAttribute) {
    image_record& r = *image_table.destination_image;
    for (int32_t row = 1; row <= 25; ++row)
        for (int32_t col = 1; col <= 80; ++col) {
            cell(col, row)[0] = static_cast<uint8_t>('@' + row);
            cell(col, row)[1] = 0x1E;
        }
    // The view is rows 3 to 5, and the cursor sits on its last row, so new_line scrolls only those
    // rows. Row 3 takes D from row 4, row 4 takes E from row 5, and row 5 is cleared. Rows 2 and 6
    // lie outside the view and keep B and F.
    view_print(3, 5, 1);
    r.foreground = 20;  // blinking 4
    r.background = 9;   // only its low 3 bits count for the freed row
    at(5, 40);
    new_line();
    EXPECT_EQ(r.cursor_row, 5);
    EXPECT_EQ(r.cursor_col, 1);
    EXPECT_EQ(row_text(2), std::string(80, 'B'));
    EXPECT_EQ(row_text(3), std::string(80, 'D'));
    EXPECT_EQ(row_text(4), std::string(80, 'E'));
    EXPECT_EQ(row_text(5), std::string(80, ' '));
    EXPECT_EQ(row_text(6), std::string(80, 'F'));
    for (int32_t col = 1; col <= 80; ++col) {
        // 0x94 is 148 = 18 * 8 + 4. Row 4 keeps 0x1E because moved rows carry their own
        // attributes; only the freed row takes the fill attribute.
        ASSERT_EQ(attr_at(col, 5), 0x94);  // ((1 * 2 + 16) * 8 + 4)
        ASSERT_EQ(attr_at(col, 4), 0x1E);
    }
}

// Row 10 is not the last row of the full-screen view, so nothing scrolls and the text on row 1
// stays.
TEST_F(TextScrollTest, NewLineInsideTheViewOnlyMovesTheCursor) {
    print("keep");
    at(10, 30);
    new_line();
    EXPECT_EQ(image_table.destination_image->cursor_row, 11);
    EXPECT_EQ(image_table.destination_image->cursor_col, 1);
    EXPECT_EQ(row_text(1, 1, 4), "keep");
}

// In mode 12 the page is 640 x 480 with 16-pixel text rows, so row 30 covers y 464 to 479 (29 * 16
// = 464). The one-row view there is cleared to 0, and every other row keeps the fill value 3. The
// loop samples every seventh column.
TEST_F(TextScrollTest, OneRowViewOnTheModeTwelvePageClearsItsRow) {
    image_record& r = screen(12);
    fill_pixels(r, 3);
    view_print(30, 30, 1);
    new_line();
    EXPECT_EQ(r.cursor_row, 30);
    EXPECT_EQ(r.cursor_col, 1);
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; x += 7)
            ASSERT_EQ(byte_at(r, x, y), y >= 464 ? 0 : 3) << x << "," << y;

    // The prompt of the program's end: white on black, 8 x 16 glyphs.
    const std::string prompt = "Press any key to continue";
    print(prompt);
    // The prompt has 25 characters, so the cursor ends in column 26.
    EXPECT_EQ(r.cursor_col, 26);
    for (size_t i = 0; i < prompt.size(); ++i) {
        const auto c = static_cast<uint8_t>(prompt[i]);
        // glyph_8x16 holds 128 bytes per character, one per pixel in rows of 8, so pixel (x, y) of
        // character c is entry c * 128 + y * 8 + x. A nonzero entry must appear as 15 and a zero
        // entry as 0.
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 8; ++x)
                ASSERT_EQ(byte_at(r, static_cast<int32_t>(i) * 8 + x, 464 + y),
                          glyph_8x16[c * 128 + y * 8 + x] ? 15 : 0)
                    << "character " << i;
    }
    // x 200 lies just past the 25 glyphs (25 * 8 = 200), so it still shows the cleared 0. y 463 is
    // the last pixel line of row 29, which keeps 3.
    EXPECT_EQ(byte_at(r, 200, 470), 0);
    EXPECT_EQ(byte_at(r, 200, 463), 3);
}

TEST_F(TextScrollTest, GraphicsViewMovesWholeTextRows) {
    image_record& r = screen(12);
    // Each pixel gets (y / 16 + x) % 16, so a text row moved up by one reads (y / 16 + 1 + x) % 16
    // and can be told apart from a row that stayed.
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x)
            byte_at(r, x, y) = static_cast<uint8_t>((y / 16 + x) % 16);
    // The view spans text rows 2 to 4 (y 16 to 63). The scroll copies rows 3 and 4 up one row and
    // fills row 4 with background 6, leaving rows 1 and 5 (y 0 to 15 and 64 to 79) unchanged.
    view_print(2, 4, 1);
    r.background = 6;
    at(4, 5);
    new_line();
    EXPECT_EQ(r.cursor_row, 4);
    for (int32_t y = 0; y < 80; ++y) {
        for (int32_t x = 0; x < 640; x += 3) {
            const int32_t text_row = y / 16 + 1;
            uint8_t expected;
            if (text_row == 2 || text_row == 3)
                expected = static_cast<uint8_t>((y / 16 + 1 + x) % 16);
            else if (text_row == 4)
                expected = 6;
            else
                expected = static_cast<uint8_t>((y / 16 + x) % 16);
            ASSERT_EQ(byte_at(r, x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(TextScrollTest, ThirtyTwoBitBackgroundIsStoredUnblended) {
    // Creates a 16 x 48 image with 32-bit pixels; slot 0 means creation failed, and the test stops
    // there.
    const int32_t slot = create_image(16, 48, 32);
    ASSERT_NE(slot, 0);
    set_destination_slot(slot);
    image_record& r = *image_table.destination_image;
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 16; ++x)
            pixel32_at(r, x, y) = 0xFF000000u + static_cast<uint32_t>(y);
    view_print(1, 3, 1);
    r.background = 0x80123456;  // half transparent: stored as it is
    at(3, 1);
    new_line();
    // Rows 1 and 2 (y 0 to 31) hold what was 16 pixels lower, and row 3 holds exactly 0x80123456
    // with no blend against the old pixels.
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(pixel32_at(r, x, y),
                      y < 32 ? 0xFF000000u + static_cast<uint32_t>(y + 16) : 0x80123456u);
}

}  // namespace
