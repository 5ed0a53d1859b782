// text_width.cpp — the text grid of an image, the width statement (text grid
// of the screen, or the printer's line length) and the screen reset of a
// program restart.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "runtime/api/errors.h"
#include "runtime/api/graphics.h"
#include "runtime/api/screen.h"
#include "runtime/frame/display_lock.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/font_metrics.h"
#include "runtime/image/image_ops.h"
#include "runtime/image/printer_width.h"
#include "runtime/image/screen_state.h"

namespace basic_runtime {

// Graphics rows are the height divided by the font height, never dividing by less than 1; for
// example 350 pixels with a 14-pixel font give 25 rows.
int32_t text_grid_rows(const image_record& image) {
    if (image.is_text) return image.height;
    return image.height / std::max(font_height(image.font), 1);
}

int32_t text_grid_columns(const image_record& image) {
    if (image.is_text) return image.width;
    const int32_t width = font_width(image.font);
    // A zero font width counts one column per pixel; otherwise, for example, 640 pixels with an
    // 8-wide font give 80 columns.
    return width == 0 ? image.width : image.width / width;
}

namespace {

int32_t text_font_for(int32_t cols, int32_t rows) {
    const int32_t font = rows == 43 ? 14 : rows == 50 ? 8 : 16;
    return cols == 40 ? font + 1 : font;
}

void request_text_screen(int32_t cols, int32_t rows, int32_t font) {
    // All three values are pending, so create_text_screen takes them unchanged when the SCREEN 0
    // call below rebuilds the screen.
    emulated_screen.pending_text_cols = cols;
    emulated_screen.pending_text_rows = rows;
    emulated_screen.pending_text_font = font;
    screen_mode(0, 0, 0, 0, 0, 1);
}

// Mode 0 destination: a new text screen of the requested grid.
void width_on_text(int32_t cols, int32_t rows, int32_t flags) {
    const image_record& r = *image_table.destination_image;
    // A dimension not given keeps the current grid's value. The font follows the rows (up to 42
    // give 16, 43-49 give 14, 50 or more give 8), plus one for 40 or fewer columns. For example
    // WIDTH 40 on 80 x 25 gives 40 x 25 with font 17.
    const int32_t c = (flags & width_columns_given) ? cols : r.width;
    const int32_t n = (flags & width_rows_given) ? rows : r.height;
    int32_t font = n <= 42 ? 16 : n <= 49 ? 14 : 8;
    if (c <= 40) font += 1;
    // The screen is rebuilt only if the font or a given dimension differs from the current one.
    if (r.font == font && (!(flags & width_columns_given) || cols == r.width) &&
        (!(flags & width_rows_given) || rows == r.height)) {
        return;
    }
    request_text_screen(c, n, font);
}

// The font that gives a graphics image the requested grid, or 0 when none does.
int32_t fitting_font(const image_record& r, int32_t cols, int32_t rows, int32_t flags) {
    // Modes 9-12 need 8-pixel-wide cells and allow either an 8-pixel font or the tall one. For
    // example mode 12 (480 rows) with 30 rows gives 16 and with 60 rows gives 8. With rows not
    // given, the tall font is kept if the current font is taller than 8. In mode 9 or 10, 43 rows
    // give 8 (350 / 8 rounds down to 43).
    const bool c_given = flags & width_columns_given, r_given = flags & width_rows_given;
    switch (r.mode) {
        case 9:
        case 10:
        case 11:
        case 12: {
            const int32_t tall = r.mode <= 10 ? 14 : 16;
            if (c_given && r.width != 8 * cols) return 0;
            if (!r_given) return font_height(r.font) > 8 ? tall : 8;
            if (r.height == 8 * rows) return 8;
            if (r.height == tall * rows) return tall;
            if (r.mode <= 10 && rows == 43 && r.height == 350) return 8;
            return 0;
        }
        default:  // 1, 2, 7, 8 and 13: only the 8 x 8 font
            if (c_given && r.width != 8 * cols) return 0;
            if (r_given && r.height != 8 * rows) return 0;
            return 8;
    }
}

// Graphics destination: another font for the same pixels, or a text screen.
void width_on_graphics(int32_t cols, int32_t rows, int32_t flags) {
    const int32_t font = fitting_font(*image_table.destination_image, cols, rows, flags);
    if (font == 0) {
        // No font fits the pixels, so the request becomes a text screen, but only with column and
        // row counts a text screen offers.
        const bool cols_ok = !(flags & width_columns_given) || cols == 40 || cols == 80;
        const bool rows_ok = !(flags & width_rows_given) || rows == 25 || rows == 43 || rows == 50;
        if (!cols_ok || !rows_ok) {
            raise_error(error_code::illegal_function_call);
            return;
        }
        if ((flags & (width_columns_given | width_rows_given)) ==
            (width_columns_given | width_rows_given)) {
            request_text_screen(cols, rows, text_font_for(cols, rows));
        } else {
            // With one dimension given, only it is pending, and create_text_screen derives the
            // other from the current grid. For example WIDTH 40 in mode 12 (80 x 30) gives 40 x
            // 25.
            if (flags & width_columns_given)
                emulated_screen.pending_text_cols = cols;
            else
                emulated_screen.pending_text_rows = rows;
            screen_mode(0, 0, 0, 0, 0, 1);
        }
        return;
    }
    if (font == image_table.destination_image->font) return;

    // Discarded pages may be what the frame producer is showing.
    const bool page = image_table.destination_image->ownership_flags & is_screen_page;
    const bool locked = page && begin_layout_change();
    if (page) discard_other_pages();
    image_record& r = *image_table.destination_image;
    // reset_image clears the image's settings, so the colours and world window are saved first and
    // put back afterwards.
    const int32_t foreground = r.foreground;
    const uint32_t background = r.background;
    const float x1 = r.gfx.world_x1, y1 = r.gfx.world_y1, x2 = r.gfx.world_x2, y2 = r.gfx.world_y2;
    reset_image(image_table.destination_slot);
    r.foreground = foreground;
    r.background = background;
    apply_font(font, &r);
    if (r.mode >= 9 && r.mode <= 12) {
        // The window is re-fitted to the cleared page in its SCREEN form (a
        // one-pixel-wide or -high world has no window to re-fit).
        if (x1 != x2 && y1 != y2) graphics_window(x1, y1, x2, y2, 3);
        // The coordinate mode is set back to 0 whether or not the window was re-fitted.
        r.gfx.coord_mode = 0;
    }
    end_layout_change(locked);
}

// A user image serving as the screen (mode 32 or 256): a new size for the grid.
void width_on_user_screen(int32_t cols, int32_t rows, int32_t flags) {
    image_record* r = image_table.destination_image;
    // The new pixel size is cells times the font's cell size; for example 100 columns with an
    // 8-wide font give 800 pixels. A zero font height makes any row count give height 0, which is
    // refused. The 0xFFFF limit matches the 16-bit width and height fields.
    const int32_t cell_width = std::max(font_width(r->font), 1);
    const int32_t cell_height = font_height(r->font);
    const int64_t width =
        (flags & width_columns_given) ? static_cast<int64_t>(cols) * cell_width : r->width;
    const int64_t height =
        (flags & width_rows_given) ? static_cast<int64_t>(rows) * cell_height : r->height;
    if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF) {
        raise_error(error_code::illegal_function_call);
        return;
    }
    if (width == r->width && height == r->height) return;
    // The new buffer is allocated, zero-filled, before anything changes, so a failed allocation
    // leaves the image as it was.
    uint8_t* pixels = static_cast<uint8_t*>(
        std::calloc(static_cast<size_t>(width) * static_cast<size_t>(height), r->bytes_per_pixel));
    if (pixels == nullptr) {
        raise_error(error_code::illegal_function_call);
        return;
    }

    const bool page = r->ownership_flags & is_screen_page;
    const bool locked = page && begin_layout_change();
    if (page) discard_other_pages();
    // Discarding pages may move the destination to the display image, so the pointer is read
    // again.
    r = image_table.destination_image;
    const int32_t foreground = r->foreground, font = r->font;
    const uint32_t background = r->background;
    r->width = static_cast<uint16_t>(width);
    r->height = static_cast<uint16_t>(height);
    // Old pixels are freed only when the image owns them. Pixels over text_memory or vga_memory
    // are left alone, and the new buffer is always owned.
    if (r->ownership_flags & owns_pixels) std::free(r->pixels);
    release_image_lock(*r);
    r->pixels = pixels;
    r->ownership_flags |= owns_pixels;
    reset_image(image_table.destination_slot);
    r->foreground = foreground;
    r->background = background;
    apply_font(font, r);
    end_layout_change(locked);
}

}  // namespace

void text_width(int32_t device, int32_t columns, int32_t rows, int32_t flags) {
    if (error_pending()) return;
    // Device 2 is the printer and takes only a column count of 1-255. Any other device other than
    // the screen (0) is an error.
    if (device != 0) {
        if (device == 2 && flags == width_columns_given && columns >= 1 && columns <= 255) {
            printer_width = columns;
        } else {
            raise_error(error_code::illegal_function_call);
        }
        return;
    }
    emulated_screen.startup_screen = 0;
    // At least one dimension must be given, and each given one must be at least 1.
    if ((flags & (width_columns_given | width_rows_given)) == 0 ||
        ((flags & width_columns_given) && columns < 1) ||
        ((flags & width_rows_given) && rows < 1)) {
        raise_error(error_code::illegal_function_call);
        return;
    }
    // Dispatch by the destination's mode: 0 is the text screen, 1-13 the emulated graphics modes,
    // anything above a user image serving as the screen.
    const int32_t mode = image_table.destination_image->mode;
    if (mode == 0) {
        // The text cursor and the text view hold rows and columns in 16
        // signed bits: a wider or taller grid could not be addressed.
        constexpr int32_t most_cells = INT16_MAX;
        if (((flags & width_columns_given) && columns > most_cells) ||
            ((flags & width_rows_given) && rows > most_cells)) {
            raise_error(error_code::illegal_function_call);
            return;
        }
        width_on_text(columns, rows, flags);
    } else if (mode <= 13) {
        width_on_graphics(columns, rows, flags);
    } else {
        width_on_user_screen(columns, rows, flags);
    }
}

void reset_screen() {
    if (error_pending()) return;
    // Back to SCREEN 0 with pages 0, then an 80 x 25 grid, the default palette, and colour 7 on 0.
    screen_mode(0, 0, 0, 0, 0, 1 | 4 | 8);
    text_width(0, 80, 25, width_columns_given | width_rows_given);
    load_default_palette(image_table.destination_image);
    image_table.destination_image->foreground = 7;
    image_table.destination_image->background = 0;
}

}  // namespace basic_runtime
