// texture_triangle.cpp — the software texture-mapped triangle.
//
// Positions and texture coordinates are 16.16 fixed point: a destination
// vertex sits at its pixel's centre (x * 65536 + 32768). The three edges are
// walked downward a row at a time; each row is a span from the left edge to
// the right edge whose texture coordinates step linearly, corrected from the
// edge to the first pixel centre. All arithmetic is 64-bit, so no value the
// range checks let through can overflow.
#include "runtime/graphics/texture_triangle.h"

#include <algorithm>
#include <cstdint>

#include "runtime/api/errors.h"
#include "runtime/frame/error_codes.h"
#include "runtime/graphics/graphics.h"

namespace basic_runtime {

namespace {

constexpr int64_t fixed_one = 65536;
constexpr int64_t fixed_half = 32768;
// Destination points are whole pixels within this distance of 0.
constexpr int32_t coordinate_limit = 16383;
// Texture coordinates (with the half-pixel offset) within this distance of 0.
constexpr double texture_limit = 1073708966.0;
// Source coordinates this far inside the source's edges need no tiling.
constexpr int64_t tile_margin = 16;

struct vertex {
    int64_t x, u, v;
    int32_t y;
};

// A position on an edge, or an end of a span.
struct edge_point {
    int64_t x, u, v;
};

// a / b truncated toward zero, for |a| < 2^53: the quotient in double
// precision is then never rounded across a whole number, and a
// floating-point division is much quicker than a 64-bit integer one.
inline int64_t exact_quotient(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<double>(a) / static_cast<double>(b));
}

// An edge walked downward from row y0 to row y1 (rows = y1 - y0 > 0).
struct edge {
    edge_point start, total, step, at;
    int32_t y0, y1;

    edge(const vertex& a, const vertex& b) {
        const vertex& top = a.y <= b.y ? a : b;
        const vertex& bottom = a.y <= b.y ? b : a;
        y0 = top.y;
        y1 = bottom.y;
        start = {top.x, top.u, top.v};
        total = {bottom.x - top.x, bottom.u - top.u, bottom.v - top.v};
        const int64_t rows = y1 - y0;
        step = rows == 0 ? edge_point{0, 0, 0}
                         : edge_point{exact_quotient(total.x, rows), exact_quotient(total.u, rows),
                                      exact_quotient(total.v, rows)};
        at = start;
    }
    bool horizontal() const { return y1 == y0; }
    void advance() {
        at.x += step.x;
        at.u += step.u;
        at.v += step.v;
    }
    // Straight to a row, computed from the start rather than by steps.
    void advance_to(int32_t row) {
        const int64_t n = row - y0, rows = y1 - y0;
        at = {start.x + n * total.x / rows, start.u + n * total.u / rows,
              start.v + n * total.v / rows};
    }
};

// Whether q is a / b truncated toward zero: the remainder takes a's sign and
// is smaller than b. |q| < 2^31 and |b| < 2^31 (the span of destination
// coordinates) keep q * b and the remainder far inside 64 bits.
inline bool truncates_to(int64_t a, int64_t b, int64_t q) {
    if (q >= int64_t{1} << 31 || q <= -(int64_t{1} << 31)) return false;
    const int64_t rem = a - q * b, size = b < 0 ? -b : b;
    return a >= 0 ? rem >= 0 && rem < size : rem <= 0 && rem > -size;
}

// How far the sample moves per pixel along a span from l to r: the texture
// difference over the span's width, truncated. A span within one pixel
// column does not move.
struct span_slope {
    int64_t du, dv;
};
// The slope of the row before is usually this row's too, and checking it
// takes two multiplications where the quotients take two divisions.
inline span_slope slope_of(const edge_point& l, const edge_point& r, span_slope guess) {
    if (l.x >> 16 == r.x >> 16) return {0, 0};
    // r.x < l.x: edges the wrong way round, the row ends below
    const int64_t au = (r.u - l.u) * fixed_one, av = (r.v - l.v) * fixed_one, b = r.x - l.x;
    if (truncates_to(au, b, guess.du) && truncates_to(av, b, guess.dv)) return guess;
    return {exact_quotient(au, b), exact_quotient(av, b)};
}

int64_t floor_mod(int64_t a, int64_t m) {
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}

// What a span needs of the two images.
struct surfaces {
    const uint8_t* source;
    int32_t sw, sh;
    bool tiled;
    uint8_t* destination;
    int32_t dw, dh;
    int32_t bytes_per_pixel;
    int32_t clear_colour;  // one-byte source: the index not drawn, -1 none
    uint8_t colour_mask;   // one-byte destination
    bool no_blend;         // 32-bit: store the source value unchanged
};

// Source column or row of a 16.16 coordinate: tiled, or held inside the
// image (where the arithmetic keeps an untiled sample anyway).
int64_t source_index(int64_t coordinate, int32_t size, bool tiled) {
    const int64_t i = coordinate >> 16;
    if (tiled) return floor_mod(i, size);
    return std::clamp<int64_t>(i, 0, size - 1);
}

// Stores one sample into a destination pixel by the images' transfer rule.
struct byte_transfer {
    int32_t clear_colour;
    uint8_t mask;
    void operator()(uint8_t* d, const uint8_t* s) const {
        if (*s != clear_colour) *d = static_cast<uint8_t>(*s & mask);
    }
};
struct byte_copy_transfer {
    void operator()(uint8_t* d, const uint8_t* s) const { *d = *s; }
};
struct copy_transfer {
    void operator()(uint32_t* d, const uint32_t* s) const { *d = *s; }
};
struct blend_transfer {
    void operator()(uint32_t* d, const uint32_t* s) const {
        const uint32_t alpha = *s >> 24;
        if (alpha == 255) [[likely]]
            *d = *s;
        else if (alpha != 0)
            *d = blend_colours(*s, *d);
    }
};

// Pixels xl..xr of row y, the first sampled at (u, v), each next one
// (du, dv) further on.
template <typename Pixel, typename Transfer>
[[gnu::always_inline]] inline void run_span(const surfaces& s, Transfer transfer, int32_t y,
                                            int32_t xl, int32_t xr, int64_t u, int64_t v,
                                            int64_t du, int64_t dv) {
    const Pixel* source = reinterpret_cast<const Pixel*>(s.source);
    Pixel* row = reinterpret_cast<Pixel*>(s.destination) + static_cast<size_t>(y) * s.dw;
    const int64_t n = xr - xl;
    // The sample moves linearly along the span: when both ends lie inside
    // the source, every pixel between does too.
    const int64_t last_u = u + n * du, last_v = v + n * dv;
    // A 16.16 coordinate inside 0 .. size pixels is one unsigned comparison.
    const auto within = [](int64_t c, int32_t size) {
        return static_cast<uint64_t>(c) < static_cast<uint64_t>(int64_t{size} << 16);
    };
    if (!s.tiled && within(u, s.sw) && within(last_u, s.sw) && within(v, s.sh) &&
        within(last_v, s.sh)) {
        // A one-byte store may alias s: the width is held apart from it.
        const int64_t pitch = s.sw;
        for (int32_t x = xl; x <= xr; ++x, u += du, v += dv)
            transfer(row + x, source + (v >> 16) * pitch + (u >> 16));
        return;
    }
    for (int32_t x = xl; x <= xr; ++x, u += du, v += dv)
        transfer(row + x,
                 source + source_index(v, s.sh, s.tiled) * s.sw + source_index(u, s.sw, s.tiled));
}

template <typename Pixel, typename Transfer>
void plot(const surfaces& s, Transfer transfer, int32_t x, int32_t y, int64_t u, int64_t v) {
    run_span<Pixel>(s, transfer, y, x, x, u, v, 0, 0);
}

// Pixel is the pixel type of both images, Transfer how a sample is stored.
// Clipped: the triangle reaches outside the destination, so that spans are
// cut to it (a triangle within it has every span within it too, as the
// edges never step past their ends).
template <typename Pixel, typename Transfer, bool Clipped>
class rasteriser {
  public:
    rasteriser(const surfaces& s, Transfer transfer, bool seamless)
        : s_(s), transfer_(transfer), seamless_(seamless) {}

    void draw(const vertex (&corners)[3]) {
        edge edges[3] = {edge(corners[0], corners[1]), edge(corners[1], corners[2]),
                         edge(corners[2], corners[0])};
        int horizontal = 0;
        for (const edge& e : edges) horizontal += e.horizontal() ? 1 : 0;
        if (horizontal >= 2) {
            one_row(corners);
        } else if (horizontal == 1) {
            edge* pair[2] = {};
            int n = 0;
            for (edge& e : edges)
                if (!e.horizontal()) pair[n++] = &e;
            pass(*pair[0], *pair[1], pair[0]->y0, pair[0]->y1, true);  // both span the same rows
        } else {
            two_passes(edges);
        }
    }

  private:
    const surfaces& s_;
    Transfer transfer_;
    bool seamless_;
    bool stopped_ = false;

    // All three vertices on one row: one span between the outermost.
    void one_row(const vertex (&corners)[3]) {
        if (seamless_) return;  // the row is the last row of the only pass
        const vertex *left = &corners[0], *right = &corners[0];
        for (const vertex& c : corners) {
            if (c.x < left->x) left = &c;
            if (c.x > right->x) right = &c;
        }
        const edge_point l{left->x, left->u, left->v}, r{right->x, right->u, right->v};
        span(corners[0].y, l, r, slope_of(l, r, {0, 0}));
    }

    // The edge that starts at the middle vertex waits for the second pass.
    void two_passes(edge (&edges)[3]) {
        int held = 0;
        for (int i = 1; i < 3; ++i)
            if (edges[i].y0 > edges[held].y0) held = i;
        edge& a = edges[held == 0 ? 1 : 0];
        edge& b = edges[held == 2 ? 1 : 2];
        edge& later = edges[held];
        pass(a, b, a.y0, later.y0, false);
        if (stopped_) return;
        // The edge ending at the middle vertex hands over to the held one.
        edge& going_on = a.y1 > b.y1 ? a : b;
        later.advance();
        going_on.advance();
        pass(going_on, later, later.y0 + 1, later.y1, true);
    }

    // Rows first..last between two edges; the final pass of a seamless
    // triangle leaves out its last row.
    void pass(edge& a, edge& b, int32_t first, int32_t last, bool final) {
        // The left edge is the one further left halfway down. Two edges that
        // meet there (a pass of two rows) are told apart by their other ends.
        const int64_t half_rows = (int64_t{last} - first + 1) / 2, all_rows = int64_t{last} - first;
        const int64_t a_half = a.at.x + a.step.x * half_rows,
                      b_half = b.at.x + b.step.x * half_rows;
        const bool a_left =
            a_half != b_half ? a_half < b_half
                             : 2 * a.at.x + a.step.x * all_rows <= 2 * b.at.x + b.step.x * all_rows;
        edge& left = a_left ? a : b;
        edge& right = a_left ? b : a;
        if (last < 0) {  // wholly above the image
            left.advance_to(last);
            right.advance_to(last);
            return;
        }
        int32_t row = first;
        if (row < 0) {
            left.advance_to(0);
            right.advance_to(0);
            row = 0;
        }
        const int32_t drawn_last = std::min(final && seamless_ ? last - 1 : last, s_.dh - 1);
        // Each row's slope is found while the row before is drawn.
        span_slope slope = slope_of(left.at, right.at, {0, 0});
        for (; row <= drawn_last; ++row) {
            const edge_point l = left.at, r = right.at;
            const span_slope this_row = slope;
            if (row != last) {
                left.advance();
                right.advance();
                slope = slope_of(left.at, right.at, slope);
            }
            span(row, l, r, this_row);
        }
        if (last >= s_.dh - 1) stopped_ = true;
    }

    [[gnu::always_inline]] void span(int32_t y, const edge_point& l, const edge_point& r,
                                     span_slope slope) {
        const Transfer transfer = transfer_;
        int64_t xl = l.x >> 16, xr = r.x >> 16;
        if (Clipped && (xl >= s_.dw || xr < 0)) return;
        const int64_t du = slope.du, dv = slope.dv;
        int64_t fl = (l.x & 0xFFFF) - fixed_half;
        const int64_t fr = (r.x & 0xFFFF) - fixed_half;
        // The right end: a pixel whose centre lies beyond the edge takes the
        // edge's own sample.
        if (fr < 0) {
            if (!seamless_ && (!Clipped || xr < s_.dw))
                plot<Pixel>(s_, transfer, static_cast<int32_t>(xr), y, r.u, r.v);
            --xr;
        } else if (seamless_) {
            --xr;
        }
        if (xr < xl || (Clipped && xr < 0)) return;
        // The left end likewise; then the first pixel centre is -fl away.
        if (fl >= 1) {
            if (!Clipped || xl >= 0)
                plot<Pixel>(s_, transfer, static_cast<int32_t>(xl), y, l.u, l.v);
            ++xl;
            if (xr < xl) return;
            fl -= fixed_one;
        }
        int64_t u = l.u + ((-fl * du) >> 16);
        int64_t v = l.v + ((-fl * dv) >> 16);
        if (Clipped && xl < 0) {
            if (r.x != l.x) {
                u += -xl * (r.u - l.u) * fixed_one / (r.x - l.x);
                v += -xl * (r.v - l.v) * fixed_one / (r.x - l.x);
            }
            xl = 0;
        }
        if (Clipped) xr = std::min<int64_t>(xr, s_.dw - 1);
        run_span<Pixel>(s_, transfer, y, static_cast<int32_t>(xl), static_cast<int32_t>(xr), u, v,
                        du, dv);
    }
};

template <typename Pixel, typename Transfer>
void draw_with(const surfaces& s, Transfer transfer, bool seamless, bool clipped,
               const vertex (&corners)[3]) {
    if (clipped)
        rasteriser<Pixel, Transfer, true>(s, transfer, seamless).draw(corners);
    else
        rasteriser<Pixel, Transfer, false>(s, transfer, seamless).draw(corners);
}

bool is_drawable(const image_record& image) {
    return !image.is_text && (image.bytes_per_pixel == 1 || image.bytes_per_pixel == 4);
}

// A destination coordinate as a whole pixel, or false when out of range.
bool destination_pixel(float c, int32_t* pixel) {
    const int32_t p = round_single(c);
    if (p < -coordinate_limit || p > coordinate_limit) return false;
    *pixel = p;
    return true;
}

// A source coordinate in 16.16 (truncated, at the pixel's centre), or false
// when out of range.
bool texture_coordinate(float c, int64_t* fixed) {
    const double t = std::trunc(static_cast<double>(c) * 65536.0) + 32768.0;
    if (!(t >= -texture_limit && t <= texture_limit)) return false;
    *fixed = static_cast<int64_t>(t);
    return true;
}

bool inside_band(int64_t c, int64_t size) {
    return c >= tile_margin && c <= size - 1 - tile_margin;
}

// Moves the three coordinates together by whole source sizes so that the
// smallest lies in 0 .. size - 1.
void shift_into_source(int64_t* c0, int64_t* c1, int64_t* c2, int64_t size) {
    const int64_t low = std::min({*c0, *c1, *c2});
    int64_t shift = 0;
    if (low < 0)
        shift = ((low + 1) / -size + 1) * size;
    else if (low >= size)
        shift = -(low / size) * size;
    *c0 += shift;
    *c1 += shift;
    *c2 += shift;
}

}  // namespace

void draw_texture_triangle(const image_record& source, image_record& destination,
                           const texture_triangle& t, bool seamless) {
    if (!is_drawable(source) || !is_drawable(destination) ||
        source.bytes_per_pixel != destination.bytes_per_pixel) {
        raise_error(error_code::illegal_function_call);
        return;
    }
    vertex corners[3];
    for (int i = 0; i < 3; ++i) {
        int32_t x = 0, y = 0;
        if (!destination_pixel(t.dx[i], &x) || !destination_pixel(t.dy[i], &y) ||
            !texture_coordinate(t.su[i], &corners[i].u) ||
            !texture_coordinate(t.sv[i], &corners[i].v)) {
            raise_error(error_code::illegal_function_call);
            return;
        }
        corners[i].x = int64_t{x} * fixed_one + fixed_half;
        corners[i].y = y;
    }
    const int32_t sw = source.width, sh = source.height;
    const int32_t dw = destination.width, dh = destination.height;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;

    const int64_t w = int64_t{sw} << 16, h = int64_t{sh} << 16;
    const auto all_inside = [&] {
        for (const vertex& c : corners)
            if (!inside_band(c.u, w) || !inside_band(c.v, h)) return false;
        return true;
    };
    bool tiled = !all_inside();
    if (tiled) {
        shift_into_source(&corners[0].u, &corners[1].u, &corners[2].u, w);
        shift_into_source(&corners[0].v, &corners[1].v, &corners[2].v, h);
        tiled = !all_inside();
    }

    int64_t min_x = INT64_MAX, max_x = INT64_MIN;
    int32_t min_y = INT32_MAX, max_y = INT32_MIN;
    for (const vertex& c : corners) {
        min_x = std::min(min_x, c.x >> 16);
        max_x = std::max(max_x, c.x >> 16);
        min_y = std::min(min_y, c.y);
        max_y = std::max(max_y, c.y);
    }
    if (min_x >= dw || min_y >= dh || max_y < 0 || max_x < 0) return;

    const surfaces s{source.pixels,
                     sw,
                     sh,
                     tiled,
                     destination.pixels,
                     dw,
                     dh,
                     destination.bytes_per_pixel,
                     source.clear_colour,
                     static_cast<uint8_t>(destination.colour_mask),
                     source.no_blend != 0 || destination.no_blend != 0};
    const bool clipped = min_x < 0 || max_x >= dw || min_y < 0 || max_y >= dh;
    if (s.bytes_per_pixel == 1) {
        if (s.clear_colour == -1 && s.colour_mask == 0xFF)
            draw_with<uint8_t>(s, byte_copy_transfer{}, seamless, clipped, corners);
        else
            draw_with<uint8_t>(s, byte_transfer{s.clear_colour, s.colour_mask}, seamless, clipped,
                               corners);
    } else if (s.no_blend) {
        draw_with<uint32_t>(s, copy_transfer{}, seamless, clipped, corners);
    } else {
        draw_with<uint32_t>(s, blend_transfer{}, seamless, clipped, corners);
    }
}

}  // namespace basic_runtime
