// PRINT: the deferred wrap, the line end, control characters and output to
// the text console.
#include <string>

#include "runtime/api/errors.h"
#include "runtime/api/text.h"
#include "runtime/frame/error_codes.h"
#include "text/text_fixture.h"

using namespace basic_runtime;

namespace {

using PrintStringTest = TextFixture;

// One character for each of the 80 columns of the fixture's text screen, enough to fill a row
// exactly.
const std::string full_line(80, 'x');

TEST_F(PrintStringTest, FullLineHoldsTheCursorOnColumn80) {
    at(5, 1);
    // Filling the row does not move the cursor down. It holds on column 80 with wrap_state set
    // until more output arrives.
    print(full_line);
    const image_record& r = *image_table.destination_image;
    EXPECT_EQ(r.cursor_row, 5);
    EXPECT_EQ(r.cursor_col, 80);
    EXPECT_EQ(r.wrap_state, 1);
    EXPECT_EQ(row_text(5), full_line);
    // CSRLIN answers the next row, POS the first column.
    EXPECT_EQ(cursor_row_of(), 6);
    EXPECT_EQ(cursor_col_of(0), 1);

    // The next text starts on the next row.
    print("AB");
    EXPECT_EQ(row_text(6, 1, 3), "AB ");
    EXPECT_EQ(r.cursor_row, 6);
    EXPECT_EQ(r.cursor_col, 3);
    EXPECT_EQ(r.wrap_state, 0);
    EXPECT_EQ(row_text(5), full_line);
}

TEST_F(PrintStringTest, LineEndAfterAFullLineBreaksOnce) {
    at(5, 1);
    print(full_line);
    // A line end on a held line breaks only once, so the cursor is at row 6, not row 7.
    print("", true);
    const image_record& r = *image_table.destination_image;
    EXPECT_EQ(r.cursor_row, 6);
    EXPECT_EQ(r.cursor_col, 1);
    EXPECT_EQ(r.wrap_state, 0);

    // A full line printed with its line end also breaks once.
    print(full_line, true);
    EXPECT_EQ(r.cursor_row, 7);
    EXPECT_EQ(r.cursor_col, 1);
    EXPECT_EQ(r.wrap_state, 0);
}

TEST_F(PrintStringTest, EmptyPrintWithoutLineEndKeepsTheHeldLine) {
    print(full_line);
    // An empty print without a line end leaves the held state as it was.
    print("");
    EXPECT_EQ(image_table.destination_image->wrap_state, 1);
    EXPECT_EQ(image_table.destination_image->cursor_row, 1);
}

TEST_F(PrintStringTest, LongTextWrapsOntoTheNextRow) {
    at(3, 75);
    // Columns 75 to 80 take "012345". The 5 holds the line, and the 6 moves output to row 4.
    print("0123456789");
    EXPECT_EQ(row_text(3, 75, 80), "012345");
    EXPECT_EQ(row_text(4, 1, 5), "6789 ");
    EXPECT_EQ(image_table.destination_image->cursor_row, 4);
    EXPECT_EQ(image_table.destination_image->cursor_col, 5);
}

TEST_F(PrintStringTest, FullLineOnTheBottomRowScrollsOnlyWithMoreOutput) {
    image_record& r = *image_table.destination_image;
    ASSERT_EQ(r.text_bottom, 24);
    print("top");
    at(2, 1);
    print("second");
    at(24, 80);
    // The held line on the bottom row does not scroll yet. Scrolling waits for the next character.
    print("A");
    EXPECT_EQ(char_at(80, 24), 'A');
    EXPECT_EQ(r.cursor_row, 24);
    EXPECT_EQ(r.cursor_col, 80);
    EXPECT_EQ(r.wrap_state, 1);
    EXPECT_EQ(cursor_row_of(), 24);       // text_bottom when held on the bottom row
    EXPECT_EQ(row_text(1, 1, 3), "top");  // nothing scrolled yet

    // B scrolls the screen up one row: "top" is lost, "second" moves to row 1, and A ends up on
    // row 23.
    print("B");
    EXPECT_EQ(row_text(1, 1, 6), "second");
    EXPECT_EQ(char_at(80, 23), 'A');
    EXPECT_EQ(char_at(1, 24), 'B');
    EXPECT_EQ(r.cursor_row, 24);
    EXPECT_EQ(r.cursor_col, 2);
}

TEST_F(PrintStringTest, GraphicsLineHoldsAfterEightyGlyphs) {
    // Screen 12 with font 8 wide also has 80 columns, so the same hold happens on a graphics page.
    image_record& r = screen(12);
    at(2, 1);
    print(full_line);
    EXPECT_EQ(r.cursor_col, 80);
    EXPECT_EQ(r.cursor_row, 2);
    EXPECT_EQ(r.wrap_state, 1);
    print("y");
    EXPECT_EQ(r.cursor_row, 3);
    EXPECT_EQ(r.cursor_col, 2);
}

TEST_F(PrintStringTest, CursorControlCodes) {
    image_record& r = *image_table.destination_image;
    // This limits the view to rows 3 to 10, and the table checks the moves at its edges.
    view_print(3, 10, 1);
    const struct {
        int32_t row, col;
        char code;
        int32_t row_after, col_after;
    } cases[] = {
        {5, 10, 28, 5, 11},                          // right
        {5, 80, 28, 6, 1},                           // right off the end of a row
        {10, 79, 28, 10, 80}, {10, 80, 28, 10, 80},  // not past the end of the view
        {5, 10, 29, 5, 9},                           // left
        {5, 1, 29, 4, 80},                           // left off the start of a row
        {3, 1, 29, 3, 1},                            // not before the view
        {5, 10, 30, 4, 10},                          // up
        {3, 10, 30, 3, 10},   {5, 10, 31, 6, 10},    // down
        {10, 10, 31, 10, 10}, {5, 10, 11, 3, 1},     // home: top of the view
        {5, 10, 10, 6, 1},                           // line feed and carriage return: new line
        {5, 10, 13, 6, 1},
    };
    for (const auto& c : cases) {
        // Each case places the cursor with at, prints a single control code and checks where the
        // cursor ends up.
        at(c.row, c.col);
        print(std::string(1, c.code));
        EXPECT_EQ(r.cursor_row, c.row_after) << int(c.code) << " from " << c.row << "," << c.col;
        EXPECT_EQ(r.cursor_col, c.col_after) << int(c.code) << " from " << c.row << "," << c.col;
    }
    EXPECT_EQ(row_text(5, 1, 80), std::string(80, ' '));  // nothing was drawn
}

TEST_F(PrintStringTest, TabReachesTheNextColumnAfterAMultipleOfEight) {
    // A tab moves to the next column after a multiple of 8: 1 and 8 go to 9, 9 and 12 go to 17.
    // Column 73 would pass the row's end, so it is checked separately.
    const struct { int32_t from, to; } cases[] = {{1, 9}, {8, 9}, {9, 17}, {12, 17}, {73, 81 - 80}};
    for (const auto& c : cases) {
        init_images();
        at(4, c.from);
        // Filling the row with '#' makes the spaces that the tab writes visible, along with the
        // cell where it stops.
        for (int32_t col = 1; col <= 80; ++col) cell(col, 4)[0] = '#';
        print("\t");
        const image_record& r = *image_table.destination_image;
        if (c.from == 73) {
            // 73-80 become spaces; the line then holds (tab was the last character).
            EXPECT_EQ(r.cursor_col, 80);
            EXPECT_EQ(r.wrap_state, 1);
            EXPECT_EQ(row_text(4, 73, 80), std::string(8, ' '));
            continue;
        }
        EXPECT_EQ(r.cursor_col, c.to) << c.from;
        EXPECT_EQ(row_text(4, c.from, c.to - 1), std::string(c.to - c.from, ' ')) << c.from;
        EXPECT_EQ(char_at(c.to, 4), '#') << c.from;
    }
}

TEST_F(PrintStringTest, TabStopsAtTheEndOfALineThatIsNoMultipleOfEight) {
    // 100 pixels in font 8: 12 columns.
    const int32_t slot = create_image(100, 32, 13);
    ASSERT_NE(slot, 0);
    set_destination_slot(slot);
    image_record& r = *image_table.destination_image;
    at(1, 10);
    print("\t");
    EXPECT_EQ(r.cursor_row, 1);
    EXPECT_EQ(r.cursor_col, 12);
    EXPECT_EQ(r.wrap_state, 1);
    at(1, 10);
    // The held state is cleared by hand, so the second print starts from an unheld line at column
    // 10.
    r.wrap_state = 0;
    print("\tX");
    EXPECT_EQ(r.cursor_row, 2);
    EXPECT_EQ(r.cursor_col, 2);
    set_source_slot(slot);
    // X is read back through the source slot. It sits at row 2, column 1, after the held tab line
    // broke.
    EXPECT_EQ(screen_char(2, 1, 0, 0), 'X');
}

TEST_F(PrintStringTest, BellPrintsNothingUnlessControlCodesAreOff) {
    at(2, 5);
    // With control codes on, a bell neither draws nor moves the cursor.
    print("\a");
    EXPECT_EQ(image_table.destination_image->cursor_col, 5);
    EXPECT_EQ(char_at(5, 2), ' ');

    control_chars_statement(2);
    EXPECT_EQ(text_output.control_chars_off, 1);
    // After control_chars_statement(2), the three codes are drawn as glyphs and each advances one
    // column, from 5 to 8.
    print("\a\t\r");
    EXPECT_EQ(row_text(2, 5, 7), "\a\t\r");
    EXPECT_EQ(image_table.destination_image->cursor_col, 8);

    control_chars_statement(0);
    EXPECT_EQ(text_output.control_chars_off, 0);
    // With control codes on again, glyph_only_output makes even a line feed draw as a glyph.
    text_output.glyph_only_output = 1;
    print("\n");
    EXPECT_EQ(char_at(8, 2), '\n');
}

TEST_F(PrintStringTest, FormFeedClearsTheScreen) {
    print("text");
    at(7, 9);
    // Form feed clears the screen and homes the cursor to row 1, column 1.
    print("\f");
    EXPECT_EQ(char_at(1, 1), ' ');
    EXPECT_EQ(image_table.destination_image->cursor_row, 1);
    EXPECT_EQ(image_table.destination_image->cursor_col, 1);
}

TEST_F(PrintStringTest, NothingHappensWithAPendingError) {
    raise_error(error_code::illegal_function_call);
    at(3, 3);
    // With an error pending, print neither draws nor moves the cursor, and the error stays for
    // take_error.
    print("abc", true);
    EXPECT_EQ(char_at(3, 3), ' ');
    EXPECT_EQ(image_table.destination_image->cursor_row, 3);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
}

TEST_F(PrintStringTest, ConsoleGetsTextUpToTheFirstZeroByte) {
    image_table.destination_image->is_console = 1;
    testing::internal::CaptureStdout();
    // Only the bytes before the zero byte reach standard output, and the line end adds a newline.
    // "CD" is never written.
    print(std::string("AB\0CD", 5), true);
    print("EF");
    print("", true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "AB\nEF\n");
    image_table.destination_image->is_console = 0;
    // Output to the console draws nothing on the image.
    EXPECT_EQ(char_at(1, 1), ' ');
}

}  // namespace
