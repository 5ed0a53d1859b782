// KEY ON, KEY OFF and KEY LIST: the soft-key line on the bottom row of page 0
// and the list of the soft-key texts.
#include <string>

#include "runtime/api/graphics.h"
#include "runtime/api/program.h"
#include "runtime/api/text.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/screen_state.h"
#include "runtime/text/glyph_tables.h"
#include "text/text_fixture.h"

using namespace basic_runtime;

namespace {

using SoftKeyLineTest = TextFixture;

// Row 25 of the 80-column screen with labels 1 to 10 every 8 columns.
std::string labels_row() {
    // Key i's label starts at column 8(i-1)+1, so 10 takes columns 73 and 74.
    std::string row(80, ' ');
    for (int32_t i = 1; i <= 10; ++i) {
        const std::string label = std::to_string(i);
        row.replace(static_cast<size_t>(8 * (i - 1)), label.size(), label);
    }
    return row;
}

TEST_F(SoftKeyLineTest, KeyOnShowsTheLabelsAndKeyOffClearsThem) {
    image_record& r = *image_table.destination_image;
    // Filling row 25 with '#' shows that the key line rewrites the whole row, spaces included.
    for (int32_t col = 1; col <= 80; ++col) cell(col, 25)[0] = '#';
    at(7, 12);
    r.foreground = 14;
    key_line_show();
    EXPECT_EQ(emulated_screen.key_line_shown, 1);
    EXPECT_EQ(row_text(25), labels_row());
    EXPECT_EQ(char_at(1, 25), '1');
    EXPECT_EQ(char_at(73, 25), '1');
    EXPECT_EQ(char_at(74, 25), '0');
    // Column 9 holds label "2" in the page's foreground 14 on 0.
    EXPECT_EQ(attr_at(9, 25), 0x0E);
    // The page's cursor and colours are as they were.
    EXPECT_EQ(r.cursor_row, 7);
    EXPECT_EQ(r.cursor_col, 12);
    EXPECT_EQ(r.wrap_state, 0);
    EXPECT_EQ(r.foreground, 14);

    key_line_hide();
    EXPECT_EQ(emulated_screen.key_line_shown, 0);
    EXPECT_EQ(row_text(25), std::string(80, ' '));
    EXPECT_EQ(r.cursor_row, 7);
}

// Padding a soft-key text to its slot ends even though print_string stops
// moving the cursor while an error is pending.
TEST_F(SoftKeyLineTest, PaddingEndsWhileAnErrorIsPending) {
    // Key 1's text "AB" is shorter than its slot, so showing the line must pad it, and the padding
    // loop is what is under test here.
    set_soft_key_text(1, "AB");
    pending_error = number(error_code::illegal_function_call);
    key_line_show();
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    EXPECT_EQ(emulated_screen.key_line_shown, 1);
}

TEST_F(SoftKeyLineTest, RefreshWithoutChangeDoesNothing) {
    // Refresh redraws only when the line is both shown and marked dirty. A dirty mark while the
    // line is hidden is just cleared, and a clean refresh leaves the '#' fill in place.
    key_line_refresh();
    EXPECT_EQ(row_text(25), std::string(80, ' '));
    emulated_screen.key_line_dirty = 1;
    key_line_refresh();  // dirty while off: only the mark is cleared
    EXPECT_EQ(emulated_screen.key_line_dirty, 0);
    EXPECT_EQ(row_text(25), std::string(80, ' '));

    key_line_show();
    for (int32_t col = 1; col <= 80; ++col) cell(col, 25)[0] = '#';
    key_line_refresh();  // shown already
    EXPECT_EQ(row_text(25), std::string(80, '#'));
    emulated_screen.key_line_dirty = 1;
    key_line_refresh();
    EXPECT_EQ(row_text(25), labels_row());
}

TEST_F(SoftKeyLineTest, ClsRedrawsTheShownLine) {
    key_line_show();
    // clear_screen blanks row 25 and then draws the labels again, because the line is shown.
    clear_screen(0, 0, 1);
    EXPECT_EQ(row_text(25), labels_row());
}

TEST_F(SoftKeyLineTest, KeyTextsAreShownInvertedWithSymbols) {
    // The carriage return shows as character 0x1B. Key 2's text is cut to seven characters in
    // columns 10 to 16, and label 3 follows at column 17.
    set_soft_key_text(1, "LIST\r");
    set_soft_key_text(2, "ABCDEFGHIJKLMNO");
    key_line_show();
    EXPECT_EQ(row_text(25, 1, 17), std::string("1LIST\x1b  2ABCDEFG3"));
    EXPECT_EQ(attr_at(1, 25), 0x07);
    // Key 1's five characters and one inverted pad fill columns 2 to 7.
    for (int32_t col = 2; col <= 7; ++col) EXPECT_EQ(attr_at(col, 25), 0x70) << col;  // 0 on 7
    EXPECT_EQ(attr_at(8, 25), 0x07);  // the slot's last column is not padded
    for (int32_t col = 10; col <= 16; ++col) EXPECT_EQ(attr_at(col, 25), 0x70) << col;
    // Showing the line leaves the page's own colours at 7 on 0.
    EXPECT_EQ(image_table.destination_image->foreground, 7);
    EXPECT_EQ(image_table.destination_image->background, 0u);

    // On a non-zero background the text shows 7 on 0.
    key_line_hide();
    image_table.destination_image->background = 1;
    key_line_show();
    // With background 1, the label uses 7 on 1 (0x17) and the text is not inverted.
    EXPECT_EQ(attr_at(2, 25), 0x07);
    EXPECT_EQ(attr_at(1, 25), 0x17);
}

TEST_F(SoftKeyLineTest, GraphicsPageDrawsLabelsOnItsLastRow) {
    // The mode 12 page fills with 5 to show which pixels the line touches. Row 30 spans pixel rows
    // 464 to 479.
    image_record& r = screen(12);
    fill_pixels(r, 5);
    key_line_show();
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 640; ++x) {
            // Outside the label digits the row is 0, not the fill 5, so showing the line clears
            // its whole row first.
            uint8_t expected = 0;
            const int32_t col = x / 8 + 1;
            const int32_t slot = (col - 1) / 8 + 1;
            const std::string label = std::to_string(slot);
            const int32_t offset = (col - 1) % 8;
            if (offset < static_cast<int32_t>(label.size()))
                expected =
                    glyph_8x16[static_cast<uint8_t>(label[offset]) * 128 + y * 8 + x % 8] ? 15 : 0;
            ASSERT_EQ(byte_at(r, x, 464 + y), expected) << x << "," << y;
        }
    }
    EXPECT_EQ(byte_at(r, 0, 463), 5);
    key_line_hide();
    // Hiding clears pixel row 470, inside the key row, to 0.
    for (int32_t x = 0; x < 640; ++x) ASSERT_EQ(byte_at(r, x, 470), 0);
}

TEST_F(SoftKeyLineTest, KeyListPrintsEveryKey) {
    set_soft_key_text(2, "RUN\r");
    // Control characters in the text show as spaces, so the F12 line ends in "X" after three
    // spaces.
    set_soft_key_text(31,
                      "\a\x1c"
                      "X");
    at(1, 1);
    key_list();
    const char* expected[] = {"F1  ", "F2  RUN ", "F3  ", "F4  ", "F5  ", "F6  ",
                              "F7  ", "F8  ",     "F9  ", "F10 ", "F11 ", "F12   X"};
    for (int32_t row = 1; row <= 12; ++row) {
        const std::string line = expected[row - 1];
        // One column past each line is compared as well, so it must be a space.
        EXPECT_EQ(row_text(row, 1, static_cast<int32_t>(line.size()) + 1), line + " ") << row;
    }
    // Twelve listed lines leave the cursor on row 13.
    EXPECT_EQ(image_table.destination_image->cursor_row, 13);
}

}  // namespace
