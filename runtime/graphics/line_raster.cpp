// line_raster.cpp — the line clipper and the single-precision line stepper.
//
// A line is clipped once against the view; the stepper then walks the major
// axis one pixel at a time and accumulates the minor coordinate in single
// precision, rounding halves away from zero. Clipping once is what lets the
// stepper store pixels without any per-pixel bounds test. Ends may lie far
// beyond the 32-bit range (a LINE or DRAW towards 1e30): they are clipped as
// they are, never narrowed first, so the visible part keeps its direction.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "runtime/graphics/graphics.h"
#include "runtime/image/image_record.h"

namespace basic_runtime {

namespace {

// Clipping works on ends held in extended precision: every int32 and every
// double is exact there, and sums of two doubles cannot overflow.
using coordinate = long double;

struct clip_rect {
    int32_t left, top, right, bottom;
    bool contains(coordinate x, coordinate y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
};

// An end as the clipper takes it: an infinite end is the largest double of
// its sign, a NaN end the lowest value (as saturate_int32 has it).
coordinate finite_end(double v) {
    if (std::isnan(v)) return -DBL_MAX;
    return std::clamp(v, -DBL_MAX, DBL_MAX);
}

bool within_int32(coordinate v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Where the line from (u, v) towards (ou, ov) meets the line u = edge, as
// the other coordinate; edge lies between u and ou. Lines with both ends in
// the 32-bit range take the clipper's double-precision slope from the end
// being moved. A line with a far end instead works from whichever end lies
// nearer the edge, so that the far end's size adds no rounding error to the
// crossing.
coordinate crossing(coordinate u, coordinate v, coordinate ou, coordinate ov, int32_t edge,
                    bool far) {
    if (!far) {
        const double slope = static_cast<double>(ov - v) / std::fabs(static_cast<double>(ou - u));
        return static_cast<double>(v) + std::fabs(static_cast<double>(u) - edge) * slope;
    }
    const bool from_this_end = std::fabs(u - edge) <= std::fabs(ou - edge);
    const coordinate base_u = from_this_end ? u : ou, base_v = from_this_end ? v : ov;
    return base_v + (edge - base_u) * ((ov - v) / (ou - u));
}

// Moves the end (x, y) along the line towards (ox, oy) onto the first view
// edge it crosses, trying right, left, top, bottom in that order. False when
// no edge accepts the line.
bool move_onto_edge(coordinate& x, coordinate& y, coordinate ox, coordinate oy, const clip_rect& r,
                    bool far) {
    if (x > r.right && ox < x) {
        const coordinate ny = crossing(x, y, ox, oy, r.right, far);
        if (r.top <= ny && ny <= r.bottom) {
            x = r.right;
            y = round_single(ny);
            return true;
        }
    }
    if (x < r.left && ox > x) {
        const coordinate ny = crossing(x, y, ox, oy, r.left, far);
        if (r.top <= ny && ny <= r.bottom) {
            x = r.left;
            y = round_single(ny);
            return true;
        }
    }
    if (y < r.top && oy > y) {
        const coordinate nx = crossing(y, x, oy, ox, r.top, far);
        if (r.left <= nx && nx <= r.right) {
            x = round_single(nx);
            y = r.top;
            return true;
        }
    }
    if (y > r.bottom && oy < y) {
        const coordinate nx = crossing(y, x, oy, ox, r.bottom, far);
        if (r.left <= nx && nx <= r.right) {
            x = round_single(nx);
            y = r.bottom;
            return true;
        }
    }
    return false;
}

// The pixel steps a clipped-off start held, as an integer. Only the low four
// bits steer the style: a count too large for 64 bits keeps just its
// remainder modulo 2^16, which fmod finds exactly.
int64_t steps_skipped(coordinate steps) {
    if (steps < 0x1p62L) return static_cast<int64_t>(steps);
    return static_cast<int64_t>(std::fmod(steps, 65536.0L));
}

// The stepper's rounding of the minor coordinate, held to the line's span:
// over several thousand steps the single-precision accumulator can drift past
// the far end, which must not carry a store outside the clipped line. Holding
// the value before rounding it gives the same position as rounding first, as
// the ends are whole numbers.
inline int32_t minor_position(float t, double lo, double hi) {
    const double v = std::clamp(static_cast<double>(t), lo, hi);
    // Double holds a single-precision value plus one half exactly.
    return static_cast<int32_t>(v >= 0 ? v + 0.5 : v - 0.5);
}

// Calls plot(x, y) for every position of the line between two ends that lie
// inside the view, walking the major axis and accumulating the minor
// coordinate in single precision.
template <class Plot>
void step_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Plot&& plot) {
    const int32_t dx = std::abs(x2 - x1);
    const int32_t dy = std::abs(y2 - y1);
    if (dx > dy) {
        float t = static_cast<float>(y1);
        const float step = static_cast<float>(y2 - y1) / static_cast<float>(dx);
        const int32_t sx = x2 >= x1 ? 1 : -1;
        const double lo = std::min(y1, y2), hi = std::max(y1, y2);
        int32_t x = x1;
        for (int32_t k = 0; k <= dx; ++k) {
            plot(x, minor_position(t, lo, hi));
            x += sx;
            t = t + step;
        }
    } else {
        float t = static_cast<float>(x1);
        const float step = dy == 0 ? 0.0f : static_cast<float>(x2 - x1) / static_cast<float>(dy);
        const int32_t sy = y2 >= y1 ? 1 : -1;
        const double lo = std::min(x1, x2), hi = std::max(x1, x2);
        int32_t y = y1;
        for (int32_t k = 0; k <= dy; ++k) {
            plot(minor_position(t, lo, hi), y);
            y += sy;
            t = t + step;
        }
    }
}

// Runs body(store) with the store for the destination's depth, chosen once
// per line: 1-byte images are written in place (colour AND colour_mask),
// other depths through put_pixel.
template <class Body>
void with_pixel_store(image_record* image, uint32_t colour, Body&& body) {
    if (image->bytes_per_pixel == 1) {
        uint8_t* const pixels = image->pixels;
        const size_t width = image->width;
        const auto value = static_cast<uint8_t>(colour & image->colour_mask);
        body([=](int32_t x, int32_t y) {
            pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)] = value;
        });
    } else {
        body([=](int32_t x, int32_t y) { put_pixel(x, y, colour); });
    }
}

clipped_line clip_to_view(const image_record* image, double x1, double y1, double x2, double y2) {
    const graphics_state& g = image->gfx;
    return clip_line(x1, y1, x2, y2, g.view_x1, g.view_y1, g.view_x2, g.view_y2);
}

}  // namespace

clipped_line clip_line(double x1_in, double y1_in, double x2_in, double y2_in, int32_t left,
                       int32_t top, int32_t right, int32_t bottom) {
    const clip_rect r{left, top, right, bottom};
    coordinate x1 = finite_end(x1_in), y1 = finite_end(y1_in);
    coordinate x2 = finite_end(x2_in), y2 = finite_end(y2_in);
    const bool far =
        !within_int32(x1) || !within_int32(y1) || !within_int32(x2) || !within_int32(y2);
    auto result = [&](bool visible, int64_t skipped) {
        return clipped_line{
            visible, saturate_int32(x1), saturate_int32(y1), saturate_int32(x2), saturate_int32(y2),
            skipped};
    };

    int64_t skipped = 0;
    const bool single_point = x1 == x2 && y1 == y2;
    if (!r.contains(x1, y1)) {
        if (single_point) return result(false, 0);
        if ((x1 < left && x2 < left) || (x1 > right && x2 > right) || (y1 < top && y2 < top) ||
            (y1 > bottom && y2 > bottom))
            return result(false, 0);
        const coordinate old_x = x1, old_y = y1;
        if (!move_onto_edge(x1, y1, x2, y2, r, far)) return result(false, 0);
        skipped = steps_skipped(std::max(std::fabs(old_x - x1), std::fabs(old_y - y1)));
    } else if (single_point) {
        return result(true, 0);
    }
    if (!r.contains(x2, y2) && !move_onto_edge(x2, y2, x1, y1, r, far)) return result(false, 0);
    return result(true, skipped);
}

void draw_styled_line(float x1, float y1, float x2, float y2, uint32_t colour, uint32_t style) {
    image_record* image = image_table.destination_image;
    const wide_point a = map_point_wide(image, x1, y1);
    const wide_point b = map_point_wide(image, x2, y2);
    const clipped_line c = clip_to_view(image, a.x, a.y, b.x, b.y);
    if (!c.visible) return;

    // Both halves hold the style; a left rotation per position brings the next
    // style bit, starting with bit 15, into bit 0.
    uint32_t pattern = (style << 16) + (style & 0xFFFF);
    const unsigned skip = static_cast<unsigned>(c.start_skipped & 15);
    if (skip) pattern = (pattern << skip) | (pattern >> (32 - skip));

    with_pixel_store(image, colour, [&](auto store) {
        if ((style & 0xFFFF) == 0xFFFF) {
            step_line(c.x1, c.y1, c.x2, c.y2, store);
            return;
        }
        step_line(c.x1, c.y1, c.x2, c.y2, [&](int32_t x, int32_t y) {
            pattern = (pattern << 1) | (pattern >> 31);
            if (pattern & 1) store(x, y);
        });
    });
}

void draw_pixel_line(double x1, double y1, double x2, double y2, uint32_t colour) {
    image_record* image = image_table.destination_image;
    const clipped_line c = clip_to_view(image, x1, y1, x2, y2);
    if (!c.visible) return;
    with_pixel_store(image, colour, [&](auto store) { step_line(c.x1, c.y1, c.x2, c.y2, store); });
}

}  // namespace basic_runtime
