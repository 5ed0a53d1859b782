// soft_key_line.cpp — KEY ON, KEY OFF and KEY LIST: the labels of the
// function keys with their soft-key texts on the bottom text row of page 0,
// and the list of the texts.
#include <cmath>
#include <string>

#include "runtime/api/text.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/font_metrics.h"
#include "runtime/image/image_ops.h"
#include "runtime/image/image_record.h"
#include "runtime/image/screen_state.h"
#include "runtime/input/soft_key_texts.h"
#include "runtime/text/text_output.h"

namespace basic_runtime {

namespace {

// Number of function keys shown on the key line and printed by key_list.
constexpr int32_t key_count = 12;

// Soft-key slot of function key i (F11 and F12 have slots 30 and 31).
int32_t slot_of_key(int32_t i) { return i <= 10 ? i : i + 19; }

// The symbol a control code is shown as on the soft-key line; other codes as they are.
uint8_t shown_symbol(uint8_t c) {
    // Codes 7-13 and 28-31 are replaced by other symbols. key_list turns the same ranges into
    // spaces instead.
    switch (c) {
        case 7: return 14;
        case 8: return 254;
        case 9: return 26;
        case 10: return 60;
        case 11: return 127;
        case 12: return 22;
        case 13: return 27;
        case 28: return 16;
        case 29: return 17;
        case 30: return 24;
        case 31: return 25;
        default: return c;
    }
}

// Wraps the byte as a borrowed string and prints it at the cursor without ending the line.
void print_one(uint8_t c) {
    rt_string s = borrowed_string(&c, 1);
    print_string(&s, 0);
}

void print_text(const std::string& text, int32_t new_line) {
    rt_string s = borrowed_string(reinterpret_cast<const uint8_t*>(text.data()),
                                  static_cast<int32_t>(text.size()));
    print_string(&s, new_line);
}

// Slot layout: width W, used width U, gap G before the next slot.
struct key_layout {
    // slot_width is the columns per key, used_width is where drawing stops, and gap is the blank
    // run left before the next slot.
    int32_t slot_width, used_width, gap;
};

// Fixed fonts: 80 columns give a slot of 80/12 = 6, which is raised to 8, with a used width of 80.
// Key 11 would start at 81, so only keys 1-10 show. Under 8 columns, a single slot fills the line.
key_layout layout_of(const image_record& page, int32_t columns) {
    const int32_t c = columns;
    if (!has_proportional_font(page)) {
        key_layout l{c / key_count, c / key_count * key_count, 0};
        if (l.slot_width < 8) {
            l.slot_width = 8;
            l.used_width = c / 8 * 8;
        }
        if (c < 8) l.slot_width = l.used_width = c;
        return l;
    }
    // Proportional fonts: the gap is the font height g, and a slot is at least 8 half-heights plus
    // g. With g = 16 and 640 columns, the slot is 80 and the used width is 80*8-16 = 624, so keys
    // 1-8 show.
    const int32_t g = font_height(page.font);
    key_layout l{c / key_count, c / key_count * key_count - g, g};
    const auto s = static_cast<int32_t>(std::nearbyint(g * 0.5));
    if (l.slot_width < 8 * s + g) {
        l.slot_width = 8 * s + g;
        l.used_width = l.slot_width * (c / l.slot_width) - g;
        if (c < l.slot_width) {
            l.slot_width = c;
            l.used_width = c - g;
        }
    }
    return l;
}

// Prints one character of a slot at the cursor under the slot's limits.
// False when the slot ends here (before or after the character).
struct slot_printer {
    // Reaching used_width sets the shared stop flag, so no later slot starts. end is the last
    // column this slot may print in.
    int32_t used_width, end;
    bool& stop;

    // At col == end the character is still printed and the slot closes. Past end, nothing is
    // printed.
    bool put(uint8_t c) const {
        const int32_t col = image_table.destination_image->cursor_col;
        if (col >= used_width) stop = true;
        if (col > end) return false;
        const bool last = col >= end;
        print_one(c);
        return !last;
    }
};

// Draws each slot in turn from its start column: the label, then the key's text, then spaces up to
// the slot's end.
void show_keys(image_record& page, int32_t columns) {
    const key_layout l = layout_of(page, columns);
    const bool proportional = has_proportional_font(page);
    bool stop = false;
    for (int32_t i = 1; i <= key_count && !stop; ++i) {
        const int32_t start = l.slot_width * (i - 1) + 1;
        // Stops short of the next slot's start by the gap, so slots stay visually separated.
        const int32_t end = i * l.slot_width - l.gap;
        if (start >= l.used_width) break;
        page.cursor_col = static_cast<int16_t>(start);
        const slot_printer slot{l.used_width, end, stop};

        std::string label = std::to_string(i);
        // Proportional fonts show the label as "1)" rather than a bare number.
        if (proportional) label += ')';
        bool open = true;
        for (const char c : label)
            if (open) open = slot.put(static_cast<uint8_t>(c));

        const std::string text = soft_key_text(slot_of_key(i));
        // If the label already used up the slot, or the key has no text, the label stands alone.
        if (!open || text.empty()) continue;
        const int32_t foreground = page.foreground;
        const uint32_t background = page.background;
        // On text pages the key text is drawn in swapped grey and black, depending on the page
        // background. The saved colours are put back after the padding.
        if (page.is_text) {
            page.foreground = background == 0 ? 0 : 7;
            page.background = background == 0 ? 7 : 0;
        }
        // Raised only around the soft-key text; the label and the padding spaces print with it
        // lowered.
        text_output.glyph_only_output = 1;
        for (const char c : text)
            if (open) open = slot.put(shown_symbol(static_cast<uint8_t>(c)));
        text_output.glyph_only_output = 0;
        // print_string stops moving the cursor once an error is pending.
        while (open && page.cursor_col < end && !error_pending()) print_one(' ');
        page.foreground = foreground;
        page.background = background;
    }
}

}  // namespace

// Refresh compares the flag with what is shown, so a repeated KEY ON draws nothing.
void key_line_show() {
    emulated_screen.key_line_on = 1;
    key_line_refresh();
}

void key_line_hide() {
    emulated_screen.key_line_on = 0;
    key_line_refresh();
}

// A dirty line is redrawn only when the line is on; when it is off, only the dirty mark is
// cleared. Otherwise the line is redrawn only when the on-state differs from what is shown.
void key_line_refresh() {
    if (emulated_screen.key_line_dirty != 0) {
        emulated_screen.key_line_dirty = 0;
        if (emulated_screen.key_line_on == 0) return;
    } else {
        if (emulated_screen.key_line_on == emulated_screen.key_line_shown) return;
        emulated_screen.key_line_shown = emulated_screen.key_line_on;
    }
    // The key line always lives on page 0. With no page 0, nothing is drawn.
    const int32_t page_slot = image_table.page_table.empty() ? 0 : image_table.page_table[0];
    if (page_slot == 0) return;

    // The cursor, wrap state and colours of page 0 are saved here and restored at the end, so the
    // program's printing position is not disturbed.
    const int32_t saved_destination = image_table.destination_slot;
    set_destination_slot(page_slot);
    image_record& page = *image_table.destination_image;
    const int16_t col = page.cursor_col, row = page.cursor_row;
    const uint8_t wrap = page.wrap_state;
    const int32_t foreground = page.foreground;
    const uint32_t background = page.background;
    const int32_t rows = text_grid_rows(page), columns = text_grid_columns(page);
    if (rows >= 1) {
        // Puts the cursor at column 1 of the bottom grid row, with no pending wrap.
        const auto home = [&page, rows] {
            page.cursor_col = 1;
            page.cursor_row = static_cast<int16_t>(rows);
            page.wrap_state = 0;
        };
        home();
        if (page.is_text) {
            // Text pages are blanked by printing a row of spaces. The cursor is homed again
            // because printing moved it.
            for (int32_t i = 0; i < page.width; ++i) print_one(' ');
            home();
        } else {
            // Graphics pages have their bottom cell row filled with the background, with the top
            // byte set.
            const int32_t h = font_height(page.font);
            fill_pixel_rect(0, (rows - 1) * h, page.width - 1, rows * h - 1,
                            page.background | 0xFF000000u);
        }
        // When the line is off, it is only blanked.
        if (emulated_screen.key_line_on != 0) show_keys(page, columns);
    }
    page.cursor_col = col;
    page.cursor_row = row;
    page.wrap_state = wrap;
    page.foreground = foreground;
    page.background = background;
    set_destination_slot(saved_destination);
}

void key_list() {
    const bool proportional = has_proportional_font(*image_table.destination_image);
    bool two_spaces_after_bracket = false;
    if (proportional) {
        const uint8_t space = ' ', bracket = ')';
        rt_string s = borrowed_string(&space, 1), b = borrowed_string(&bracket, 1);
        // One-digit labels get a second space only when a space is as wide as ')'. Fixed fonts
        // always pad "F1" to the width of "F10".
        two_spaces_after_bracket = print_width(&s, 0, 0) == print_width(&b, 0, 0);
    }
    for (int32_t i = 1; i <= key_count; ++i) {
        std::string label = "F" + std::to_string(i);
        if (proportional)
            label += i < 10 && two_spaces_after_bracket ? ")  " : ") ";
        else
            label += i < 10 ? "  " : " ";
        const std::string text = soft_key_text(slot_of_key(i));
        // A key with no text prints its label and ends the line.
        if (text.empty()) {
            print_text(label, 1);
            continue;
        }
        print_text(label, 0);
        std::string shown = text;
        // Control codes are printed as spaces here, where the key line would map them to symbols.
        for (char& c : shown)
            if ((c >= 7 && c <= 13) || (c >= 28 && c <= 31)) c = ' ';
        print_text(shown, 1);
    }
}

}  // namespace basic_runtime
