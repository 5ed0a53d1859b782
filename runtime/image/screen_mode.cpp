// screen_mode.cpp — the screen-mode statement: re-creating the screen pages
// for an emulated mode and choosing the active and visual pages.
#include <algorithm>
#include <cstring>

#include "runtime/api/errors.h"
#include "runtime/api/screen.h"
#include "runtime/api/text.h"
#include "runtime/frame/display_lock.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/font_metrics.h"
#include "runtime/image/image_ops.h"
#include "runtime/image/screen_state.h"

namespace basic_runtime {

screen_state emulated_screen;

namespace {

struct text_grid {
    int32_t cols, rows;
};

struct mode_size {
    int32_t width, height;
};

// Pixel size of each graphics mode; any mode not listed, 11 and 12 included, gets 640 x 480. Mode
// 0 never reaches here, and modes 3-6 are refused earlier.
mode_size size_of_mode(int32_t mode) {
    switch (mode) {
        case 1:
        case 7:
        case 13: return {320, 200};
        case 2:
        case 8: return {640, 200};
        case 9:
        case 10: return {640, 350};
        default: return {640, 480};  // 11 and 12
    }
}

// Text grid of page 0 (0 x 0 when there is none).
text_grid grid_of_page0() {
    // A slot of 0 in the page table means no image.
    if (image_table.page_table[0] == 0) return {0, 0};
    const image_record& r = *image_at(image_table.page_table[0]);
    // A text image's width and height already count character cells.
    if (r.is_text) return {r.width, r.height};
    return {text_grid_columns(r), text_grid_rows(r)};
}

// Releases every screen page; a user image serving as page 0 only stops being a page.
void discard_all_pages() {
    // Pages 1 onward are always released; page 0 is handled after them, depending on whether it is
    // a user image.
    for (size_t page = 1; page < image_table.page_table.size(); ++page) {
        if (image_table.page_table[page] != 0) release_image(image_table.page_table[page]);
    }
    if (image_table.page_table[0] != 0) {
        if (emulated_screen.screen_from_image)
            image_at(image_table.page_table[0])->ownership_flags &= ~is_screen_page;
        else
            release_image(image_table.page_table[0]);
    }
    emulated_screen.screen_from_image = 0;
    // Leaves a single empty page-0 entry, so the next page 0 starts a fresh table.
    image_table.page_table.assign(1, 0);
}

// Font from the grid: 43 rows give 14, 50 rows give 8, anything else 16, and 40 columns add one;
// for example 40 x 50 gives 9. text_font_for in text_width.cpp uses the same mapping.
int32_t font_for_text_rows(int32_t rows, int32_t cols) {
    const int32_t font = rows == 43 ? 14 : rows == 50 ? 8 : 16;
    return cols == 40 ? font + 1 : font;
}

// The text screen of mode 0: eight pages, as many as fit laid out in emulated_screen.text_memory.
int32_t create_text_screen(text_grid old) {
    int32_t c, r, f;
    // All three pending values come from a full width request and are taken as they are. With only
    // columns pending, rows stay 43 or 50 if the old grid had them, else 25. With only rows
    // pending, columns are 40 if the old grid had 40, else 80.
    if (emulated_screen.pending_text_cols != -1 && emulated_screen.pending_text_rows != -1 &&
        emulated_screen.pending_text_font != -1) {
        c = emulated_screen.pending_text_cols;
        r = emulated_screen.pending_text_rows;
        f = emulated_screen.pending_text_font;
        emulated_screen.pending_text_cols = emulated_screen.pending_text_rows =
            emulated_screen.pending_text_font = -1;
    } else if (emulated_screen.pending_text_cols != -1) {
        c = emulated_screen.pending_text_cols;
        r = old.rows == 43 ? 43 : old.rows == 50 ? 50 : 25;
        f = font_for_text_rows(r, c);
        emulated_screen.pending_text_cols = -1;
    } else if (emulated_screen.pending_text_rows != -1) {
        c = old.cols == 40 ? 40 : 80;
        r = emulated_screen.pending_text_rows;
        f = font_for_text_rows(r, c);
        emulated_screen.pending_text_rows = -1;
    } else {
        // Remembered text sizes survive a trip through a graphics mode.
        const struct {
            int32_t cols, rows, font;
        } remembered[] = {{80, 50, 8}, {40, 50, 9}, {80, 43, 8}, {40, 43, 9}, {40, 25, 17}};
        c = 80;
        r = 25;
        f = 16;
        // Only these exact old grids are kept, each with its listed font; for example an old 80 x
        // 43 screen stays 80 x 43 with font 8. Anything else, including no old screen (0 x 0),
        // gives 80 x 25 with font 16.
        for (const auto& size : remembered) {
            if (old.cols == size.cols && old.rows == size.rows) {
                c = size.cols;
                r = size.rows;
                f = size.font;
            }
        }
    }

    // Two bytes per cell, a character and an attribute, as the fill loop below writes them. The
    // two 25-row grids get rounded page sizes: 80 x 25 needs 4000 bytes but takes 4096.
    int64_t page_bytes = static_cast<int64_t>(c) * r * 2;
    if (c == 40 && r == 25) {
        f = 17;
        page_bytes = 2048;
    } else if (c == 80 && r == 25) {
        f = 16;
        page_bytes = 4096;
    }
    // Number of pages that fit in text_memory, capped at 8. For example 4096-byte pages give 16,
    // capped to 8, while a 200 x 100 grid (40000 bytes) fits only one.
    const int64_t in_memory = std::min<int64_t>(text_memory_size / page_bytes, 8);
    if (image_table.page_table.size() < 8) image_table.page_table.resize(8, 0);
    for (int32_t page = 0; page < 8; ++page) {
        // Pages that fit are laid over text_memory and do not own their pixels; the rest get
        // pixels of their own from create_image.
        const int32_t slot =
            page < in_memory
                ? create_image_record(emulated_screen.text_memory + page * page_bytes, c, r, 0)
                : create_image(c, r, 0);
        // A failed page returns 0, which screen_mode turns into the image-table memory error.
        if (slot == 0) return 0;
        image_record& record = *image_at(slot);
        apply_font(f, &record);
        record.ownership_flags |= is_screen_page;
        image_table.page_table[static_cast<size_t>(page)] = slot;
    }
    // Clears all of text_memory to spaces, including bytes beyond the pages in use.
    for (int32_t i = 0; i < text_memory_size; i += 2) {
        emulated_screen.text_memory[i] = 0x20;      // space
        emulated_screen.text_memory[i + 1] = 0x07;  // light grey on black
    }
    return image_table.page_table[0];
}

// Page 0 of a mode (negative: the user image with that handle).
int32_t create_page0(int32_t mode, text_grid old) {
    // A negative mode names a user image. screen_from_image marks it, so discard_all_pages later
    // only removes its screen-page flag and does not release it.
    if (mode < 0) {
        emulated_screen.screen_from_image = 1;
        return -mode;
    }
    if (mode == 0) return create_text_screen(old);
    if (mode == 13) {
        // The mode 13 screen is 320 x 200 single bytes, exactly the 64000 bytes of vga_memory,
        // cleared to colour 0.
        std::memset(emulated_screen.vga_memory, 0, sizeof emulated_screen.vga_memory);
        return create_image_record(emulated_screen.vga_memory, 320, 200, 13);
    }
    const mode_size size = size_of_mode(mode);
    const int32_t slot = create_image(size.width, size.height, mode);
    if (slot == 0) return 0;
    // An 8-pixel-high font chosen for the previous screen carries over.
    const bool keep_font_8 = ((mode == 11 || mode == 12) && old.cols == 80 && old.rows == 60) ||
                             ((mode == 9 || mode == 10) && old.cols == 80 && old.rows == 43);
    if (keep_font_8) apply_font(8, image_at(slot));
    return slot;
}

// Text view reset of the destination after a page change.
void reset_text_view() {
    // The text view runs from row 1 to one row above the last, at least row 1, so 25 rows give
    // rows 1 to 24. A cursor below the grid moves back to row 1.
    image_record& r = *image_table.destination_image;
    r.text_top = 1;
    const int32_t rows = text_grid_rows(r);
    if (r.cursor_row > rows) r.cursor_row = 1;
    r.text_bottom = static_cast<int16_t>(std::max(rows - 1, 1));
}

}  // namespace

// passed is a bit set of the arguments given. Everything is checked before any change, so an error
// leaves the screen as it was. A layout change then rebuilds the pages, and the active and visual
// page choices are applied to the result.
void screen_mode(int32_t mode, int32_t /*colour_switch*/, int32_t active_page, int32_t visual_page,
                 int32_t /*fifth*/, int32_t passed) {
    if (error_pending()) return;
    // init_screen calls with only mode 0 and then sets startup_screen. Any other call means the
    // program itself chose the screen.
    if (!(passed == screen_mode_given && mode == 0)) emulated_screen.startup_screen = 0;

    const bool mode_given = passed & screen_mode_given,
               active_given = passed & screen_active_page_given;
    // Giving only the active page also shows that page, as if the visual page had been given equal
    // to it.
    const bool visual_given = (passed & screen_visual_page_given) || active_given;
    if (active_given && !(passed & screen_visual_page_given)) visual_page = active_page;

    // Validate everything before changing anything.
    bool layout = false;
    if (mode_given) {
        if (mode < 0) {
            const int32_t slot = live_slot_of(mode);
            if (slot == 0) {
                raise_error(error_code::invalid_handle);
                return;
            }
            // Naming the image that is already page 0 is not a layout change.
            layout = slot != image_table.page_table[0];
            // Another screen page would be released with the old layout.
            if (layout && (image_at(slot)->ownership_flags & is_screen_page)) {
                raise_error(error_code::illegal_function_call);
                return;
            }
        } else {
            if ((mode >= 3 && mode <= 6) || mode > 13) {
                raise_error(error_code::illegal_function_call);
                return;
            }
            // A new layout is needed when there is no screen yet, the mode differs, or a width
            // request left a grid waiting to be built.
            layout = image_table.page_table[0] == 0 ||
                     image_at(image_table.page_table[0])->mode != mode ||
                     emulated_screen.pending_text_cols != -1 ||
                     emulated_screen.pending_text_rows != -1 ||
                     emulated_screen.pending_text_font != -1;
        }
    }
    // Negative page numbers are refused whether or not the layout changes.
    if ((active_given && active_page < 0) || (visual_given && visual_page < 0)) {
        raise_error(error_code::illegal_function_call);
        return;
    }
    bool page_change = false;
    // After a layout change the page numbers refer to pages not yet created, so they are checked
    // only once the pages exist, below.
    if (!layout) {
        if (active_given) {
            const int32_t slot = page_image(active_page);
            if (slot == 0) {
                raise_error(error_code::illegal_function_call);
                return;
            }
            // Either the destination or the source being on another page counts as a change.
            page_change = slot != image_table.destination_slot || slot != image_table.source_slot;
        }
        if (visual_given) {
            const int32_t slot = page_image(visual_page);
            if (slot == 0) {
                raise_error(error_code::illegal_function_call);
                return;
            }
            page_change = page_change || slot != image_table.display_slot;
        }
    }
    // Nothing changes, so no lock is taken.
    if (!layout && !page_change) return;

    // Only a layout change takes the display lock. The result goes to end_layout_change, so a lock
    // that was not taken is not released.
    const bool locked = layout && begin_layout_change();

    if (layout) {
        // The old grid must be read before page 0 is discarded; create_text_screen and the font
        // carry-over depend on it.
        const text_grid old = grid_of_page0();
        discard_all_pages();
        const int32_t slot = create_page0(mode, old);
        // Without a screen nothing can go on.
        if (slot == 0) raise_error(error_code::image_table_memory);
        image_at(slot)->ownership_flags |= is_screen_page;
        image_table.page_table[0] = slot;
        // The new page 0 becomes the display, the destination and the source. The draw angle and
        // scale go back to 0 and 1, and the soft-key line is marked for redrawing.
        set_display_slot(slot);
        set_destination_slot(slot);
        set_source_slot(slot);
        image_table.destination_image->gfx.draw_angle = 0.0;
        image_table.destination_image->gfx.draw_scale = 1.0;
        emulated_screen.last_active_page = 0;
        emulated_screen.key_line_dirty = 1;
        key_line_refresh();
    }

    if (active_given) {
        const int32_t slot = page_image(active_page);
        if (slot == 0) {
            raise_error(error_code::illegal_function_call);
        } else {
            // Moving drawing to another page also resets colours and the text view for it.
            if (slot != image_table.destination_slot || slot != image_table.source_slot) {
                set_destination_slot(slot);
                set_source_slot(slot);
                reset_colours();
                reset_text_view();
            }
            // The graphics state is carried over from the page last made active. For example,
            // making page 1 active after page 0 copies page 0's state into page 1, except when
            // page 1 is a text image.
            if (active_page != emulated_screen.last_active_page) {
                // A page discarded since it was active has no state to pass on.
                const auto last = static_cast<size_t>(emulated_screen.last_active_page);
                const int32_t previous =
                    last < image_table.page_table.size() ? image_table.page_table[last] : 0;
                if (!image_table.destination_image->is_text && previous != 0) {
                    image_table.destination_image->gfx = image_at(previous)->gfx;
                }
                emulated_screen.last_active_page = active_page;
            }
        }
    }

    if (visual_given) {
        const int32_t slot = page_image(visual_page);
        if (slot == 0) {
            raise_error(error_code::illegal_function_call);
        } else if (slot != image_table.display_slot) {
            set_display_slot(slot);
            reset_colours();
            reset_text_view();
        }
    }

    end_layout_change(locked);
}

// Order matters. The display falls back to page 0 first, and then a source or destination on a
// discarded page falls back to that updated display. This way no slot is left pointing at a
// released image.
void discard_other_pages() {
    for (size_t page = 1; page < image_table.page_table.size(); ++page) {
        const int32_t slot = image_table.page_table[page];
        if (slot == 0) continue;
        if (slot == image_table.display_slot) set_display_slot(image_table.page_table[0]);
        if (slot == image_table.source_slot) set_source_slot(image_table.display_slot);
        if (slot == image_table.destination_slot) set_destination_slot(image_table.display_slot);
        release_image(slot);
        image_table.page_table[page] = 0;
    }
}

void init_screen() {
    // Only the mode bit is passed, the form that keeps startup_screen set.
    screen_mode(0, 0, 0, 0, 0, 1);
    emulated_screen.startup_screen = 1;
}

void init_images() {
    init_font_metrics();
    init_image_table();
    // The screen state is reset before init_screen. With no pending grid and no page 0 (a 0 x 0
    // old grid), create_text_screen builds the default 80 x 25 screen with font 16.
    emulated_screen.pending_text_cols = emulated_screen.pending_text_rows =
        emulated_screen.pending_text_font = -1;
    emulated_screen.last_active_page = 0;
    emulated_screen.startup_screen = 0;
    emulated_screen.screen_from_image = 0;
    init_palettes();
    init_mode10_colour_pairs();
    init_screen();
}

}  // namespace basic_runtime
