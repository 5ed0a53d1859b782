// text_fixture.h — text output tests start from the start-up screen (80 x 25
// text, the start-up screen flag set) with the output engine's own state as
// at start-up, and read cells and pixels back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "runtime/core/strings/string_store.h"
#include "runtime/image/image_record.h"
#include "runtime/image/printer_width.h"
#include "runtime/image/screen_state.h"
#include "runtime/input/soft_key_texts.h"
#include "runtime/runtime.h"
#include "runtime/text/text_output.h"
#include "support/string_text.h"

using namespace basic_runtime;

// SetUp and TearDown both call reset, so whatever a test leaves in the runtime's global state
// (errors, output switches, key line, images, strings, printer) is cleared before the next test.
// The helpers always address the current destination image.
class TextFixture : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    // Zeroes the flags and output switches first, then rebuilds soft key texts, string storage,
    // images and printer state. A printer width of 80 and a newline length of 1 are the values
    // every test starts from.
    static void reset() {
        pending_error = 0;
        event_flag = 0;
        text_output.control_chars_off = 0;
        text_output.glyph_only_output = 0;
        emulated_screen.key_line_on = emulated_screen.key_line_shown =
            emulated_screen.key_line_dirty = 0;
        print_newline_length = 1;
        print_file_number = 0;
        printer_output = 0;
        text_output.print_file_column = nullptr;
        printer_width = 80;
        clear_soft_key_texts();
        init_string_storage();
        init_low_string_area();
        init_images();
        reset_printer_state();
    }
    // Returns the error number raised since the last clear, or 0 if there was none. It clears that
    // number and the event flag, so a following check starts from no error.
    static uint32_t take_error() {
        const uint32_t number = pending_error.load();
        pending_error = 0;
        event_flag = 0;
        return number;
    }

    // SCREEN mode as a program issues it.
    static image_record& screen(int32_t mode) {
        // Takes the destination only after the mode switch, so the returned reference is the image
        // the new mode writes to.
        screen_mode(mode, 0, 0, 0, 0, 1);
        return *image_table.destination_image;
    }
    static void print(std::string_view text, bool new_line = false) {
        // Passing true ends the line after the text. The default leaves the cursor just after the
        // last character, which the prompt test relies on.
        print_string(temp_of(text), new_line ? 1 : 0);
    }
    // Sets the cursor directly, with no range check. Note the order is row before column, the
    // opposite of char_at and cell.
    static void at(int32_t row, int32_t col) {
        image_table.destination_image->cursor_row = static_cast<int16_t>(row);
        image_table.destination_image->cursor_col = static_cast<int16_t>(col);
    }

    // Text cells of the destination (1-based column and row).
    static uint8_t char_at(int32_t col, int32_t row) { return cell(col, row)[0]; }
    static uint8_t attr_at(int32_t col, int32_t row) { return cell(col, row)[1]; }
    // Each cell is two bytes, character then attribute, in rows of r.width cells. For example,
    // column 3 of row 2 on an 80-column page is byte (1 * 80 + 2) * 2 = 164. Arguments outside the
    // page are not checked.
    static uint8_t* cell(int32_t col, int32_t row) {
        const image_record& r = *image_table.destination_image;
        return r.pixels + (static_cast<size_t>(row - 1) * r.width + (col - 1)) * 2;
    }
    // The characters of a text row, columns first..last.
    static std::string row_text(int32_t row, int32_t first = 1, int32_t last = 80) {
        std::string s;
        for (int32_t col = first; col <= last; ++col) s += static_cast<char>(char_at(col, row));
        return s;
    }

    // One byte per pixel, with 0-based x and y and rows of r.width bytes; for 8-bit images.
    static uint8_t& byte_at(image_record& r, int32_t x, int32_t y) {
        return r.pixels[static_cast<size_t>(y) * r.width + static_cast<size_t>(x)];
    }
    // Same row layout with four-byte pixels, for 32-bit images.
    static uint32_t& pixel32_at(image_record& r, int32_t x, int32_t y) {
        return reinterpret_cast<uint32_t*>(
            r.pixels)[static_cast<size_t>(y) * r.width + static_cast<size_t>(x)];
    }
    static void fill_pixels(image_record& r, uint8_t value) {
        // Sets every byte of the image whatever its pixel size, so on a 32-bit image all four
        // bytes of each pixel get the value.
        std::memset(r.pixels, value, static_cast<size_t>(r.width) * r.height * r.bytes_per_pixel);
    }
};
