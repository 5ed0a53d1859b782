// print_zones.cpp — placing PRINT items: the comma's print zones (14
// columns, or 112 pixels with a proportional font), TAB and SPC for the
// screen, the printer or a file, and the line check of listings.
#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/api/errors.h"
#include "runtime/api/strings.h"
#include "runtime/api/text.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/font_metrics.h"
#include "runtime/image/image_ops.h"
#include "runtime/image/image_record.h"
#include "runtime/text/text_output.h"

namespace basic_runtime {

int32_t print_newline_length = 1;
int32_t print_file_number = 0;
int32_t printer_output = 0;

namespace {

constexpr int32_t zone_columns = 14;
constexpr int32_t zone_pixels = 112;
constexpr int32_t file_line_ends = 2;

rt_string* empty_result() { return string_new(0, 1); }

// A temporary of `line_end` (CR, or CR LF) followed by `spaces` spaces.
rt_string* spaces_after(const char* line_end, int64_t spaces) {
    const auto prefix = static_cast<int64_t>(std::strlen(line_end));
    rt_string* s = string_new(static_cast<int32_t>(prefix + spaces), 1);
    std::memcpy(s->characters, line_end, static_cast<size_t>(prefix));
    std::memset(s->characters + prefix, ' ', static_cast<size_t>(spaces));
    return s;
}

// Width of one space on the destination (a proportional font's unit), at least 1.
int32_t space_width() {
    const uint8_t space = ' ';
    rt_string s = borrowed_string(&space, 1);
    return std::max(print_width(&s, 0, 0), 1);
}

// While PRINT goes to the printer, TAB and SPC measure the printer page.
class printer_target {
  public:
    printer_target() {
        if (printer_output == 0) return;
        const int32_t slot = printer_page_slot();
        if (slot == 0) return;
        saved_ = image_table.destination_slot;
        set_destination_slot(slot);
    }
    ~printer_target() {
        if (saved_ != 0) set_destination_slot(saved_);
    }
    printer_target(const printer_target&) = delete;
    printer_target& operator=(const printer_target&) = delete;

  private:
    int32_t saved_ = 0;
};

void fill_cursor_row(image_record& image, int32_t x1, int32_t x2) {
    const int32_t h = font_height(image.font);
    const int32_t y1 = (image.cursor_row - 1) * h;
    const int32_t y2 = std::min<int32_t>(y1 + h, image.height) - 1;
    if (x1 > x2 || y1 > y2 || y1 < 0) return;
    fill_pixel_rect(x1, y1, x2, y2, image.background);
}

}  // namespace

void print_comma() {
    // The zone loop waits for the cursor to move, which print_string no longer
    // does once an error is pending.
    if (error_pending()) return;
    image_record& image = *image_table.destination_image;
    if (image.wrap_state != 0) {
        new_line();
        image_table.destination_image->wrap_state = 0;
        return;
    }
    if (!has_proportional_font(image)) {
        const int32_t n = text_grid_columns(image);
        print_string(space_string, 0);
        for (;;) {
            const int32_t col = image_table.destination_image->cursor_col;
            if (error_pending() || col == 1 || col >= n ||
                ((col - 1) % zone_columns == 0 && col <= n - 13))
                return;
            print_string(space_string, 0);
        }
    }
    advance_to_pixel_stop(zone_pixels);
}

bool advance_to_pixel_stop(int32_t spacing) {
    image_record& image = *image_table.destination_image;
    const int32_t x = image.cursor_col - 1;
    const int32_t b = (x / spacing + 1) * spacing;
    if (b < image.width) {
        fill_cursor_row(image, x, b - 1);
        image.cursor_col = static_cast<int16_t>(b);
        return true;
    }
    fill_cursor_row(image, x, image.width - 1);
    new_line();
    return false;
}

void fit_or_new_line(rt_string* text) {
    const image_record& image = *image_table.destination_image;
    // A held full line wraps with the next output anyway; at column 1 a new
    // line would not make more room.
    if (image.wrap_state != 0 || image.cursor_col == 1) return;
    int64_t needed, room;
    if (has_proportional_font(image)) {
        needed = print_width(text, 0, 0);
        room = image.width - (image.cursor_col - 1);
    } else {
        needed = text->length;
        room = text_grid_columns(image) - image.cursor_col + 1;
    }
    if (needed > room) new_line();
}

rt_string* tab_string(int32_t n) {
    if (error_pending()) return empty_result();
    printer_target target;

    int64_t line_width, unit = 1, column;
    if (print_newline_length == file_line_ends) {
        line_width = INT32_MAX;
        const int32_t file_column =
            text_output.print_file_column ? text_output.print_file_column(print_file_number) : 0;
        column = file_column > 0 ? file_column : 1;
    } else {
        const image_record& image = *image_table.destination_image;
        line_width = text_grid_columns(image);
        if (has_proportional_font(image)) unit = space_width();
        column = image.cursor_col;
    }
    if (n < -32768 || n > 32767) {
        raise_error(error_code::out_of_memory);
        return empty_result();
    }
    int64_t target_column = n;
    if (line_width > 0 && target_column > line_width) target_column %= line_width;
    if (target_column < 1) target_column = 1;

    if (target_column < column) {
        const int64_t k = (target_column + unit - 1) / unit - 1;
        return spaces_after(print_newline_length == file_line_ends ? "\r\n" : "\r", k);
    }
    return spaces_after("", (target_column - column + unit - 1) / unit);
}

rt_string* spc_string(int32_t n) {
    if (error_pending()) return empty_result();
    if (n < -32768 || n > 32767) {
        raise_error(error_code::out_of_memory);
        return empty_result();
    }
    int64_t count = std::max(n, 0);
    if (print_newline_length == file_line_ends) return spaces_after("", count);

    printer_target target;
    const image_record& image = *image_table.destination_image;
    int64_t room;
    if (image.is_text) {
        room = image.width - image.cursor_col + 1;
        count %= std::max<int64_t>(image.width, 1);
    } else if (!has_proportional_font(image)) {
        // An image narrower than one character still has one column.
        const int64_t columns = std::max(text_grid_columns(image), 1);
        room = columns - image.cursor_col + 1;
        count %= columns;
    } else {
        const int64_t s = space_width();
        room = (image.width - image.cursor_col + 1) / s;
        count %= std::max<int64_t>(image.width / s, 1);
    }
    if (count > room) return spaces_after("\r", count - room);
    return spaces_after("", count);
}

}  // namespace basic_runtime
