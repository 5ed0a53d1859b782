// Print zones of the comma, TAB and SPC for the screen, the printer and
// files, and the line check of listings.
#include <string>

#include "runtime/api/program.h"
#include "runtime/api/strings.h"
#include "runtime/api/text.h"
#include "runtime/frame/error_codes.h"
#include "text/text_fixture.h"

using namespace basic_runtime;

namespace {

class PrintZonesTest : public TextFixture {
  protected:
    // Returns the text of a string from tab_string or spc_string and frees that string, so each
    // call can be checked in one expression without leaking it.
    static std::string take(rt_string* s) {
        std::string text = text_of(s);
        string_free(s);
        return text;
    }
};

// Five items from row 3, column 1 put A to E at columns 1, 15, 29, 43 and 57, fourteen columns
// apart. The fifth comma leaves the cursor at column 80, not at 71, so F lands at column 80 and
// the final new line moves to row 4, column 1.
TEST_F(PrintZonesTest, CommasPlaceItemsInZonesAndTheSixthWraps) {
    at(3, 1);
    const char* items[] = {"A", "B", "C", "D", "E"};
    for (const char* item : items) {
        print(item);
        print_comma();
    }
    EXPECT_EQ(image_table.destination_image->cursor_col, 80);
    print("F", true);
    for (const auto& [col, c] :
         {std::pair{1, 'A'}, {15, 'B'}, {29, 'C'}, {43, 'D'}, {57, 'E'}, {80, 'F'}})
        EXPECT_EQ(char_at(col, 3), c) << col;
    // The comma's gap after A, columns 2 to 14, holds only spaces.
    EXPECT_EQ(row_text(3, 2, 14), std::string(13, ' '));
    EXPECT_EQ(image_table.destination_image->cursor_row, 4);
    EXPECT_EQ(image_table.destination_image->cursor_col, 1);
}

// Eighty characters fill row 3 and hold the line at its end. The comma then starts row 4 at column
// 1 and clears the hold instead of adding a blank row.
TEST_F(PrintZonesTest, CommaAfterAHeldLineStartsTheNextRow) {
    at(3, 1);
    print(std::string(80, 'z'));
    print_comma();
    EXPECT_EQ(image_table.destination_image->cursor_row, 4);
    EXPECT_EQ(image_table.destination_image->cursor_col, 1);
    EXPECT_EQ(image_table.destination_image->wrap_state, 0);
}

// An error raised earlier in the PRINT list (a function argument, say) stops
// print_string; the comma must not wait for a cursor that no longer moves.
TEST_F(PrintZonesTest, CommaWithAnErrorPendingReturnsAndLeavesTheCursor) {
    // Mode 0 checks the text screen and mode 12 checks a graphics page, so both paths of the comma
    // are covered.
    for (const int32_t mode : {0, 12}) {
        if (mode != 0) screen(mode);
        at(2, 3);
        pending_error = number(error_code::illegal_function_call);
        print_comma();
        EXPECT_EQ(image_table.destination_image->cursor_col, 3) << mode;
        // The pending error comes back unchanged from take_error, so the comma neither clears nor
        // replaces it.
        EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    }
}

// On the mode 12 page the comma from column 3 goes to column 15, the same 14-column zones as on
// the text screen.
TEST_F(PrintZonesTest, CommaOnAGraphicsPage) {
    screen(12);
    at(2, 3);
    print_comma();
    EXPECT_EQ(image_table.destination_image->cursor_col, 15);
}

// Column is the cursor column before the call and n is the TAB argument. A result starting with
// "\r" means a new line comes first, then spaces to column n, so n = 5 from column 10 gives four
// spaces after the new line.
TEST_F(PrintZonesTest, TabOnTheScreen) {
    const struct {
        int32_t column, n;
        std::string result;
    } cases[] = {
        {10, 5, "\r    "},  // behind the cursor: a new line first
        {10, 20, std::string(10, ' ')},
        {10, 10, ""},
        {10, 85, "\r    "},  // 85 mod 80 = 5
        {10, 0, "\r"},       // below 1 counts as 1
        {10, -7, "\r"},
        {1, 80, std::string(79, ' ')},
    };
    for (const auto& c : cases) {
        at(5, c.column);
        EXPECT_EQ(take(tab_string(c.n)), c.result) << c.column << " TAB " << c.n;
    }
}

// Arguments just outside the 16-bit signed range return an empty string and raise Out of memory
// for both TAB and SPC. 32767 is still accepted: 32767 mod 80 = 47, so from column 1 the result is
// 46 spaces.
TEST_F(PrintZonesTest, TabAndSpcOutsideTheRangeRaiseOutOfMemory) {
    for (const int32_t n : {-32769, 32768}) {
        EXPECT_EQ(take(tab_string(n)), "");
        EXPECT_EQ(take_error(), number(error_code::out_of_memory));
        EXPECT_EQ(take(spc_string(n)), "");
        EXPECT_EQ(take_error(), number(error_code::out_of_memory));
    }
    EXPECT_EQ(take(tab_string(32767)).size(), 32767u % 80 - 1);
    EXPECT_EQ(take_error(), 0u);
}

// print_newline_length 2 and print_file_number 3 direct output to file 3, whose new line is "\r\n"
// (two characters).
TEST_F(PrintZonesTest, TabForAFileCountsFromItsColumn) {
    print_newline_length = 2;
    print_file_number = 3;
    EXPECT_EQ(take(tab_string(5)), "    ");  // no file layer: column 1
    // The hook reports column 10 for file 3. TAB 5 lies behind that column, so the result is
    // "\r\n" and then four spaces.
    text_output.print_file_column = [](int32_t file) { return file == 3 ? 10 : 0; };
    EXPECT_EQ(take(tab_string(5)), "\r\n    ");
    EXPECT_EQ(take(tab_string(200)), std::string(190, ' '));  // files have no line width
}

// Each case places the cursor at row 5 and the given column. n = -3 gives nothing, and n = 1 at
// column 80 gives one space with no new line.
TEST_F(PrintZonesTest, SpcOnTheScreen) {
    const struct {
        int32_t column, n;
        std::string result;
    } cases[] = {
        {79, 3, "\r "},                    // room for 2: the third goes to the next line
        {79, 2, "  "},  {1, 85, "     "},  // 85 mod 80
        {1, -3, ""},    {80, 1, " "},
    };
    for (const auto& c : cases) {
        at(5, c.column);
        EXPECT_EQ(take(spc_string(c.n)), c.result) << c.column << " SPC " << c.n;
    }
    // The same line-width rule holds on the 80-column mode 12 page.
    screen(12);
    at(1, 79);
    EXPECT_EQ(take(spc_string(3)), "\r ");
}

// With print_newline_length 2, SPC 100 from column 79 gives 100 spaces, with no wrap at column 80
// and no reduction modulo 80.
TEST_F(PrintZonesTest, SpcForAFileIsPlainSpaces) {
    print_newline_length = 2;
    at(5, 79);
    EXPECT_EQ(take(spc_string(100)), std::string(100, ' '));
}

// printer_output 1 makes TAB count from the printer's column 1, not the screen's column 10, so TAB
// 5 gives four spaces. That first call also creates the printer page.
TEST_F(PrintZonesTest, TabAndSpcForThePrinterMeasureThePrinterPage) {
    at(5, 10);
    printer_output = 1;
    EXPECT_EQ(take(tab_string(5)), "    ");
    EXPECT_NE(printer.printer_page, 0);
    EXPECT_EQ(take(spc_string(3)), "   ");
    EXPECT_EQ(image_table.destination_image,
              image_at(image_table.page_table[0]));  // the screen again
    EXPECT_EQ(image_table.destination_image->cursor_col, 10);
}

// From column 75, six characters fill columns 75 to 80, so the line stays. Seven would need column
// 81, so the cursor moves to row 6, column 1.
TEST_F(PrintZonesTest, FitOrNewLine) {
    rt_string* seven = variable_of("ABCDEFG");
    rt_string* six = variable_of("ABCDEF");
    at(5, 75);
    fit_or_new_line(six);
    EXPECT_EQ(image_table.destination_image->cursor_row, 5);
    fit_or_new_line(seven);
    EXPECT_EQ(image_table.destination_image->cursor_row, 6);
    EXPECT_EQ(image_table.destination_image->cursor_col, 1);
    rt_string* long_text = variable_of(std::string(100, 'L'));
    fit_or_new_line(long_text);  // at column 1 a new line makes no room
    EXPECT_EQ(image_table.destination_image->cursor_row, 6);
    // variable_of strings belong to the test and are freed here.
    string_free(seven);
    string_free(six);
    string_free(long_text);
}

}  // namespace
