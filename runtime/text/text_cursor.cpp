// text_cursor.cpp — LOCATE, CSRLIN, POS and VIEW PRINT: the text cursor, its
// shape and the text view of the destination. LOCATE below the start-up
// screen's 25 rows grows it to 80 x 50 once.
#include <cstring>

#include "runtime/api/errors.h"
#include "runtime/api/screen.h"
#include "runtime/api/text.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/image_ops.h"
#include "runtime/image/screen_state.h"
#include "runtime/text/text_output.h"

namespace basic_runtime {

namespace {

// Row count the start-up screen grows to when LOCATE goes below its 25 rows.
constexpr int32_t tall_startup_rows = 50;
// Size of 80 x 25 text cells at two bytes per cell.
constexpr size_t startup_text_bytes = 80 * 25 * 2;

// The start-up screen as 80 x 50, its 25 rows of text and its colours kept.
void grow_startup_screen() {
    // Text memory and colours are copied out before text_width and written back after it. This
    // keeps the first 25 rows and the colours across the change to 50 rows.
    uint8_t cells[startup_text_bytes];
    std::memcpy(cells, emulated_screen.text_memory, startup_text_bytes);
    const int32_t foreground = image_table.destination_image->foreground;
    const uint32_t background = image_table.destination_image->background;
    text_width(0, 80, tall_startup_rows, 3);
    std::memcpy(emulated_screen.text_memory, cells, startup_text_bytes);
    image_table.destination_image->foreground = foreground;
    image_table.destination_image->background = background;
}

// Applies a change to the destination, or to every screen page when the
// destination is one.
template <typename Change>
void for_each_cursor_owner(Change change) {
    // Screen pages share their cursor shape and visibility: the change is applied to every
    // non-zero page slot.
    if (!(image_table.destination_image->ownership_flags & is_screen_page))
        return change(*image_table.destination_image);
    for (const int32_t slot : image_table.page_table)
        if (slot != 0) change(*image_at(slot));
}

}  // namespace

void locate(int32_t row, int32_t column, int32_t cursor_shown, int32_t first_line,
            int32_t last_line, int32_t flags) {
    if (error_pending()) return;
    const bool has_row = flags & locate_row_given, has_column = flags & locate_column_given;
    // A row above the text view fails. A row below it is allowed only when it is the last grid
    // row: with VIEW PRINT 1 TO 24 on 25 rows, LOCATE 25 succeeds.
    if (has_row) {
        if (row < image_table.destination_image->text_top)
            return raise_error(error_code::illegal_function_call);
        if (row != text_grid_rows(*image_table.destination_image) &&
            row > image_table.destination_image->text_bottom) {
            // The start-up flag is cleared before the remaining checks, so even a failed attempt
            // uses up the one-time growth.
            if (emulated_screen.startup_screen == 0)
                return raise_error(error_code::illegal_function_call);
            emulated_screen.startup_screen = 0;
            const int32_t columns = text_grid_columns(*image_table.destination_image);
            // The column is checked against the width before growing, so a bad column fails
            // without changing the screen.
            if (row > tall_startup_rows || (has_column && (column < 1 || column > columns)))
                return raise_error(error_code::illegal_function_call);
            grow_startup_screen();
            if (error_pending()) return;
            // Rechecks the row against the grown grid and its text view.
            if (row != text_grid_rows(*image_table.destination_image) &&
                row > image_table.destination_image->text_bottom)
                return raise_error(error_code::illegal_function_call);
        }
    }
    image_record& image = *image_table.destination_image;
    // Every parameter is validated before anything changes, so an error leaves the cursor and its
    // shape untouched.
    const bool bad_column = has_column && (column < 1 || column > text_grid_columns(image));
    const bool bad_shown = (flags & locate_cursor_given) && (cursor_shown < 0 || cursor_shown > 1);
    // Cursor start and stop lines must each be in the range 0-31.
    const bool bad_first = (flags & locate_first_line_given) && (first_line < 0 || first_line > 31);
    const bool bad_last = (flags & locate_last_line_given) && (last_line < 0 || last_line > 31);
    if (bad_column || bad_shown || bad_first || bad_last)
        return raise_error(error_code::illegal_function_call);

    if (has_row) {
        image.cursor_row = static_cast<int16_t>(row);
        image.wrap_state = 0;
    }
    if (has_column) {
        image.cursor_col = static_cast<int16_t>(column);
        image.wrap_state = 0;
    }
    // LOCATE with neither a row nor a column sets any pending wrap state to 2.
    if (!has_row && !has_column && image.wrap_state != 0) image.wrap_state = 2;

    if (flags & locate_cursor_given) {
        const uint8_t shown = cursor_shown != 0;
        for_each_cursor_owner([shown](image_record& r) { r.cursor_shown = shown; });
    }
    if (flags & (locate_first_line_given | locate_last_line_given)) {
        // A line that is not given keeps the destination's current value, and that value is copied
        // to every page.
        const uint8_t first = (flags & locate_first_line_given) ? static_cast<uint8_t>(first_line)
                                                                : image.cursor_first_line;
        const uint8_t last = (flags & locate_last_line_given) ? static_cast<uint8_t>(last_line)
                                                              : image.cursor_last_line;
        for_each_cursor_owner([first, last](image_record& r) {
            r.cursor_first_line = first;
            r.cursor_last_line = last;
        });
    }
}

// While a wrap is pending, the cursor reports the next row, capped at the view's bottom. At row 24
// of a view ending at 24, it stays 24.
int32_t cursor_row_of() {
    const image_record& image = *image_table.destination_image;
    if (image.wrap_state == 0) return image.cursor_row;
    return image.cursor_row < image.text_bottom ? image.cursor_row + 1 : image.text_bottom;
}

// While a wrap is pending, the column reads as 1. The argument is ignored.
int32_t cursor_col_of(int32_t) {
    const image_record& image = *image_table.destination_image;
    return image.wrap_state != 0 ? 1 : image.cursor_col;
}

// Flags 0 resets the view to the whole grid. Otherwise the view must satisfy 1 <= top <= bottom <=
// rows. Either way the cursor goes to column 1 of the top row.
void view_print(int32_t top, int32_t bottom, int32_t flags) {
    if (error_pending()) return;
    image_record& image = *image_table.destination_image;
    const int32_t rows = text_grid_rows(image);
    if (flags == 0) {
        top = 1;
        bottom = rows;
    } else if (top < 1 || top > rows || bottom < top || bottom > rows) {
        return raise_error(error_code::illegal_function_call);
    }
    image.text_top = static_cast<int16_t>(top);
    image.text_bottom = static_cast<int16_t>(bottom);
    image.cursor_row = image.text_top;
    image.cursor_col = 1;
    image.wrap_state = 0;
}

}  // namespace basic_runtime
