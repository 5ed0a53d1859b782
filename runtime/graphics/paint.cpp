// paint.cpp — PAINT: flood fill of the 4-connected region around a point,
// bounded by a border colour and by the view.
//
// The region is every pixel reachable from the start through 4-neighbours
// that lie in the view and do not have the border colour; each is painted
// exactly once (so a translucent colour on a 32-bit image tints it once). The
// fill works on row spans: a span is a maximal run of non-border pixels of one
// row inside the view, filled whole, and the rows above and below it are
// searched for runs not filled yet. A visited map, one byte per pixel, marks
// filled spans; since spans are always filled whole, one look at a run tells
// whether all of it is done. The map is all zero between fills and only the
// rows a fill touched are cleared afterwards.
#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/api/errors.h"
#include "runtime/api/graphics.h"
#include "runtime/core/strings/string_internal.h"
#include "runtime/frame/error_codes.h"
#include "runtime/graphics/graphics.h"
#include "runtime/image/image_record.h"

namespace basic_runtime {

namespace {

struct fill_seed {
    int32_t x, y;
};

// Work areas, kept for the life of the program: no allocation once they have
// grown to the largest fill seen.
std::vector<uint8_t> visited_map;
std::vector<fill_seed> pending_seeds;

struct view_box {
    int32_t x1, y1, x2, y2;
};

// One-byte pixels: the border and free-run searches use memchr.
struct byte_rows {
    uint8_t* pixels;
    size_t width;
    uint8_t border;

    uint8_t* row(int32_t y) const { return pixels + static_cast<size_t>(y) * width; }
    bool is_border(const uint8_t* r, int32_t x) const { return r[x] == border; }
    // First border pixel in [x, last], or last + 1.
    int32_t next_border(const uint8_t* r, int32_t x, int32_t last) const {
        const void* hit = std::memchr(r + x, border, static_cast<size_t>(last - x + 1));
        return hit ? static_cast<int32_t>(static_cast<const uint8_t*>(hit) - r) : last + 1;
    }
    // Last border pixel in [first, x], or first − 1.
    int32_t previous_border(const uint8_t* r, int32_t x, int32_t first) const {
        const void* hit = memrchr(r + first, border, static_cast<size_t>(x - first + 1));
        return hit ? static_cast<int32_t>(static_cast<const uint8_t*>(hit) - r) : first - 1;
    }
};

// 32-bit pixels.
struct word_rows {
    uint32_t* pixels;
    size_t width;
    uint32_t border;

    uint32_t* row(int32_t y) const { return pixels + static_cast<size_t>(y) * width; }
    bool is_border(const uint32_t* r, int32_t x) const { return r[x] == border; }
    int32_t next_border(const uint32_t* r, int32_t x, int32_t last) const {
        while (x <= last && r[x] != border) ++x;
        return x;
    }
    int32_t previous_border(const uint32_t* r, int32_t x, int32_t first) const {
        while (x >= first && r[x] != border) --x;
        return x;
    }
};

// Fills the region around (x, y), which lies inside the view. paint(row, l, r)
// paints pixels l..r of the row pointer's row, each once.
template <typename Rows, typename Paint>
void span_fill(const Rows& rows, int32_t width, view_box v, int32_t x, int32_t y, Paint paint) {
    if (rows.is_border(rows.row(y), x)) return;
    uint8_t* const visited = visited_map.data();
    const auto visited_row = [&](int32_t row) {
        return visited + static_cast<size_t>(row) * width;
    };

    // Pushes a seed for every run of row y within [left, right] not filled yet.
    const auto search_row = [&](int32_t row_y, int32_t left, int32_t right) {
        const auto* r = rows.row(row_y);
        const uint8_t* seen = visited_row(row_y);
        int32_t i = left;
        while (i <= right) {
            if (seen[i]) {
                const void* free = std::memchr(seen + i, 0, static_cast<size_t>(right - i + 1));
                if (!free) return;
                i = static_cast<int32_t>(static_cast<const uint8_t*>(free) - seen);
            } else if (rows.is_border(r, i)) {
                ++i;
            } else {
                pending_seeds.push_back({i, row_y});
                i = rows.next_border(r, i, right);
            }
        }
    };

    int32_t top = y, bottom = y;
    pending_seeds.clear();
    pending_seeds.push_back({x, y});
    while (!pending_seeds.empty()) {
        const fill_seed s = pending_seeds.back();
        pending_seeds.pop_back();
        uint8_t* seen = visited_row(s.y);
        if (seen[s.x]) continue;
        auto* r = rows.row(s.y);
        const int32_t left = rows.previous_border(r, s.x, v.x1) + 1;
        const int32_t right = rows.next_border(r, s.x, v.x2) - 1;
        std::memset(seen + left, 1, static_cast<size_t>(right - left + 1));
        paint(r, left, right);
        top = std::min(top, s.y);
        bottom = std::max(bottom, s.y);
        if (s.y > v.y1) search_row(s.y - 1, left, right);
        if (s.y < v.y2) search_row(s.y + 1, left, right);
    }
    std::memset(visited_row(top), 0, static_cast<size_t>(bottom - top + 1) * width);
}

// Moves the cursor, maps the start point and grows the visited map. Answers
// false when the start lies outside the view (nothing is painted).
bool start_point(image_record* image, float x, float y, int32_t passed, pixel_point& start) {
    graphics_state& g = image->gfx;
    move_cursor(g, x, y, passed & paint_step);
    start = map_point(image, g.gfx_x, g.gfx_y);
    if (start.x < g.view_x1 || start.x > g.view_x2 || start.y < g.view_y1 || start.y > g.view_y2)
        return false;
    const size_t pixels = static_cast<size_t>(image->width) * image->height;
    if (visited_map.size() < pixels) visited_map.resize(pixels, 0);
    return true;
}

view_box view_of(const image_record* image) {
    const graphics_state& g = image->gfx;
    return {g.view_x1, g.view_y1, g.view_x2, g.view_y2};
}

// A tile pattern laid over the page: rows of bytes repeating downwards, each
// row a pattern repeating across. Pixel bits come from the bytes of a row as
// the screen's memory holds them: one bit per pixel (8 pixels per byte), two
// bits per pixel (4 pixels per byte, left-most in the high bits), planar
// depths one byte per plane (plane 0 first, 8 pixels wide), 8-bit pixels one
// byte per pixel (rows one pixel wide).
struct tile_pattern {
    int32_t rows = 0;
    int32_t period = 0;            // pixels across before the row repeats
    std::vector<uint8_t> colours;  // rows × period pixel values

    uint8_t at(int32_t x, int32_t y) const {
        return colours[static_cast<size_t>(y % rows) * period + static_cast<size_t>(x % period)];
    }
};

struct tile_layout {
    int32_t planes, bits;  // bytes per tile row, bits per pixel within a byte
};

tile_layout layout_for(const image_record* image) {
    switch (image->mode) {
        case 1: return {1, 2};
        case 2:
        case 11: return {1, 1};
        case 10: return {2, 1};
        case 7:
        case 8:
        case 9:
        case 12: return {4, 1};
        default: return {1, 8};
    }
}

tile_pattern make_tile(const image_record* image, const uint8_t* bytes, int32_t length) {
    const tile_layout layout = layout_for(image);
    tile_pattern tile;
    tile.rows = (length + layout.planes - 1) / layout.planes;
    tile.period = 8 / layout.bits;
    tile.colours.assign(static_cast<size_t>(tile.rows) * tile.period, 0);
    for (int32_t row = 0; row < tile.rows; ++row) {
        for (int32_t px = 0; px < tile.period; ++px) {
            uint32_t value = 0;
            for (int32_t plane = 0; plane < layout.planes; ++plane) {
                const int32_t index = row * layout.planes + plane;
                const uint32_t byte = index < length ? bytes[index] : 0;
                const int32_t shift = 8 - layout.bits * (px + 1);
                const uint32_t bits = (byte >> shift) & ((1u << layout.bits) - 1);
                value |= layout.planes > 1 ? bits << plane : bits;
            }
            tile.colours[static_cast<size_t>(row) * tile.period + px] =
                static_cast<uint8_t>(value & image->colour_mask);
        }
    }
    return tile;
}

constexpr int32_t max_tile_bytes = 64;

}  // namespace

void graphics_paint(float x, float y, uint32_t paint_colour, uint32_t border_colour,
                    uint32_t /*background*/, int32_t passed) {
    if (error_pending()) return;
    image_record* image = image_table.destination_image;
    if (image->is_text || (passed & paint_background_given))
        return raise_error(error_code::illegal_function_call);

    if (!(passed & paint_colour_given)) paint_colour = static_cast<uint32_t>(image->foreground);
    if (!(passed & paint_border_given)) border_colour = paint_colour;
    if (image->bytes_per_pixel == 1) {
        paint_colour &= image->colour_mask;
        border_colour &= image->colour_mask;
    }
    image->draw_colour = static_cast<int32_t>(paint_colour);

    pixel_point start;
    if (!start_point(image, x, y, passed, start)) return;
    const view_box view = view_of(image);
    const int32_t width = image->width;

    if (image->bytes_per_pixel == 1) {
        const byte_rows rows{image->pixels, static_cast<size_t>(width),
                             static_cast<uint8_t>(border_colour)};
        const auto value = static_cast<uint8_t>(paint_colour);
        span_fill(rows, width, view, start.x, start.y, [value](uint8_t* r, int32_t l, int32_t h) {
            std::memset(r + l, value, static_cast<size_t>(h - l + 1));
        });
    } else if (image->no_blend) {
        const word_rows rows{reinterpret_cast<uint32_t*>(image->pixels), static_cast<size_t>(width),
                             border_colour};
        span_fill(rows, width, view, start.x, start.y,
                  [paint_colour](uint32_t* r, int32_t l, int32_t h) {
                      std::fill(r + l, r + h + 1, paint_colour);
                  });
    } else {
        const word_rows rows{reinterpret_cast<uint32_t*>(image->pixels), static_cast<size_t>(width),
                             border_colour};
        span_fill(rows, width, view, start.x, start.y,
                  [paint_colour](uint32_t* r, int32_t l, int32_t h) {
                      for (int32_t i = l; i <= h; ++i) r[i] = blend_pixel(paint_colour, r[i]);
                  });
    }
}

namespace {

void paint_with_tile(float x, float y, const rt_string* tile, uint32_t border_colour,
                     int32_t passed) {
    image_record* image = image_table.destination_image;
    // Tiles are patterns of indexed pixels; a 32-bit image has no such layout.
    if (image->is_text || image->bytes_per_pixel != 1 || (passed & paint_background_given) ||
        tile->length < 1 || tile->length > max_tile_bytes)
        return raise_error(error_code::illegal_function_call);

    if (!(passed & paint_border_given)) border_colour = static_cast<uint32_t>(image->foreground);
    border_colour &= image->colour_mask;
    const tile_pattern pattern = make_tile(image, tile->characters, tile->length);

    pixel_point start;
    if (!start_point(image, x, y, passed, start)) return;
    const int32_t width = image->width;
    const byte_rows rows{image->pixels, static_cast<size_t>(width),
                         static_cast<uint8_t>(border_colour)};
    uint8_t* const base = image->pixels;
    span_fill(rows, width, view_of(image), start.x, start.y, [&](uint8_t* r, int32_t l, int32_t h) {
        const auto row_y = static_cast<int32_t>((r - base) / width);
        for (int32_t i = l; i <= h; ++i) r[i] = pattern.at(i, row_y);
    });
}

}  // namespace

void graphics_paint_tile(float x, float y, rt_string* tile, uint32_t border_colour,
                         uint32_t /*background*/, int32_t passed) {
    if (error_pending()) return strings_internal::free_if_temporary(tile);
    paint_with_tile(x, y, tile, border_colour, passed);
    strings_internal::free_if_temporary(tile);
}

}  // namespace basic_runtime
