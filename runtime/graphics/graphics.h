// graphics.h — helpers shared by the graphics statements: coordinate mapping,
// rounding, the line clipper and rasteriser, and the rectangle fills.
#pragma once

#include <cmath>
#include <cstdint>

#include "runtime/image/image_record.h"

namespace basic_runtime {

// The cursor after a point given absolutely or relative to it (STEP): a
// relative point is added to the cursor in extended precision and stored in
// single.
inline void move_cursor(graphics_state& g, float x, float y, bool step) {
    using ext = long double;
    if (step) {
        x = static_cast<float>(static_cast<ext>(g.gfx_x) + x);
        y = static_cast<float>(static_cast<ext>(g.gfx_y) + y);
    }
    g.gfx_x = x;
    g.gfx_y = y;
}

// An absolute pixel position.
struct pixel_point {
    int32_t x, y;
};

// An absolute pixel position that may lie beyond the 32-bit range: whole
// numbers (as far as double precision holds them), infinite where single
// precision overflowed, NaN where the coordinate was none.
struct wide_point {
    double x, y;
};

// Integer value of an already rounded number, saturated to the 32-bit range
// (NaN gives the lowest value) so that absurd coordinates stay harmless.
inline int32_t saturate_int32(long double v) {
    if (!(v >= INT32_MIN)) return INT32_MIN;
    if (v > INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(v);
}

inline int32_t saturating_add(int64_t a, int64_t b) {
    return saturate_int32(static_cast<long double>(a + b));
}

// Narrows to single precision, then rounds to nearest, ties to even; far
// values stay as they are (infinite where single precision overflows).
inline double round_single_wide(long double v) { return std::nearbyint(static_cast<float>(v)); }

// The same, saturated to the 32-bit range.
inline int32_t round_single(long double v) { return saturate_int32(round_single_wide(v)); }

// Rounds to nearest, ties to even, without narrowing first.
inline int32_t round_even(long double v) { return saturate_int32(std::nearbyint(v)); }

// A pixel's width over its height on a 4:3 display in a screen mode: the
// aspect circles and turtle moves use so that they look round there.
inline double mode_aspect(int32_t mode) {
    switch (mode) {
        case 1:
        case 7:
        case 13: return 5.0 / 6.0;
        case 2:
        case 8: return 5.0 / 12.0;
        case 9:
        case 10: return 35.0 / 48.0;
        default: return 1.0;
    }
}

// Maps a point given in the image's coordinate system (world, view-relative
// or plain pixels, by coord_mode) to absolute pixels.
pixel_point map_point(const image_record* image, float x, float y);

// The same mapping without saturating to 32 bits: a line towards a point far
// off the image keeps its direction.
wide_point map_point_wide(const image_record* image, float x, float y);

// Result of clip_line: whether anything remains, the clipped ends, and the
// pixel steps removed from the start of the line (a styled line continues
// its pattern from there).
struct clipped_line {
    bool visible;
    int32_t x1, y1, x2, y2;
    int64_t start_skipped = 0;
};

// Clips the line against the inclusive rectangle, first end first. The ends
// are whole pixel positions that may lie far beyond the 32-bit range; an
// infinite end counts as the largest double, a NaN end as the lowest.
clipped_line clip_line(double x1, double y1, double x2, double y2, int32_t left, int32_t top,
                       int32_t right, int32_t bottom);

// Maps both points, clips to the destination's view and draws with the 16-bit
// on/off style (bit 15 first).
void draw_styled_line(float x1, float y1, float x2, float y2, uint32_t colour, uint32_t style);

// Absolute pixel ends (whole numbers, possibly far off the image), clipped to
// the destination's view, every pixel drawn.
void draw_pixel_line(double x1, double y1, double x2, double y2, uint32_t colour);

// Box in the destination's coordinate system, mapped and clipped to the view.
void fill_box(float x1, float y1, float x2, float y2, uint32_t colour);

// Unclipped pixel stores on the destination: 1-byte images are written in
// place (colour AND colour_mask), other depths through put_pixel.
class pixel_writer {
  public:
    pixel_writer(image_record* image, uint32_t colour)
        : colour_(colour),
          row_bytes_(image->width),
          bytes_(image->bytes_per_pixel == 1 ? image->pixels : nullptr),
          byte_value_(static_cast<uint8_t>(colour & image->colour_mask)) {}

    void put(int32_t x, int32_t y) const {
        if (bytes_)
            bytes_[static_cast<size_t>(y) * row_bytes_ + static_cast<size_t>(x)] = byte_value_;
        else
            put_pixel(x, y, colour_);
    }

  private:
    uint32_t colour_;
    size_t row_bytes_;
    uint8_t* bytes_;
    uint8_t byte_value_;
};

}  // namespace basic_runtime
