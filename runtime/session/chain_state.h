// chain_state.h — the screen handed from one program to the next by CHAIN:
// its file form (one fixed little-endian layout of our own, no pointers),
// written from the runtime's pages, parsed with every length checked against
// the file, and applied to the runtime.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "runtime/api/screen.h"

namespace basic_runtime {

// What a page record carries besides its pixels: the image's shape, which
// must match the page it is loaded into, and the state drawing and printing
// go on with.
struct chain_page_fields {
    int32_t width, height, bytes_per_pixel, bits_per_pixel;
    uint32_t colour_mask;
    int32_t mode;
    int32_t foreground;
    uint32_t background;
    int32_t draw_colour, font;
    int32_t text_top, text_bottom, cursor_col, cursor_row;
    int32_t cursor_shown, cursor_first_line, cursor_last_line;
    int32_t clear_colour, no_blend, wrap_state, text_fill_mode;
    int32_t view_x1, view_y1, view_x2, view_y2, view_origin_x, view_origin_y;
    float gfx_x, gfx_y;
    int32_t coord_mode;
    float scale_x, scale_y, offset_x, offset_y;
    float world_x1, world_y1, world_x2, world_y2;
    double draw_angle, draw_scale;
};

struct chain_page {
    int32_t number;
    std::vector<uint8_t> pixels;
    chain_page_fields fields;
};

struct chain_state {
    std::string directory;               // of the chained program; made current after the load
    std::optional<int32_t> screen_mode;  // a standard screen mode
    std::optional<std::pair<int32_t, int32_t>> text_size;  // columns, rows
    std::optional<chain_page_fields> screen_image;  // mode, width, height of a program-made screen
    std::optional<int32_t> font;
    std::vector<chain_page> pages;  // the active page last
    int32_t active_page = 0, visual_page = 0;
    std::optional<std::vector<uint32_t>> palette;  // 256 colours
};

// Tags of the records after the directory.
enum chain_tag : int32_t {
    chain_format = 512,
    chain_screen_mode = 256,
    chain_screen_image = 257,
    chain_text_size = 258,
    chain_font = 259,
    chain_page_record = 260,
    chain_pages_shown = 261,
    chain_palette = 262,
    chain_state_end = 511,
};

// The file's bytes for the runtime's screen as it is now.
std::vector<uint8_t> save_chain_state(const std::string& directory);

// Parses a whole file; on failure says why (the state is then unusable).
bool parse_chain_state(const uint8_t* data, size_t size, chain_state& state, std::string& why);

// Sets the screen up from the state; on failure says why, and the caller
// starts from a fresh screen.
bool apply_chain_state(const chain_state& state, std::string& why);

}  // namespace basic_runtime
