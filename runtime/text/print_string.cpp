// print_string.cpp — the core of PRINT: a string at the destination's text
// cursor with its control characters, the line wrap (deferred when a line is
// filled exactly by the last character without a line end), and output to
// the text console.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/api/graphics.h"
#include "runtime/api/strings.h"
#include "runtime/api/text.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/font_metrics.h"
#include "runtime/image/image_record.h"
#include "runtime/image/printer_width.h"
#include "runtime/platform/process.h"
#include "runtime/text/text_output.h"

namespace basic_runtime {

text_output_state text_output;

namespace {

constexpr int32_t bell_ms = 250;
constexpr int32_t tab_stop_pixels = 64;

enum class line_state { open, wrapped, held };

// The column a line fills up to: the grid's last column, or the last pixel
// column for a proportional font.
int32_t last_column(const image_record& image) {
    if (image.is_text) return image.width;
    const int32_t w = font_width(image.font);
    return w == 0 ? image.width : image.width / w;
}

bool printer_running() { return printer.printer_active.load(std::memory_order_relaxed) != 0; }

void print_to_console(const rt_string& text, int32_t new_line_flag) {
    // The text ends at its first zero byte.
    const void* zero = std::memchr(text.characters, 0, static_cast<size_t>(text.length));
    const size_t length =
        zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - text.characters)
             : static_cast<size_t>(text.length);
    std::fwrite(text.characters, 1, length, stdout);
    if (new_line_flag) {
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

// One PRINT call: the line-end flag and the just-wrapped mark.
struct print_run {
    bool end_line;
    bool just_wrapped = false;

    // Draws c, moves the cursor on and applies the wrap rule. `last` says c
    // is the string's last character.
    line_state print_character(uint32_t c, bool last) {
        image_record& image = *image_table.destination_image;
        const bool proportional = has_proportional_font(image);
        int32_t advance = 1;
        if (proportional) {
            advance = char_advance(c);
            if (image.width < image.cursor_col + advance) new_line();
        }
        put_char(c);
        if (printer_running() && ++printer.printer_column > printer_width) {
            new_line();
            printer.printer_column = 1;
            just_wrapped = true;
            return line_state::wrapped;
        }
        image.cursor_col = static_cast<int16_t>(image.cursor_col + advance);

        bool full;
        int32_t last_col;
        if (image.is_text) {
            full = image.cursor_col > image.width;
            last_col = image.width;
        } else {
            const int32_t w = proportional ? 1 : font_width(image.font);
            full = image.width - w < (image.cursor_col - 1) * w;
            last_col = image.width / w;
        }
        if (!full) return line_state::open;
        if (last && !end_line) {
            image.cursor_col = static_cast<int16_t>(last_col);
            image.wrap_state = 1;
            return line_state::held;
        }
        new_line();
        just_wrapped = true;
        return line_state::wrapped;
    }

    void tab(bool last) {
        image_record& image = *image_table.destination_image;
        if (has_proportional_font(image)) {
            if (!advance_to_pixel_stop(tab_stop_pixels)) just_wrapped = true;
            return;
        }
        // Spaces up to and including the next column that is a multiple of 8;
        // a line end on the way is a tab stop too.
        for (;;) {
            const int32_t column = image_table.destination_image->cursor_col;
            if (print_character(' ', last) != line_state::open || column % 8 == 0) return;
        }
    }

    // A control code's action; false when c is to be printed as a glyph.
    bool control(uint32_t c, bool last) {
        image_record& image = *image_table.destination_image;
        switch (c) {
            case 28: {  // cursor right
                if (printer_running() && printer.printer_column < printer_width)
                    ++printer.printer_column;
                const int32_t last_col = last_column(image);
                if (image.cursor_row < image.text_bottom || image.cursor_col < last_col) {
                    if (++image.cursor_col > last_col) {
                        image.cursor_col = 1;
                        ++image.cursor_row;
                    }
                }
                return true;
            }
            case 29:  // cursor left
                if (printer_running() && printer.printer_column > 1) --printer.printer_column;
                if (!(image.cursor_col == 1 && (image.cursor_row == image.text_top ||
                                                image.cursor_row > image.text_bottom))) {
                    if (--image.cursor_col < 1) {
                        --image.cursor_row;
                        image.cursor_col = static_cast<int16_t>(last_column(image));
                    }
                }
                return true;
            case 30:  // cursor up
                if (image.text_top < image.cursor_row && image.cursor_row <= image.text_bottom)
                    --image.cursor_row;
                return true;
            case 31:  // cursor down
                if (image.text_top <= image.cursor_row && image.cursor_row < image.text_bottom)
                    ++image.cursor_row;
                return true;
            case 12:  // form feed
                if (printer_running()) {
                    printer_flush();
                    printer.printer_unflushed.store(0, std::memory_order_relaxed);
                }
                clear_screen(0, 0, 0);
                if (printer_running()) printer.printer_column = 1;
                return true;
            case 11:  // home
                image.cursor_col = 1;
                image.cursor_row = image.text_top;
                if (printer_running()) printer.printer_column = 1;
                return true;
            case 9: tab(last); return true;
            case 7:  // bell: a pause instead of a sound
                sleep_ms(bell_ms);
                return true;
            case 10:
            case 13:
                new_line();
                if (printer_running()) printer.printer_column = 1;
                return true;
            default: return false;
        }
    }

    void character(uint32_t c, bool last) {
        just_wrapped = false;
        if (printer_running()) printer.printer_unflushed.store(1, std::memory_order_relaxed);
        if (text_output.glyph_only_output == 0 && text_output.control_chars_off == 0 &&
            control(c, last))
            return;
        print_character(c, last);
    }
};

}  // namespace

void print_string(rt_string* text, int32_t new_line_flag) {
    if (error_pending()) {
        if (text->temporary) string_free(text);
        return;
    }
    image_record& image = *image_table.destination_image;
    if (image.is_console) {
        print_to_console(*text, new_line_flag);
        if (text->temporary) string_free(text);
        return;
    }

    if (image.wrap_state != 0) {
        if (text->length != 0) {
            image.wrap_state = 0;
            new_line();
        } else if (new_line_flag) {
            image.wrap_state = 0;
        }
    }

    print_run run{new_line_flag != 0};
    // Characters are read through the descriptor each time: printing may
    // allocate strings, and the store may move the text.
    const int32_t length = text->length;
    if (font_flags(image_table.destination_image->font) & font_flag_unicode) {
        for (int32_t i = 0; i + 4 <= length; i += 4) {
            uint32_t c;
            std::memcpy(&c, text->characters + i, 4);  // little-endian code
            run.character(c, i + 8 > length);
        }
    } else {
        for (int32_t i = 0; i < length; ++i) run.character(text->characters[i], i + 1 == length);
    }

    if (new_line_flag) {
        if (!run.just_wrapped) new_line();
        if (printer_running()) printer.printer_column = 1;
    }
    if (text->temporary) string_free(text);
}

}  // namespace basic_runtime
