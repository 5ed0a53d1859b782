// LOCATE (with the start-up screen growing to 50 rows), CSRLIN, POS and
// VIEW PRINT.
#include <string>

#include "runtime/api/screen.h"
#include "runtime/api/text.h"
#include "runtime/frame/error_codes.h"
#include "text/text_fixture.h"

using namespace basic_runtime;

namespace {

using TextCursorTest = TextFixture;

// Bits telling locate which arguments were given: row, column, cursor shown, first and last scan
// line.
constexpr int32_t row_given = 1, column_given = 2, shown_given = 4, first_given = 8,
                  last_given = 16;

// Rows 1 to 25 get different characters, and one cell gets its own attribute, so the grown screen
// can be checked for kept content.
TEST_F(TextCursorTest, LocateBelowTheStartupScreenGrowsItTo50Rows) {
    ASSERT_EQ(emulated_screen.startup_screen, 1);
    for (int32_t row = 1; row <= 25; ++row) cell(1, row)[0] = static_cast<uint8_t>('a' + row);
    cell(80, 25)[1] = 0x4F;
    image_table.destination_image->foreground = 14;
    image_table.destination_image->background = 1;

    // On the startup screen, LOCATE 40 grows it to 80 x 50 instead of raising an error. Text,
    // attributes and colours carry over, row 26 is blank, and the startup flag drops.
    locate(40, 1, 0, 0, 0, row_given | column_given);
    EXPECT_EQ(take_error(), 0u);
    const image_record& r = *image_table.destination_image;
    EXPECT_EQ(r.width, 80);
    EXPECT_EQ(r.height, 50);
    EXPECT_EQ(r.cursor_row, 40);
    EXPECT_EQ(r.cursor_col, 1);
    EXPECT_EQ(r.foreground, 14);
    EXPECT_EQ(r.background, 1u);
    for (int32_t row = 1; row <= 25; ++row) EXPECT_EQ(char_at(1, row), 'a' + row);
    EXPECT_EQ(attr_at(80, 25), 0x4F);
    EXPECT_EQ(char_at(1, 26), ' ');
    EXPECT_EQ(emulated_screen.startup_screen, 0);
}

TEST_F(TextCursorTest, LocateAndPrintReachTheLastCellOfTheWidestAndTallestGrids) {
    const struct { int32_t columns, rows; } grids[] = {{32767, 3}, {1, 32767}};
    for (const auto& g : grids) {
        SCOPED_TRACE(testing::Message() << g.columns << " x " << g.rows);
        // text_width sets a 32767 x 3 and then a 1 x 32767 grid; printing at the last cell of each
        // must land there without error.
        text_width(0, g.columns, g.rows, 3);
        ASSERT_EQ(take_error(), 0u);
        locate(g.rows, g.columns, 0, 0, 0, row_given | column_given);
        print("A");
        EXPECT_EQ(take_error(), 0u);
        EXPECT_EQ(char_at(g.columns, g.rows), 'A');
    }
}

TEST_F(TextCursorTest, LocateBelowTheViewAfterTheProgramChangedTheScreen) {
    // Any SCREEN statement clears the startup flag, so row 40 is rejected and the cursor stays.
    screen(12);
    screen(0);
    ASSERT_EQ(emulated_screen.startup_screen, 0);
    at(3, 4);
    locate(40, 1, 0, 0, 0, row_given | column_given);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    EXPECT_EQ(image_table.destination_image->height, 25);
    EXPECT_EQ(image_table.destination_image->cursor_row, 3);
    EXPECT_EQ(image_table.destination_image->cursor_col, 4);
}

TEST_F(TextCursorTest, StartupScreenGrowsOnlyForRowsUpTo50) {
    // Row 51 is above the limit of 50: the screen stays at 25 rows, yet the flag is still cleared.
    locate(51, 1, 0, 0, 0, row_given | column_given);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    EXPECT_EQ(image_table.destination_image->height, 25);
    EXPECT_EQ(emulated_screen.startup_screen, 0);  // the one chance is used up
}

TEST_F(TextCursorTest, LocatePlacesTheCursor) {
    const image_record& r = *image_table.destination_image;
    locate(25, 80, 0, 0, 0, row_given | column_given);  // the bottom row is allowed
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(r.cursor_row, 25);
    EXPECT_EQ(r.cursor_col, 80);
    // An argument not flagged keeps its current value: column only keeps row 25, and row only
    // keeps column 7.
    locate(0, 7, 0, 0, 0, column_given);
    EXPECT_EQ(r.cursor_row, 25);
    EXPECT_EQ(r.cursor_col, 7);
    locate(12, 0, 0, 0, 0, row_given);
    EXPECT_EQ(r.cursor_row, 12);
    EXPECT_EQ(r.cursor_col, 7);
}

TEST_F(TextCursorTest, LocateWithBadArgumentsChangesNothing) {
    const struct {
        int32_t row, column, shown, first, last, flags;
    } cases[] = {
        {0, 1, 0, 0, 0, row_given | column_given},  {5, 0, 0, 0, 0, row_given | column_given},
        {5, 81, 0, 0, 0, row_given | column_given}, {5, 5, 2, 0, 0, row_given | shown_given},
        {5, 5, 0, 32, 0, row_given | first_given},  {5, 5, 0, 0, -1, row_given | last_given},
    };
    for (const auto& c : cases) {
        at(3, 4);
        locate(c.row, c.column, c.shown, c.first, c.last, c.flags);
        EXPECT_EQ(take_error(), number(error_code::illegal_function_call))
            << c.row << "," << c.column;
        EXPECT_EQ(image_table.destination_image->cursor_row, 3);
        EXPECT_EQ(image_table.destination_image->cursor_col, 4);
        EXPECT_EQ(image_table.destination_image->cursor_shown, 0);
        EXPECT_EQ(image_table.destination_image->cursor_first_line, 4);
    }
    view_print(5, 10, 1);
    // Once VIEW PRINT 5 TO 10 is set, row 4 lies above the view and is rejected.
    locate(4, 1, 0, 0, 0, row_given);  // above the view
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
}

TEST_F(TextCursorTest, LocateWithoutPositionKeepsTheHeldLineForTheCursor) {
    // Eighty characters hold the line (wrap_state 1). A LOCATE without position sets 2, and a
    // LOCATE with a column clears it to 0.
    print(std::string(80, 'w'));
    ASSERT_EQ(image_table.destination_image->wrap_state, 1);
    locate(0, 0, 1, 0, 0, shown_given);
    EXPECT_EQ(image_table.destination_image->wrap_state, 2);
    locate(0, 3, 0, 0, 0, column_given);
    EXPECT_EQ(image_table.destination_image->wrap_state, 0);
}

TEST_F(TextCursorTest, CursorShapeGoesToEveryScreenPage) {
    // page_image(1) provides screen page 1, so the cursor shape can be checked on two pages.
    const int32_t page1 = page_image(1);
    ASSERT_NE(page1, 0);
    locate(0, 0, 1, 0, 0, shown_given);
    locate(0, 0, 0, 2, 0, first_given);
    for (const int32_t slot : {image_table.page_table[0], page1}) {
        const image_record& r = *image_at(slot);
        EXPECT_EQ(r.cursor_shown, 1);
        EXPECT_EQ(r.cursor_first_line, 2);
        // The last scan line was never flagged, so both pages keep 4.
        EXPECT_EQ(r.cursor_last_line, 4);  // kept
    }
    // An image that is no screen page keeps its own shape.
    const int32_t slot = create_image(80, 25, 0);
    ASSERT_NE(slot, 0);
    set_destination_slot(slot);
    locate(0, 0, 0, 7, 9, first_given | last_given);
    EXPECT_EQ(image_at(slot)->cursor_first_line, 7);
    EXPECT_EQ(image_at(slot)->cursor_last_line, 9);
    EXPECT_EQ(image_at(image_table.page_table[0])->cursor_first_line, 2);
}

TEST_F(TextCursorTest, ViewPrintSetsTheViewAndHomesTheCursor) {
    const image_record& r = *image_table.destination_image;
    at(20, 30);
    // VIEW PRINT 5 TO 10 moves the cursor to row 5, column 1. Calling view_print(0, 0, 0) restores
    // rows 1 to 25 and homes the cursor to row 1.
    view_print(5, 10, 1);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(r.text_top, 5);
    EXPECT_EQ(r.text_bottom, 10);
    EXPECT_EQ(r.cursor_row, 5);
    EXPECT_EQ(r.cursor_col, 1);
    view_print(0, 0, 0);
    EXPECT_EQ(r.text_top, 1);
    EXPECT_EQ(r.text_bottom, 25);
    EXPECT_EQ(r.cursor_row, 1);

    // A top of 0, a top below the bottom, or a bottom past row 25 is rejected, and the view keeps
    // rows 1 to 25.
    const struct { int32_t top, bottom; } bad[] = {{0, 5}, {6, 5}, {5, 26}, {26, 26}};
    for (const auto& c : bad) {
        view_print(c.top, c.bottom, 1);
        EXPECT_EQ(take_error(), number(error_code::illegal_function_call))
            << c.top << " TO " << c.bottom;
        EXPECT_EQ(r.text_top, 1);
        EXPECT_EQ(r.text_bottom, 25);
    }
    // Mode 12 has 30 rows, so 30 TO 30 is accepted there.
    screen(12);
    view_print(30, 30, 1);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(image_table.destination_image->text_top, 30);
}

}  // namespace
