// image_create.cpp — creating and re-initialising image records, their
// default palettes, colours and fonts, and the on-demand screen pages.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/image/font_metrics.h"
#include "runtime/image/image_ops.h"
#include "runtime/image/image_record.h"

namespace basic_runtime {

namespace {

// Per-mode record defaults.
struct mode_defaults {
    uint8_t bits_per_pixel;
    uint8_t bytes_per_pixel;
    int32_t foreground;
    int32_t font;
};

// Each row is bits per pixel, bytes per pixel, default foreground and default font; for example
// mode 13 gives 8, 1, 15, 8. An unlisted mode returns false and leaves out untouched, and the
// callers use that to reject the mode.
bool defaults_of(int32_t mode, mode_defaults& out) {
    switch (mode) {
        case 0: out = {16, 2, 7, 16}; return true;
        case 1: out = {2, 1, 3, 8}; return true;
        case 2: out = {1, 1, 1, 8}; return true;
        case 7:
        case 8: out = {4, 1, 15, 8}; return true;
        case 9: out = {4, 1, 15, 14}; return true;
        case 10: out = {2, 1, 3, 14}; return true;
        case 11: out = {1, 1, 1, 16}; return true;
        case 12: out = {4, 1, 15, 16}; return true;
        case 13: out = {8, 1, 15, 8}; return true;
        case 256: out = {8, 1, 15, 16}; return true;
        case 32: out = {32, 4, static_cast<int32_t>(0xFFFFFFFF), 16}; return true;
        default: return false;
    }
}

// The fields that creation and reset_image set alike (everything but the
// palette and the graphics state).
void apply_mode_defaults(image_record& r, const mode_defaults& d) {
    r.bits_per_pixel = d.bits_per_pixel;
    r.bytes_per_pixel = d.bytes_per_pixel;
    r.foreground = d.foreground;
    // Opaque black on 32-bit images; on indexed ones, index 0.
    r.background = r.mode == 32 ? 0xFF000000u : 0;
    r.font = d.font;
    r.text_fill_mode = 3;
    r.is_text = r.mode == 0;
    if (r.is_text) {
        r.cursor_shown = 0;
        r.cursor_first_line = 4;
        r.cursor_last_line = 4;
    }
    r.draw_colour = r.foreground;
    // A 32-bit image takes the full mask directly, because shifting 1u by 32 is undefined; 4 bits
    // gives 15 and 2 bits gives 3.
    r.colour_mask = r.bits_per_pixel == 32 ? 0xFFFFFFFFu : (1u << r.bits_per_pixel) - 1;
    r.cursor_col = 1;
    r.cursor_row = 1;
    r.text_top = 1;
    // The built-in font handles chosen here equal their heights.
    const int32_t rows = r.is_text ? r.height : r.height / r.font;
    r.text_bottom = static_cast<int16_t>(std::max(rows - 1, 1));
}

size_t pixel_bytes(const image_record& r) {
    // Widening to size_t before multiplying keeps 65535 x 65535 x 4 from overflowing int.
    return static_cast<size_t>(r.width) * r.height * r.bytes_per_pixel;
}

void clear_pixels(image_record& r) {
    // A record can exist without a buffer, as create_image_record leaves it, so there is nothing
    // to clear.
    if (r.pixels == nullptr) return;
    if (r.is_text) {
        // Each text cell is two bytes, character then attribute, so a zeroed buffer would not be
        // blank text.
        const size_t cells = static_cast<size_t>(r.width) * r.height;
        for (size_t i = 0; i < cells; ++i) {
            r.pixels[2 * i] = 0x20;      // space
            r.pixels[2 * i + 1] = 0x07;  // light grey on black
        }
    } else {
        std::memset(r.pixels, 0, pixel_bytes(r));
    }
}

void copy_vga(uint32_t* palette, int first, std::initializer_list<int> entries) {
    // Fills consecutive palette slots from first, each with the listed entry of the 256-colour VGA
    // table.
    for (int entry : entries) palette[first++] = default_palettes.vga_palette_256[entry];
}

}  // namespace

// The buffer is stored as given and not marked owned. Slot 0 is the failure result for a bad size
// or an unknown mode.
int32_t create_image_record(uint8_t* buffer, int32_t width, int32_t height, int32_t mode) {
    // The record holds sizes in 16 bits.
    if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF) return 0;
    mode_defaults defaults;
    if (!defaults_of(mode, defaults)) return 0;

    const int32_t slot = alloc_slot();
    image_record& r = *image_at(slot);
    r.pixels = buffer;
    r.width = static_cast<uint16_t>(width);
    r.height = static_cast<uint16_t>(height);
    r.mode = static_cast<uint16_t>(mode);
    r.gfx.draw_angle = 0.0;
    r.gfx.draw_scale = 1.0;
    apply_mode_defaults(r, defaults);

    // Indexed modes get a zeroed 256-entry palette owned by the record; if allocation fails the
    // slot is given back. A clear_colour of -1 means no transparent index, while 32-bit images
    // treat colour 0 as clear.
    if (mode != 32) {
        r.palette = static_cast<uint32_t*>(std::calloc(256, sizeof(uint32_t)));
        if (r.palette == nullptr) {
            release_slot(slot);
            return 0;
        }
        r.ownership_flags |= owns_palette;
        load_default_palette(&r);
        r.clear_colour = -1;
    } else {
        r.clear_colour = 0;
    }

    // The pen starts at the centre, the view covers the whole image, and world coordinates equal
    // pixel coordinates.
    if (!r.is_text) {
        graphics_state& g = r.gfx;
        g.gfx_x = static_cast<float>(width) * 0.5f;
        g.gfx_y = static_cast<float>(height) * 0.5f;
        g.view_x1 = 0;
        g.view_y1 = 0;
        g.view_x2 = width - 1;
        g.view_y2 = height - 1;
        g.view_origin_x = 0;
        g.view_origin_y = 0;
        g.coord_mode = 0;
        g.scale_x = g.scale_y = 1.0f;
        g.offset_x = g.offset_y = 0.0f;
        g.world_x1 = g.world_y1 = 0.0f;
        g.world_x2 = static_cast<float>(width - 1);
        g.world_y2 = static_cast<float>(height - 1);
    }
    return slot;
}

int32_t create_image(int32_t width, int32_t height, int32_t mode) {
    const int32_t slot = create_image_record(nullptr, width, height, mode);
    if (slot == 0) return 0;
    image_record& r = *image_at(slot);
    // The size comes from the record just created, so mode defaults have already set
    // bytes_per_pixel.
    r.pixels = static_cast<uint8_t*>(std::calloc(pixel_bytes(r), 1));
    if (r.pixels == nullptr) {
        release_image(slot);
        return 0;
    }
    r.ownership_flags |= owns_pixels;
    // The zero-filled buffer is already cleared for graphics, but text needs spaces on grey.
    if (r.is_text) clear_pixels(r);
    return slot;
}

void reset_image(int32_t slot) {
    image_record* record = image_at(slot);
    // A free slot or an unknown mode leaves the record entirely untouched.
    if (record == nullptr || !record->in_use) return;
    image_record& r = *record;
    mode_defaults defaults;
    if (!defaults_of(r.mode, defaults)) return;
    apply_mode_defaults(r, defaults);
    // A palette is reloaded whenever one is attached, even if the record does not own it.
    if (r.palette != nullptr) {
        load_default_palette(&r);
        r.clear_colour = -1;
    }
    if (!r.is_text) {
        // Only these graphics fields are reset; the view's top-left corner,
        // the origin, the offsets and the turtle state stay as they were.
        graphics_state& g = r.gfx;
        g.gfx_x = static_cast<float>(r.width) * 0.5f;
        g.gfx_y = static_cast<float>(r.height) * 0.5f;
        g.view_x2 = r.width - 1;
        g.view_y2 = r.height - 1;
        g.world_x2 = static_cast<float>(r.width - 1);
        g.world_y2 = static_cast<float>(r.height - 1);
        g.scale_x = g.scale_y = 1.0f;
    }
    clear_pixels(r);
}

void apply_font(int32_t font, image_record* record) {
    record->font = font;
    record->text_top = 1;
    record->cursor_col = 1;
    record->cursor_row = 1;
    // The row count comes from text_grid_rows. The text window spans rows 1 to rows - 1, with a
    // floor of 1, matching apply_mode_defaults.
    const int32_t rows = text_grid_rows(*record);
    record->text_bottom = static_cast<int16_t>(std::max(rows - 1, 1));
}

// Only the entries each mode uses are written; the rest keep their earlier values, which are zero
// after creation.
void load_default_palette(image_record* record) {
    uint32_t* p = record->palette;
    if (p == nullptr || record->mode == 32) return;
    switch (record->mode) {
        case 1: copy_vga(p, 0, {0, 3, 5, 7}); break;
        case 2:
        case 11:
            p[0] = 0x000000;
            p[1] = 0xFFFFFF;
            break;
        case 9: {
            // Indices into the 64-entry EGA table for palette entries 0-15.
            const int ega[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
            for (int i = 0; i < 16; ++i) p[i] = default_palettes.ega_palette_64[ega[i]];
            break;
        }
        case 10:
            // Attribute numbers of the pixel values 0-3; the frame producer
            // turns them into entries 0-3 through default_palettes.mode10_colour_pairs.
            p[4] = 0;
            p[5] = 4;
            p[6] = 6;
            p[7] = 8;
            break;
        case 13:
        case 256:
            std::memcpy(p, default_palettes.vga_palette_256,
                        sizeof default_palettes.vga_palette_256);
            break;
        // Modes 7, 8, 12 and 0 take the first 16 VGA entries.
        default: std::memcpy(p, default_palettes.vga_palette_256, 16 * sizeof(uint32_t)); break;
    }
}

void reset_colours() {
    // This acts on the current destination image, not on a given slot. The per-mode foregrounds
    // repeat those of defaults_of.
    image_record& r = *image_table.destination_image;
    r.foreground = 15;
    r.background = 0;
    switch (r.mode) {
        case 0: r.foreground = 7; break;
        case 1:
        case 10: r.foreground = 3; break;
        case 2:
        case 11: r.foreground = 1; break;
        case 32:
            r.foreground = static_cast<int32_t>(0xFFFFFFFF);
            r.background = 0xFF000000;
            break;
        default: break;
    }
    r.draw_colour = r.foreground;
}

// Returns the slot of a screen page, creating it on first use; 0 on any failure. It needs page 0
// to exist, since new pages copy its size, mode and font.
int32_t page_image(int32_t page) {
    // A page number beyond what any screen can hold would grow the page table
    // to its size before anything else could fail.
    if (page < 0 || page >= max_screen_pages) return 0;
    const auto index = static_cast<size_t>(page);
    // New table entries are 0, meaning the page does not exist yet.
    if (index >= image_table.page_table.size()) {
        try {
            image_table.page_table.resize(index + 1, 0);
        } catch (const std::bad_alloc&) { return 0; }
    }
    if (image_table.page_table[index] != 0) return image_table.page_table[index];

    const int32_t first = image_table.page_table[0];
    if (first == 0) return 0;
    const image_record* page0 = image_at(first);
    const int32_t slot = create_image(page0->width, page0->height, page0->mode);
    if (slot == 0) return 0;
    page0 = image_at(first);  // the table may have moved
    image_record& r = *image_at(slot);
    // The new page drops its own palette and shares page 0's, clearing owns_palette because the
    // palette belongs to page 0.
    if (r.palette != nullptr && (r.ownership_flags & owns_palette) && page0->palette != nullptr) {
        std::free(r.palette);
        r.palette = page0->palette;
        r.ownership_flags &= ~owns_palette;
    }
    r.ownership_flags |= is_screen_page;
    apply_font(page0->font, &r);
    // The slot is stored only once the page is complete, so a failed creation leaves the entry 0
    // and a later call tries again.
    image_table.page_table[index] = slot;
    return slot;
}

}  // namespace basic_runtime
