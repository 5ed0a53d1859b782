// chain_state.cpp — writing, parsing and applying the screen state that
// CHAIN hands to the next program. All numbers are 32-bit little-endian
// except a page's pixel byte count (64-bit) and the record's doubles.
#include "runtime/session/chain_state.h"
#include "runtime/api/images.h"
#include "runtime/api/program.h"
#include "runtime/api/screen.h"
#include "runtime/api/text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "runtime/frame/error_codes.h"
#include "runtime/image/font_metrics.h"
#include "runtime/image/image_ops.h"
#include "runtime/image/image_record.h"
#include "runtime/image/screen_state.h"
#include "runtime/text/text_output.h"

namespace basic_runtime {

namespace {

// Pages hold at most 4096 × 4096 pixels of 4 bytes; nothing larger is real.
// The screen a file asks for is bounded alike, before anything is made: a
// program-made screen image as one page, a text screen's eight pages
// together.
constexpr uint64_t largest_page_bytes = uint64_t{4096} * 4096 * 4;
constexpr uint64_t text_screen_pages = 8;
constexpr int32_t largest_directory = 65536;

// Bytes of one pixel (a cell on text images) of an image of the mode.
uint64_t bytes_per_pixel_of(int32_t mode) { return mode == 32 ? 4 : mode == 0 ? 2 : 1; }

// Checks a screen's size before anything is made from it. Width and height must both be at least
// 1, and their product times the bytes per pixel and the copy count must stay within one largest
// page (4096 × 4096 × 4 = 67,108,864 bytes). For example, an 80 × 25 text screen with 2 bytes a
// cell and 8 pages needs 32,000 bytes and passes.
bool size_fits(int32_t width, int32_t height, uint64_t bytes_each, uint64_t copies) {
    return width >= 1 && height >= 1 &&
           uint64_t(uint32_t(width)) * uint32_t(height) * bytes_each * copies <= largest_page_bytes;
}

// Builds the file in memory, appending each number least significant byte first.
class writer {
  public:
    // A signed word is stored as its two's-complement bit pattern, so -1 becomes the bytes FF FF
    // FF FF.
    void word(int32_t value) { u32(static_cast<uint32_t>(value)); }
    void u32(uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    void u64(uint64_t value) {
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    // The float overload writes 4 bytes and the double overload writes 8, so the field's declared
    // type alone sets its width in the file.
    void real(float value) { u32(std::bit_cast<uint32_t>(value)); }
    void real(double value) { u64(std::bit_cast<uint64_t>(value)); }
    void raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    std::vector<uint8_t> bytes;
};

// Reads forward through a borrowed buffer. Each call either takes every byte it needs and
// advances, or returns false and leaves the position where it was.
class reader {
  public:
    reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool word(int32_t& value) {
        uint32_t u;
        if (!u32(u)) return false;
        value = static_cast<int32_t>(u);
        return true;
    }
    bool u32(uint32_t& value) {
        if (left() < 4) return false;
        value = 0;
        // Assembles the value from the highest byte down, so the bytes 01 02 03 04 give
        // 0x04030201.
        for (int i = 3; i >= 0; --i) value = (value << 8) | data_[at_ + static_cast<size_t>(i)];
        at_ += 4;
        return true;
    }
    bool u64(uint64_t& value) {
        if (left() < 8) return false;
        value = 0;
        for (int i = 7; i >= 0; --i) value = (value << 8) | data_[at_ + static_cast<size_t>(i)];
        at_ += 8;
        return true;
    }
    bool real(float& value) {
        uint32_t u;
        if (!u32(u)) return false;
        value = std::bit_cast<float>(u);
        return true;
    }
    bool real(double& value) {
        uint64_t u;
        if (!u64(u)) return false;
        value = std::bit_cast<double>(u);
        return true;
    }
    // Hands back a pointer into the caller's buffer rather than a copy, so it is valid only while
    // that buffer lives.
    bool raw(size_t n, const uint8_t*& start) {
        if (left() < n) return false;
        start = data_ + at_;
        at_ += n;
        return true;
    }
    size_t left() const { return size_ - at_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Flattens an image record and its graphics state into the fixed field set a page record carries.
chain_page_fields fields_of(const image_record& r) {
    chain_page_fields f{};
    f.width = r.width;
    f.height = r.height;
    f.bytes_per_pixel = r.bytes_per_pixel;
    f.bits_per_pixel = r.bits_per_pixel;
    f.colour_mask = r.colour_mask;
    f.mode = r.mode;
    f.foreground = r.foreground;
    f.background = r.background;
    f.draw_colour = r.draw_colour;
    f.font = r.font;
    f.text_top = r.text_top;
    f.text_bottom = r.text_bottom;
    f.cursor_col = r.cursor_col;
    f.cursor_row = r.cursor_row;
    f.cursor_shown = r.cursor_shown;
    f.cursor_first_line = r.cursor_first_line;
    f.cursor_last_line = r.cursor_last_line;
    f.clear_colour = r.clear_colour;
    f.no_blend = r.no_blend;
    f.wrap_state = r.wrap_state;
    f.text_fill_mode = r.text_fill_mode;
    const graphics_state& g = r.gfx;
    f.view_x1 = g.view_x1;
    f.view_y1 = g.view_y1;
    f.view_x2 = g.view_x2;
    f.view_y2 = g.view_y2;
    f.view_origin_x = g.view_origin_x;
    f.view_origin_y = g.view_origin_y;
    f.gfx_x = g.gfx_x;
    f.gfx_y = g.gfx_y;
    f.coord_mode = g.coord_mode;
    f.scale_x = g.scale_x;
    f.scale_y = g.scale_y;
    f.offset_x = g.offset_x;
    f.offset_y = g.offset_y;
    f.world_x1 = g.world_x1;
    f.world_y1 = g.world_y1;
    f.world_x2 = g.world_x2;
    f.world_y2 = g.world_y2;
    f.draw_angle = g.draw_angle;
    f.draw_scale = g.draw_scale;
    return f;
}

// The fields in file order; one list serves writing and reading.
template <typename Visit>
bool visit_fields(chain_page_fields& f, Visit&& v) {
    // The && chain stops at the first visit that returns false. Reading therefore gives up at the
    // first short field, while writing always visits all of them. The fields come to 168 bytes per
    // page.
    return v(f.width) && v(f.height) && v(f.bytes_per_pixel) && v(f.bits_per_pixel) &&
           v(f.colour_mask) && v(f.mode) && v(f.foreground) && v(f.background) &&
           v(f.draw_colour) && v(f.font) && v(f.text_top) && v(f.text_bottom) && v(f.cursor_col) &&
           v(f.cursor_row) && v(f.cursor_shown) && v(f.cursor_first_line) &&
           v(f.cursor_last_line) && v(f.clear_colour) && v(f.no_blend) && v(f.wrap_state) &&
           v(f.text_fill_mode) && v(f.view_x1) && v(f.view_y1) && v(f.view_x2) && v(f.view_y2) &&
           v(f.view_origin_x) && v(f.view_origin_y) && v(f.gfx_x) && v(f.gfx_y) &&
           v(f.coord_mode) && v(f.scale_x) && v(f.scale_y) && v(f.offset_x) && v(f.offset_y) &&
           v(f.world_x1) && v(f.world_y1) && v(f.world_x2) && v(f.world_y2) && v(f.draw_angle) &&
           v(f.draw_scale);
}

// Takes the fields by value because visit_fields needs a mutable reference, even though writing
// changes nothing.
void write_fields(writer& out, chain_page_fields f) {
    visit_fields(f, [&](auto& value) {
        using type = std::remove_reference_t<decltype(value)>;
        // Dispatches on each field's exact type: int32_t goes through word, uint32_t through u32,
        // and float or double through the matching real overload.
        if constexpr (std::is_same_v<type, int32_t>)
            out.word(value);
        else if constexpr (std::is_same_v<type, uint32_t>)
            out.u32(value);
        else
            out.real(value);
        return true;
    });
}

// Fields read before a failure keep their new values, but the caller discards the whole page on
// false.
bool read_fields(reader& in, chain_page_fields& f) {
    return visit_fields(f, [&](auto& value) {
        using type = std::remove_reference_t<decltype(value)>;
        if constexpr (std::is_same_v<type, int32_t>)
            return in.word(value);
        else if constexpr (std::is_same_v<type, uint32_t>)
            return in.u32(value);
        else
            return in.real(value);
    });
}

// The page number of a slot, or -1.
int32_t page_number_of(int32_t slot) {
    // Slot 0 never matches, because a zero slot means the page has no image. If two pages share a
    // slot, the lower page number is returned.
    for (size_t i = 0; i < image_table.page_table.size(); ++i)
        if (image_table.page_table[i] == slot && slot != 0) return static_cast<int32_t>(i);
    return -1;
}

// Writes a page as: tag, page number, 64-bit byte count, the raw pixels, then the fields. For
// example, a 640 × 480 page at 1 byte per pixel has a count of 307,200.
void write_page(writer& out, int32_t number, const image_record& r) {
    out.word(chain_page_record);
    out.word(number);
    const uint64_t count = uint64_t{r.width} * r.height * r.bytes_per_pixel;
    out.u64(count);
    out.raw(r.pixels, static_cast<size_t>(count));
    write_fields(out, fields_of(r));
}

// A font counts as built in only when its number is below first_loaded_font and it has a non-zero
// height.
bool builtin_font(int32_t font) {
    return font >= 0 && font < first_loaded_font && font_height(font) > 0;
}

bool finite(float v) { return std::isfinite(v); }
bool finite(double v) { return std::isfinite(v); }

// The loaded record must fit the page it lands on, and nothing in it may
// lead drawing or printing outside the page.
bool fields_fit(const chain_page_fields& f, const image_record& page, std::string& why) {
    // The page was already made by the screen mode, so its shape is checked rather than taken.
    // This is also what keeps the pixel copy in apply_chain_state exactly as long as the page.
    if (f.width != page.width || f.height != page.height ||
        f.bytes_per_pixel != page.bytes_per_pixel || f.bits_per_pixel != page.bits_per_pixel ||
        f.mode != page.mode) {
        why = "a page does not have the shape of the screen";
        return false;
    }
    image_record probe = page;
    // The text grid is measured with the font that load_fields will actually leave on the page. A
    // built-in font from the record replaces the page's font, while a loaded font number leaves
    // the page's own font in place.
    probe.font = f.font < first_loaded_font ? f.font : page.font;
    if (f.font < first_loaded_font && !builtin_font(f.font)) {
        why = "a page names a font that does not exist";
        return false;
    }
    const int32_t rows = text_grid_rows(probe), columns = text_grid_columns(probe);
    const bool text_ok =
        f.text_top >= 1 && f.text_top <= f.text_bottom && f.text_bottom <= std::max(rows, 1) &&
        f.cursor_row >= 1 && f.cursor_row <= std::max(rows, 1) && f.cursor_col >= 1 &&
        f.cursor_col <= std::max(columns, 1) + 1 && f.cursor_first_line >= 0 &&
        f.cursor_first_line <= 31 && f.cursor_last_line >= 0 && f.cursor_last_line <= 31 &&
        (f.cursor_shown == 0 || f.cursor_shown == 1) && f.wrap_state >= 0 && f.wrap_state <= 255 &&
        f.no_blend >= 0 && f.no_blend <= 1 && f.text_fill_mode >= 0 && f.text_fill_mode <= 3;
    // The viewport must lie inside the page in pixels. For example, on a 320-pixel-wide page
    // view_x2 can be at most 319. coord_mode must be 0, 1 or 2.
    const bool view_ok = f.view_x1 >= 0 && f.view_x1 <= f.view_x2 &&
                         f.view_x2 < std::max(f.width, 1) && f.view_y1 >= 0 &&
                         f.view_y1 <= f.view_y2 && f.view_y2 < std::max(f.height, 1) &&
                         f.coord_mode >= 0 && f.coord_mode <= 2;
    // The graphics cursor may hold any value a program gave it (PSET STEP can
    // run it to infinity; drawing from it saturates), so it is not checked.
    const bool numbers_ok = finite(f.scale_x) && finite(f.scale_y) && finite(f.offset_x) &&
                            finite(f.offset_y) && finite(f.world_x1) && finite(f.world_y1) &&
                            finite(f.world_x2) && finite(f.world_y2) && finite(f.draw_angle) &&
                            finite(f.draw_scale);
    // The three checks share one message, so the reason does not say which field failed.
    if (!text_ok || !view_ok || !numbers_ok) {
        why = "a page's text or graphics state lies outside the page";
        return false;
    }
    return true;
}

// The shape fields (width, height, bytes and bits per pixel, colour mask, mode) are not copied,
// since they already match the page. The narrowing casts keep their values because fields_fit
// bounded them first, for example wrap_state to 0–255.
void load_fields(const chain_page_fields& f, image_record& r) {
    r.foreground = f.foreground;
    r.background = f.background;
    r.draw_colour = f.draw_colour;
    // A loaded font number is not carried over; the page keeps its own font.
    if (f.font < first_loaded_font) r.font = f.font;
    r.text_top = static_cast<int16_t>(f.text_top);
    r.text_bottom = static_cast<int16_t>(f.text_bottom);
    r.cursor_col = static_cast<int16_t>(f.cursor_col);
    r.cursor_row = static_cast<int16_t>(f.cursor_row);
    r.cursor_shown = static_cast<uint8_t>(f.cursor_shown);
    r.cursor_first_line = static_cast<uint8_t>(f.cursor_first_line);
    r.cursor_last_line = static_cast<uint8_t>(f.cursor_last_line);
    r.clear_colour = f.clear_colour;
    r.no_blend = static_cast<uint8_t>(f.no_blend);
    r.wrap_state = static_cast<uint8_t>(f.wrap_state);
    r.text_fill_mode = static_cast<uint8_t>(f.text_fill_mode);
    graphics_state& g = r.gfx;
    g.view_x1 = f.view_x1;
    g.view_y1 = f.view_y1;
    g.view_x2 = f.view_x2;
    g.view_y2 = f.view_y2;
    g.view_origin_x = f.view_origin_x;
    g.view_origin_y = f.view_origin_y;
    g.gfx_x = f.gfx_x;
    g.gfx_y = f.gfx_y;
    g.coord_mode = static_cast<uint8_t>(f.coord_mode);
    g.scale_x = f.scale_x;
    g.scale_y = f.scale_y;
    g.offset_x = f.offset_x;
    g.offset_y = f.offset_y;
    g.world_x1 = f.world_x1;
    g.world_y1 = f.world_y1;
    g.world_x2 = f.world_x2;
    g.world_y2 = f.world_y2;
    g.draw_angle = f.draw_angle;
    g.draw_scale = f.draw_scale;
}

// Runs a runtime statement; false (with the error cleared) when it raised one.
template <typename Statement>
bool succeeds(Statement&& statement, const char* what, std::string& why) {
    // Clearing pending_error lets the caller run further statements after a failure, with only the
    // reason string kept.
    statement();
    if (!error_pending()) return true;
    pending_error = no_error;
    why = what;
    return false;
}

}  // namespace

// Writes the records in the fixed order that parse_chain_state expects: directory, screen kind,
// font, pages, pages shown, palette, end.
std::vector<uint8_t> save_chain_state(const std::string& directory) {
    writer out;
    out.word(chain_format);
    out.word(static_cast<int32_t>(directory.size()));
    out.raw(directory.data(), directory.size());

    // The record on page 0 decides how the screen is recreated.
    const image_record& screen = *image_at(image_table.page_table[0]);
    // A standard screen is saved by its mode number alone, plus its cell size when it is a text
    // screen. A screen made from a program image, or any mode above 13, is saved as an image's
    // mode, width and height.
    if (!emulated_screen.screen_from_image && screen.mode <= 13) {
        out.word(chain_screen_mode);
        out.word(screen.mode);
        if (screen.is_text) {
            out.word(chain_text_size);
            out.word(screen.width);
            out.word(screen.height);
        }
    } else {
        out.word(chain_screen_image);
        out.word(screen.mode);
        out.word(screen.width);
        out.word(screen.height);
    }
    // Only a built-in font is recorded; a loaded font is not.
    if (screen.font < first_loaded_font) {
        out.word(chain_font);
        out.word(screen.font);
    }
    for (size_t i = 0; i < image_table.page_table.size(); ++i) {
        const int32_t slot = image_table.page_table[i];
        // The page being drawn on is skipped here and written after the others, from
        // destination_image. This puts the active page last, as chain_state::pages records.
        if (slot == 0 || slot == image_table.destination_slot) continue;
        write_page(out, static_cast<int32_t>(i), *image_at(slot));
    }
    const int32_t active = page_number_of(image_table.destination_slot);
    if (active >= 0) write_page(out, active, *image_table.destination_image);
    out.word(chain_pages_shown);
    // When drawing goes to an image that is not a page, page_number_of gives -1 and page 0 is
    // recorded instead. The same holds for the display slot.
    out.word(std::max(active, 0));
    out.word(std::max(page_number_of(image_table.display_slot), 0));
    // Only screens with fewer than 4 bytes per pixel carry the 256-entry palette.
    if (screen.bytes_per_pixel != 4) {
        out.word(chain_palette);
        for (int i = 0; i < 256; ++i) out.u32(image_table.destination_image->palette[i]);
    }
    out.word(chain_state_end);
    // The end tag is followed by one word, written as 0.
    out.word(0);
    return std::move(out.bytes);
}

bool parse_chain_state(const uint8_t* data, size_t size, chain_state& state, std::string& why) {
    // Resets the state first, so optionals from an earlier parse cannot survive a failure partway
    // through.
    state = chain_state{};
    reader in(data, size);
    const auto fail = [&](const char* text) {
        why = text;
        return false;
    };
    int32_t format, length;
    if (!in.word(format) || !in.word(length)) {
        why = "the file ends before its directory";
        return false;
    }
    const uint8_t* text = nullptr;
    // A negative length or one over 65,536 is refused before any bytes are taken.
    if (length < 0 || length > largest_directory || !in.raw(static_cast<size_t>(length), text)) {
        why = "the directory's length does not fit the file";
        return false;
    }
    state.directory.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
    if (state.directory.find('\0') != std::string::npos) {
        why = "the directory holds a zero byte";
        return false;
    }

    int32_t tag;
    const auto next_tag = [&] {
        if (in.word(tag)) return true;
        why = "the file ends inside the screen state";
        return false;
    };
    // Each record after the directory is optional, but must come in the writer's order. A tag that
    // appears out of order is not matched by any later test and falls through to the
    // unexpected-record failure.
    if (!next_tag()) return false;
    if (tag == chain_screen_mode) {
        int32_t mode;
        if (!in.word(mode) || !next_tag()) return fail("the file ends inside the screen state");
        state.screen_mode = mode;
        if (tag == chain_text_size) {
            int32_t columns, rows;
            if (!in.word(columns) || !in.word(rows) || !next_tag())
                return fail("the file ends inside the screen state");
            // Text cells are 2 bytes, and all 8 pages are counted together, so 80 × 25 needs
            // 32,000 bytes.
            if (!size_fits(columns, rows, 2, text_screen_pages))
                return fail("the text screen is larger than a screen can be");
            state.text_size = std::make_pair(columns, rows);
        }
    } else if (tag == chain_screen_image) {
        chain_page_fields f{};
        if (!in.word(f.mode) || !in.word(f.width) || !in.word(f.height) || !next_tag())
            return fail("the file ends inside the screen state");
        if (!size_fits(f.width, f.height, bytes_per_pixel_of(f.mode), 1))
            return fail("the screen image is larger than a screen can be");
        state.screen_image = f;
    }
    if (tag == chain_font) {
        int32_t font;
        if (!in.word(font) || !next_tag()) return fail("the file ends inside the screen state");
        state.font = font;
    }
    while (tag == chain_page_record) {
        chain_page page{};
        uint64_t count = 0;
        if (!in.word(page.number) || !in.u64(count)) return fail("the file ends inside a page");
        // The count is bounded both by the largest page and by the bytes left in the file. This
        // makes the raw read below unable to fail.
        if (page.number < 0 || page.number >= max_screen_pages || count > largest_page_bytes ||
            count > in.left()) {
            why = "a page's number or size does not fit the file";
            return false;
        }
        // Caps how many page records are kept at the number of pages a screen can have, even if
        // every record repeats the same page number.
        if (state.pages.size() >= static_cast<size_t>(max_screen_pages)) {
            why = "the file holds more pages than a screen can have";
            return false;
        }
        const uint8_t* pixels = nullptr;
        in.raw(static_cast<size_t>(count), pixels);
        page.pixels.assign(pixels, pixels + count);
        if (!read_fields(in, page.fields)) return fail("the file ends inside a page");
        const chain_page_fields& f = page.fields;
        // The pixel count must equal width × height × bytes per pixel exactly. For example, 640 ×
        // 480 × 1 must have said 307,200.
        if (f.width < 0 || f.height < 0 || f.bytes_per_pixel < 0 ||
            uint64_t(uint32_t(f.width)) * uint32_t(f.height) * uint32_t(f.bytes_per_pixel) !=
                count) {
            why = "a page's pixels do not match its size";
            return false;
        }
        state.pages.push_back(std::move(page));
        if (!next_tag()) return false;
    }
    if (tag == chain_pages_shown) {
        if (!in.word(state.active_page) || !in.word(state.visual_page) || !next_tag())
            return fail("the file ends inside the screen state");
        // Both page numbers must be below max_screen_pages. Whether those pages exist is left to
        // apply_chain_state.
        if (state.active_page < 0 || state.active_page >= max_screen_pages ||
            state.visual_page < 0 || state.visual_page >= max_screen_pages) {
            why = "the pages shown are no page numbers";
            return false;
        }
    }
    if (tag == chain_palette) {
        std::vector<uint32_t> colours(256);
        for (uint32_t& c : colours)
            if (!in.u32(c)) return fail("the file ends inside the palette");
        state.palette = std::move(colours);
        if (!next_tag()) return false;
    }
    if (tag != chain_state_end) {
        why = "the screen state holds a record it does not expect";
        return false;
    }
    int32_t end;
    // The end word must be present, but its value is not checked, and bytes after it are ignored.
    if (!in.word(end)) {
        why = "the file ends before its end word";
        return false;
    }
    return true;
}

bool apply_chain_state(const chain_state& state, std::string& why) {
    // Mode 0 skips the screen_mode call and leaves the screen as it stands. The text size is
    // applied in either case.
    if (state.screen_mode) {
        const int32_t mode = *state.screen_mode;
        if (mode != 0 && !succeeds([&] { screen_mode(mode, 0, 0, 0, 0, screen_mode_given); },
                                   "the screen mode cannot be set", why))
            return false;
        if (state.text_size && !succeeds(
                                   [&] {
                                       text_width(0, state.text_size->first,
                                                  state.text_size->second,
                                                  width_columns_given | width_rows_given);
                                   },
                                   "the text size cannot be set", why))
            return false;
    } else if (state.screen_image) {
        const chain_page_fields& f = *state.screen_image;
        int32_t handle = 0;
        // The image is made with the saved mode and size. A handle of -1 or any non-negative
        // handle stops here; only another negative handle goes on to become the screen.
        if (!succeeds([&] { handle = new_image(f.width, f.height, f.mode, 1); },
                      "the screen image cannot be made", why) ||
            handle == -1 || handle >= 0 ||
            !succeeds([&] { screen_mode(handle, 0, 0, 0, 0, screen_mode_given); },
                      "the screen image cannot be made the screen", why)) {
            // The handle checks fail without going through succeeds, so the reason is filled in
            // here when nothing set it.
            if (why.empty()) why = "the screen image cannot be made";
            return false;
        }
    }
    if (state.font) {
        // Checked again here because parse_chain_state takes any font number.
        if (!builtin_font(*state.font)) {
            why = "the screen's font does not exist";
            return false;
        }
        if (!succeeds([&] { set_font(*state.font, 0, 0); }, "the screen's font cannot be set", why))
            return false;
    }
    for (const chain_page& page : state.pages) {
        if (!succeeds(
                [&] {
                    // Makes the record's page the active page, with visual page 0, so that
                    // destination_image is that page's record when the fields are checked and
                    // loaded.
                    screen_mode(0, 0, page.number, 0, 0,
                                screen_active_page_given | screen_visual_page_given);
                },
                "a page cannot be made", why))
            return false;
        image_record& r = *image_table.destination_image;
        // Must come before the copy. Together with the parse check that the pixel count matches
        // the record's shape, it makes page.pixels.size() exactly the page's byte count.
        if (!fields_fit(page.fields, r, why)) return false;
        std::memcpy(r.pixels, page.pixels.data(), page.pixels.size());
        load_fields(page.fields, r);
    }
    if (!succeeds(
            [&] {
                // The final active and visual pages are set only after every page is loaded,
                // because each load moves the active page.
                screen_mode(0, 0, state.active_page, state.visual_page, 0,
                            screen_active_page_given | screen_visual_page_given);
            },
            "the pages shown cannot be set", why))
        return false;
    // The palette is applied last, after the screen and pages it colours exist.
    if (state.palette)
        for (int i = 0; i < 256; ++i)
            set_palette_colour(i, (*state.palette)[static_cast<size_t>(i)], 0, 0);
    return true;
}

}  // namespace basic_runtime
