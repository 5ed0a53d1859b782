// image_record.h — image records, the image table, the three current images
// and the pixel helpers every drawing operation uses.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "runtime/api/types.h"

namespace basic_runtime {

// The graphics state of an image: copied as one block between screen pages.
struct graphics_state {
    int32_t view_x1, view_y1, view_x2, view_y2;  // view rectangle, absolute pixels, inclusive
    int32_t view_origin_x, view_origin_y;        // added to view-relative coordinates
    float gfx_x, gfx_y;                          // graphics cursor
    uint8_t coord_mode;                          // 0 pixels, 1 view, 2 window
    float scale_x, scale_y;
    float offset_x, offset_y;
    float world_x1, world_y1, world_x2, world_y2;
    double draw_angle;  // turtle rotation, degrees
    double draw_scale;  // turtle step scale
};

// Bits of image_record::ownership_flags.
constexpr uint32_t owns_palette = 1;
constexpr uint32_t is_screen_page = 2;
constexpr uint32_t owns_pixels = 4;
// The runtime's own image (the printer page): it lives until the process ends,
// and neither FREE nor a program restart may take it.
constexpr uint32_t kept_by_runtime = 8;

struct image_record {
    lock_record* image_lock;  // guards the pixels for memory blocks, or null
    uint64_t image_lock_id;
    uint8_t in_use;
    uint8_t is_text;          // mode 0: pixels are 16-bit cells (character, attribute)
    uint8_t is_console;       // stands for the text console
    uint16_t width;           // pixels; cells for text images
    uint16_t height;          // pixels; rows for text images
    uint8_t bytes_per_pixel;  // 1 indexed, 2 text cell, 4 32-bit colour
    uint8_t bits_per_pixel;   // 1, 2, 4, 8, 16 (text) or 32
    uint32_t colour_mask;
    uint16_t mode;  // 0, 1, 2, 7-13, 256 (8-bit image) or 32 (32-bit image)
    int32_t foreground;
    uint32_t background;
    int32_t draw_colour;
    int32_t font;
    int16_t text_top, text_bottom;
    int16_t cursor_col, cursor_row;
    uint8_t cursor_shown, cursor_first_line, cursor_last_line;
    uint8_t* pixels;
    uint32_t ownership_flags;
    uint32_t* palette;  // 256 entries 0xAARRGGBB; null for 32-bit images
    int32_t clear_colour;
    uint8_t no_blend;
    uint8_t wrap_state;
    uint8_t text_fill_mode;  // 1 keep background, 2 only background, 3 fill background
    graphics_state gfx;
};

// The image table. Slots 0 and 1 are never handed out.
// Record of a slot below the table's capacity, else null. The table may move
// whenever a slot is taken: re-read record pointers after creating an image.
image_record* image_at(int32_t slot);
// Slots below this have been handed out at some time.
int32_t next_unused_slot();
// The slot a negative handle names when it holds an image, else 0 (no error).
int32_t live_slot_of(int32_t handle);
// Zeroes the table, releasing anything left in it, reserves slots 0 and 1 and
// forgets the screen pages.
void init_image_table();
int32_t alloc_slot();
bool release_slot(int32_t slot);
int32_t create_image_record(uint8_t* buffer, int32_t width, int32_t height, int32_t mode);
int32_t create_image(int32_t width, int32_t height, int32_t mode);
void reset_image(int32_t slot);
void apply_font(int32_t font, image_record* record);
void load_default_palette(image_record* record);
void reset_colours();
// Frees the buffers the record owns, then its slot.
void release_image(int32_t slot);
// Releases the lock of the image's memory blocks, so that every block over
// its pixels is dead; done whenever the pixels go away or move.
void release_image_lock(image_record& record);
// Screen pages are numbered 0 to max_screen_pages - 1.
constexpr int32_t max_screen_pages = 4096;
// Slot of screen page n, creating it on first use; 0 when it cannot be created
// or n is no page number.
int32_t page_image(int32_t page);
// Slot of a handle (-slot, or a page number), raising 258 for an invalid one; 0 on failure.
int32_t resolve_handle(int32_t handle);

// Image handles from this base up name hardware images (handle = base + the
// hardware image's index); the display keeps those images.
constexpr int32_t hardware_handle_base = -16777216;
inline bool is_hardware_handle(int32_t handle) {
    return handle >= hardware_handle_base && handle < hardware_handle_base + (1 << 23);
}

// The screen pages and the three current images, owned by the image table.
struct image_table_state {
    // Slot numbers by screen page number; 0 = not created yet.
    std::vector<int32_t> page_table = std::vector<int32_t>(1, 0);
    // The three current images: slot numbers and direct references, re-derived
    // whenever the table moves.
    int32_t destination_slot = 0, source_slot = 0, display_slot = 0;
    image_record* destination_image = nullptr;
    image_record* source_image = nullptr;
    // The frame producer reads the display image from its own thread.
    std::atomic<image_record*> display_image{nullptr};
};
extern image_table_state image_table;

void set_destination_slot(int32_t slot);
void set_source_slot(int32_t slot);
void set_display_slot(int32_t slot);

// Pixel helpers. put_pixel and get_pixel do no clipping: callers guarantee the
// position lies inside the image.
void put_pixel(int32_t x, int32_t y, uint32_t colour);
void put_pixel_clipped(int32_t x, int32_t y, uint32_t colour);
uint32_t get_pixel(int32_t x, int32_t y);
// Box in absolute pixels, x1 <= x2, y1 <= y2, inside the destination; no clipping.
// Graphics images only.
void fill_pixel_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
// The 32-bit store rule of the destination image. Its tables (16 MiB) are
// built at the first blend, not when a 32-bit image is created: no program
// start waits for them.
uint32_t blend_pixel(uint32_t colour, uint32_t pixel);
// The same rule through the tables whatever the destination's blending
// switch: for drawing between two images that decide it themselves.
uint32_t blend_colours(uint32_t colour, uint32_t pixel);
void build_blend_tables();
// The same rule (without the no-blend case) computed from the formulas
// instead of the tables; the tables are built from these.
uint32_t blend_colours_computed(uint32_t colour, uint32_t pixel);
uint8_t blend_channel(uint32_t alpha, uint32_t source, uint32_t destination);
uint8_t combine_alpha(uint32_t a, uint32_t b);

// The palettes new images start from, filled at start-up.
struct default_palettes_state {
    // Default palettes (alpha forced to 0xFF at start-up).
    uint32_t vga_palette_256[256] = {};
    uint32_t ega_palette_64[64] = {};
    // Mode 10 attribute colours, two blink phases of nine: entry phase * 9 + a.
    // The frame producer also uses it as the monochrome colour table.
    uint32_t mode10_colour_pairs[18] = {};
};
extern default_palettes_state default_palettes;
void init_palettes();
void init_mode10_colour_pairs();

}  // namespace basic_runtime
