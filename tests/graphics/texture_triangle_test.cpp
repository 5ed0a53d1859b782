// Texture-mapped triangles between software images, pixel for pixel.
//
// The cases are checked against small hand-worked pictures and against a
// plain restatement of the fixed-point rules below (reference_triangle):
// each edge's value at a row is its anchor plus a multiple of its step, the
// rows of the passes are listed first and the spans worked out afterwards,
// every pixel of the destination compared (drawn and untouched alike).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "graphics_test_support.h"
#include "runtime/api/triangles.h"

namespace {

using namespace basic_runtime;

// --- The reference ------------------------------------------------------------

struct fixed3 {
    // Destination x and source u and v, each in 16.16 fixed point as reference_triangle fills
    // them: 65536 is one pixel and 32768 a pixel's centre.
    int64_t x, u, v;
};
// Component-wise sum; together with times it lets walker add whole steps to all three values at
// once.
fixed3 operator+(fixed3 a, fixed3 b) { return {a.x + b.x, a.u + b.u, a.v + b.v}; }
fixed3 times(int64_t k, fixed3 a) { return {k * a.x, k * a.u, k * a.v}; }

// A corner: its fixed-point x, u and v together with a whole destination row y.
struct ref_vertex {
    fixed3 p;
    int64_t y;
};

// An edge from its upper to its lower vertex.
struct ref_edge {
    // top is at most bottom, as edge_of orders them. rows() is 0 for a flat edge, and both step
    // and exact divide by it, so the reference calls them only on sloped edges.
    int64_t top, bottom;
    fixed3 start, end;
    int64_t rows() const { return bottom - top; }
    // Per-row change, truncated toward zero by integer division. For example, x going from 0 to 10
    // pixels over 3 rows steps 655360 / 3 = 218453, which leaves 655359 after three steps.
    fixed3 step() const {
        return {(end.x - start.x) / rows(), (end.u - start.u) / rows(), (end.v - start.v) / rows()};
    }
    // Multiplies before dividing, so the value at a row carries no accumulated truncation. At n =
    // 3 in the example above it is exactly 655360.
    fixed3 exact(int64_t row) const {
        const int64_t n = row - top;
        return {start.x + n * (end.x - start.x) / rows(), start.u + n * (end.u - start.u) / rows(),
                start.v + n * (end.v - start.v) / rows()};
    }
};

// An edge with a known value at one row; at other rows it is that value
// plus whole steps.
struct walker {
    // The edge, the row where the value is known, and that value.
    ref_edge edge;
    int64_t row;
    fixed3 at;
    // Adds r - row truncated steps to the known value, so the error from step grows with distance
    // from the anchor. pass re-anchors with exact when it skips rows above the image.
    fixed3 value_at(int64_t r) const { return at + times(r - row, edge.step()); }
};

// One row to fill, with the left and right edges' x, u and v on it.
struct row_job {
    int64_t y;
    fixed3 left, right;
};

// Row-major pixels widened to 32 bits, indexed as y * width + x.
struct picture {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int64_t x, int64_t y) const { return pixels[static_cast<size_t>(y * width + x)]; }
    uint32_t& at(int64_t x, int64_t y) { return pixels[static_cast<size_t>(y * width + x)]; }
};

// The expected destination, and whether any untiled sample had to be clamped; the tests expect
// that never to happen.
struct reference_result {
    picture drawn;
    bool sampled_outside = false;  // an untiled sample fell outside the source
};

// Per corner: the source point su, sv and the destination point dx, dy. seamless leaves out spans'
// last column and the final row, as the reference shows.
struct triangle_case {
    const char* name;
    float su[3], sv[3], dx[3], dy[3];
    bool seamless;
};

// Lets gtest print a failing parameter by its name.
void PrintTo(const triangle_case& c, std::ostream* out) { *out << c.name; }

// Draws like the runtime should; `store` puts a source value onto a pixel.
template <typename Store>
reference_result reference_triangle(const picture& source, picture destination,
                                    const triangle_case& c, Store store) {
    reference_result result;
    ref_vertex v[3];
    for (int i = 0; i < 3; ++i) {
        // Destination points round to the nearest whole pixel (ties to even under the default
        // rounding mode) and sit at that pixel's centre. Source points are scaled and truncated
        // toward zero, then moved half a pixel: 2.2 becomes 144179 + 32768.
        const int64_t x = static_cast<int64_t>(std::nearbyint(c.dx[i]));
        v[i].y = static_cast<int64_t>(std::nearbyint(c.dy[i]));
        v[i].p.x = x * 65536 + 32768;
        v[i].p.u = static_cast<int64_t>(std::trunc(static_cast<double>(c.su[i]) * 65536)) + 32768;
        v[i].p.v = static_cast<int64_t>(std::trunc(static_cast<double>(c.sv[i]) * 65536)) + 32768;
    }
    const int64_t sw = source.width, sh = source.height, dw = destination.width,
                  dh = destination.height;
    // The source size in fixed point. inside holds when every corner lies at least 16 units
    // (1/4096 of a pixel) in from the left and top, and 17 in from the right and bottom.
    const int64_t W = sw * 65536, H = sh * 65536;
    const auto inside = [&] {
        for (const auto& q : v)
            if (q.p.u < 16 || q.p.u > W - 17 || q.p.v < 16 || q.p.v > H - 17) return false;
        return true;
    };
    // A triangle that is not inside is moved by whole source widths and heights until its lowest u
    // and v lie in [0, W) and [0, H); the guard caps each loop at 1000 moves. Moving keeps the
    // corners' differences and changes samples only by whole tiles. Only triangles still not
    // inside afterwards sample with wrapping.
    bool tiled = !inside();
    if (tiled) {
        const auto lowest_u = [&] { return std::min({v[0].p.u, v[1].p.u, v[2].p.u}); };
        const auto lowest_v = [&] { return std::min({v[0].p.v, v[1].p.v, v[2].p.v}); };
        for (int guard = 0; guard < 1000 && lowest_u() < 0; ++guard)
            for (auto& q : v) q.p.u += W;
        for (int guard = 0; guard < 1000 && lowest_u() >= W; ++guard)
            for (auto& q : v) q.p.u -= W;
        for (int guard = 0; guard < 1000 && lowest_v() < 0; ++guard)
            for (auto& q : v) q.p.v += H;
        for (int guard = 0; guard < 1000 && lowest_v() >= H; ++guard)
            for (auto& q : v) q.p.v -= H;
        tiled = !inside();
    }

    // Nothing when the triangle lies wholly off one side.
    int64_t lo_x = INT64_MAX, hi_x = INT64_MIN, lo_y = INT64_MAX, hi_y = INT64_MIN;
    for (const auto& q : v) {
        lo_x = std::min(lo_x, q.p.x >> 16);
        hi_x = std::max(hi_x, q.p.x >> 16);
        lo_y = std::min(lo_y, q.y);
        hi_y = std::max(hi_y, q.y);
    }
    // result.drawn starts as the copy of the destination that was passed in, so untouched pixels
    // compare equal to the caller's.
    result.drawn = destination;
    if (lo_x >= dw || lo_y >= dh || hi_y < 0 || hi_x < 0) return result;

    // The rows to draw, with the two edges' values on each.
    std::vector<row_job> jobs;
    bool stopped = false;
    // A pass fills rows first to last inclusive between two walkers. Which one is left is judged
    // at row first + half: for rows 2 to 9, half is 4 and row 6 decides. If they meet there, the
    // edge with the smaller sum of x at both ends is left, and a tie makes a left.
    const auto pass = [&](walker& a, walker& b, int64_t first, int64_t last, bool final) {
        const int64_t half = (last - first + 1) / 2;
        // Halfway down; where the edges meet there, by their two ends.
        const int64_t ax = a.value_at(first + half).x, bx = b.value_at(first + half).x;
        const bool a_left = ax != bx ? ax < bx
                                     : a.value_at(first).x + a.value_at(last).x <=
                                           b.value_at(first).x + b.value_at(last).x;
        // l and r refer to the caller's walkers, so re-anchoring below changes them, and a later
        // pass continues from there.
        walker& l = a_left ? a : b;
        walker& r = a_left ? b : a;
        // A pass wholly above row 0 draws nothing but leaves each walker at its exact value at
        // last. The next pass then inherits no truncation from all the skipped rows.
        if (last < 0) {
            l = {l.edge, last, l.edge.exact(last)};
            r = {r.edge, last, r.edge.exact(last)};
            return;
        }
        // A pass entering above row 0 starts at row 0 from exact values rather than stepping down
        // from its top.
        if (first < 0) {
            l = {l.edge, 0, l.edge.exact(0)};
            r = {r.edge, 0, r.edge.exact(0)};
            first = 0;
        }
        // A seamless triangle leaves out the last row of its final pass, so a triangle sharing
        // that edge from below draws that row once.
        const int64_t drawn_last = final && c.seamless ? last - 1 : last;
        for (int64_t y = first; y <= drawn_last && y <= dh - 1; ++y)
            jobs.push_back({y, l.value_at(y), r.value_at(y)});
        // Reaching the image's last row ends the drawing, so the second pass is skipped.
        if (last >= dh - 1) stopped = true;
    };
    // Orders the two corners by row; on equal rows v[i] is the top.
    const auto edge_of = [&](int i, int j) {
        const ref_vertex& a = v[i].y <= v[j].y ? v[i] : v[j];
        const ref_vertex& b = v[i].y <= v[j].y ? v[j] : v[i];
        return ref_edge{a.y, b.y, a.p, b.p};
    };
    // The three edges; an edge slopes when its corners lie on different rows.
    ref_edge edges[3] = {edge_of(0, 1), edge_of(1, 2), edge_of(2, 0)};
    std::vector<int> sloped;
    for (int i = 0; i < 3; ++i)
        if (edges[i].rows() != 0) sloped.push_back(i);
    // Fewer than two sloped edges happens only when all three corners share a row. Then one span
    // runs from the leftmost to the rightmost corner by fixed-point x, with the third corner's u
    // and v unused. A seamless triangle draws nothing here.
    if (sloped.size() <= 1) {
        if (!c.seamless) {
            int l = 0, r = 0;
            for (int i = 1; i < 3; ++i) {
                if (v[i].p.x < v[l].p.x) l = i;
                if (v[i].p.x > v[r].p.x) r = i;
            }
            jobs.push_back({v[0].y, v[l].p, v[r].p});
        }
    } else if (sloped.size() == 2) {
        walker a{edges[sloped[0]], edges[sloped[0]].top, edges[sloped[0]].start};
        walker b{edges[sloped[1]], edges[sloped[1]].top, edges[sloped[1]].start};
        pass(a, b, a.edge.top, a.edge.bottom, true);
    } else {
        // With three sloped edges, held is the edge whose top row is greatest, the one starting at
        // the middle corner; the other two start at the top corner.
        int held = 0;
        for (int i = 1; i < 3; ++i)
            if (edges[i].top > edges[held].top) held = i;
        std::vector<int> first_two;
        for (int i = 0; i < 3; ++i)
            if (i != held) first_two.push_back(i);
        walker a{edges[first_two[0]], edges[first_two[0]].top, edges[first_two[0]].start};
        walker b{edges[first_two[1]], edges[first_two[1]].top, edges[first_two[1]].start};
        // The first pass runs from the top corner down to the middle row inclusive and is not
        // final, so seamless keeps its last row.
        const int64_t middle = edges[held].top;
        pass(a, b, a.edge.top, middle, false);
        if (!stopped) {
            // Of the first two edges, the one reaching further down continues from its own stepped
            // value at middle + 1. The held edge starts one step below its top, as start + step.
            walker& going_on = a.edge.bottom > b.edge.bottom ? a : b;
            walker next{going_on.edge, middle + 1, going_on.value_at(middle + 1)};
            walker later{edges[held], middle + 1, edges[held].start + edges[held].step()};
            pass(next, later, middle + 1, edges[held].bottom, true);
        }
    }

    // Samples at whole source pixels. Tiled coordinates wrap with a non-negative remainder, so
    // column -1 of a 4-wide source is ((-1 % 4) + 4) % 4 = 3. Untiled ones that fall out of range
    // are clamped and recorded.
    const auto sample = [&](int64_t u, int64_t vv) {
        int64_t col = u >> 16, row = vv >> 16;
        if (tiled) {
            col = ((col % sw) + sw) % sw;
            row = ((row % sh) + sh) % sh;
        } else if (col < 0 || col >= sw || row < 0 || row >= sh) {
            result.sampled_outside = true;
            col = std::clamp<int64_t>(col, 0, sw - 1);
            row = std::clamp<int64_t>(row, 0, sh - 1);
        }
        return source.at(col, row);
    };
    // Fails the test on any write outside the destination before storing.
    const auto put = [&](int64_t x, int64_t y, int64_t u, int64_t vv) {
        ASSERT_TRUE(x >= 0 && x < dw && y >= 0 && y < dh) << "write at " << x << ", " << y;
        store(result.drawn.at(x, y), sample(u, vv));
    };
    // Each row's span runs between the pixel columns holding the two edges' x; a span wholly off
    // the left or the right is skipped.
    for (const row_job& job : jobs) {
        const fixed3 L = job.left, R = job.right;
        int64_t xl = L.x >> 16, xr = R.x >> 16;
        if (!(xl < dw && xr >= 0)) continue;
        // Per-pixel change of u and v in 16.16: the u difference over the x difference, scaled by
        // 65536. It is 0 when both edges fall in one column.
        const int64_t du = xl == xr ? 0 : (R.u - L.u) * 65536 / (R.x - L.x);
        const int64_t dv = xl == xr ? 0 : (R.v - L.v) * 65536 / (R.x - L.x);
        // Each edge's offset from its pixel's centre, from -32768 to 32767.
        int64_t fl = (L.x & 0xFFFF) - 32768;
        const int64_t fr = (R.x & 0xFFFF) - 32768;
        // A right edge lying left of its pixel's centre still gets that pixel, at the edge's own u
        // and v, unless seamless. Either way the stepped run ends one column short. Seamless also
        // drops the right column when the edge is at or past the centre, so seamless never draws a
        // span's last column.
        if (fr < 0) {
            if (!c.seamless && xr < dw) put(xr, job.y, R.u, R.v);
            xr -= 1;
        } else if (c.seamless) {
            xr -= 1;
        }
        // Nothing to step when the run is empty or wholly left of column 0.
        if (xr < xl || xr < 0) continue;
        // A left edge right of its pixel's centre gets that pixel at the edge's own u and v. The
        // run then starts one column on, with fl made relative to that column's centre.
        if (fl >= 1) {
            if (xl >= 0) put(xl, job.y, L.u, L.v);
            xl += 1;
            if (xr < xl) continue;
            fl -= 65536;
        }
        // Moves u and v from the left edge to the first drawn centre: fl = -16384, a quarter pixel
        // to the left, adds du / 4.
        int64_t u = L.u + ((-fl * du) >> 16);
        int64_t vv = L.v + ((-fl * dv) >> 16);
        // Clipping at column 0 adds the change over -xl pixels as one product divided once, rather
        // than -xl copies of the truncated du. Far-left spans therefore round differently from
        // stepping, which the case "clipped far left, tiled" exercises.
        if (xl < 0) {
            u += (-xl) * (R.u - L.u) * 65536 / (R.x - L.x);
            vv += (-xl) * (R.v - L.v) * 65536 / (R.x - L.x);
            xl = 0;
        }
        // Clamps only at the right edge; the run then steps one du and dv per pixel.
        if (xr > dw - 1) xr = dw - 1;
        for (int64_t x = xl; x <= xr; ++x) {
            put(x, job.y, u, vv);
            u += du;
            vv += dv;
        }
    }
    return result;
}

// --- Fixture -----------------------------------------------------------------

class TextureTriangle : public graphics_test::GraphicsFixture {
  protected:
    // Makes a software image, with new_image's last argument fixed at 1.
    static int32_t image(int32_t width, int32_t height, int32_t mode) {
        return new_image(width, height, mode, 1);
    }
    // Looks the record up under the negated handle.
    static image_record& rec(int32_t handle) { return *image_at(-handle); }
    // The pending error number, cleared for the next step.
    static uint32_t take_error() {
        const uint32_t number = pending_error.load();
        clear_errors();
        return number;
    }

    // A picture of an image's pixels (1-byte values widened).
    static picture picture_of(int32_t handle) {
        const image_record& r = rec(handle);
        picture p{r.width, r.height, {}};
        for (int32_t y = 0; y < r.height; ++y)
            for (int32_t x = 0; x < r.width; ++x)
                p.pixels.push_back(r.bytes_per_pixel == 1
                                       ? r.pixels[static_cast<size_t>(y) * r.width + x]
                                       : reinterpret_cast<const uint32_t*>(
                                             r.pixels)[static_cast<size_t>(y) * r.width + x]);
        return p;
    }
    // Stores a pixel; one-byte images keep only the low 8 bits of value.
    static void set(int32_t handle, int32_t x, int32_t y, uint32_t value) {
        image_record& r = rec(handle);
        const size_t i = static_cast<size_t>(y) * r.width + static_cast<size_t>(x);
        if (r.bytes_per_pixel == 1)
            r.pixels[i] = static_cast<uint8_t>(value);
        else
            reinterpret_cast<uint32_t*>(r.pixels)[i] = value;
    }
    // A source whose every pixel tells where it is: 16 * row + column + 1.
    static int32_t numbered_source(int32_t width, int32_t height, int32_t mode = 256) {
        // Adding 1 keeps 0 free, so untouched pixels of a zeroed destination differ from drawn
        // ones. On 8 by 8 the largest value is 16 × 7 + 7 + 1 = 120, below the 255 fill used by
        // OneByte. 32-bit sources get alpha 0xFF.
        const int32_t h = image(width, height, mode);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                set(h, x, y,
                    static_cast<uint32_t>(16 * y + x + 1) | (mode == 32 ? 0xFF000000u : 0u));
        return h;
    }
    static void draw(const triangle_case& c, int32_t source, int32_t destination,
                     int32_t extra_flags = 0) {
        // Passes the three corners in order, zeros for the unused coordinates, the given handles,
        // the seamless flag when the case asks for it, and any extra flags.
        map_triangle(0, c.su[0], c.sv[0], c.su[1], c.sv[1], c.su[2], c.sv[2], source, c.dx[0],
                     c.dy[0], c.dx[1], c.dy[1], c.dx[2], c.dy[2], 0, 0, 0, destination, 0,
                     triangle_source_given | triangle_destination_given |
                         (c.seamless ? triangle_seamless : 0) | extra_flags);
    }
    // Counts every differing pixel but lists only the first 12.
    static std::string differences(const picture& actual, const picture& expected) {
        std::string out;
        int count = 0;
        for (int32_t y = 0; y < expected.height; ++y)
            for (int32_t x = 0; x < expected.width; ++x)
                if (actual.at(x, y) != expected.at(x, y) && count++ < 12)
                    out += " (" + std::to_string(x) + "," + std::to_string(y) + ") got " +
                           std::to_string(actual.at(x, y)) + " want " +
                           std::to_string(expected.at(x, y));
        return std::to_string(count) + " differ:" + out;
    }
};

// Plain replacement. The 32-bit reference tests use it too, since their sources are opaque and an
// alpha of 255 replaces the destination pixel.
const auto store_index = [](uint32_t& pixel, uint32_t value) { pixel = value; };

// --- Hand-worked pictures --------------------------------------------------------

// Source points equal to the destination points: every drawn pixel shows the
// source pixel at its own place. The corners (0,0), (3,0), (0,3) cover row y
// from column 0 to column 3 - y.
TEST_F(TextureTriangle, OneToOneCopiesTheTriangleOfPixels) {
    const int32_t src = numbered_source(4, 4);
    // The 6 by 6 destination leaves room to check that pixels past the triangle stay 0.
    const int32_t dst = image(6, 6, 256);
    draw({"", {0, 3, 0}, {0, 0, 3}, {0, 3, 0}, {0, 0, 3}, false}, src, dst);
    EXPECT_EQ(pending_error.load(), 0u);
    const picture p = picture_of(dst);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(p.at(x, y), x + y <= 3 && y <= 3 ? uint32_t(16 * y + x + 1) : 0u)
                << x << "," << y;
}

// Source points two columns left of a 4-wide source: the source repeats, so
// destination column x shows source column (x + 2) mod 4.
TEST_F(TextureTriangle, ASourceTriangleReachingOutsideTilesTheSource) {
    const int32_t src = numbered_source(4, 4);
    const int32_t dst = image(6, 6, 256);
    // Even after moving 4 columns right, a corner still lies past column 4, so the triangle
    // samples with wrapping.
    draw({"", {-2, 1, -2}, {0, 0, 3}, {0, 3, 0}, {0, 0, 3}, false}, src, dst);
    EXPECT_EQ(pending_error.load(), 0u);
    const picture p = picture_of(dst);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(p.at(x, y), x + y <= 3 && y <= 3 ? uint32_t(16 * y + (x + 2) % 4 + 1) : 0u)
                << x << "," << y;
}

// Three points on row 2: one span from the leftmost to the rightmost, with
// the middle point's source position playing no part.
TEST_F(TextureTriangle, PointsOnOneRowDrawOneSpanBetweenTheOutermost) {
    const int32_t src = numbered_source(12, 2);
    const int32_t dst = image(8, 4, 256);
    // The corners at x 1 and 6 sample u 0 and 5, so du is one pixel and column x reads source
    // column x - 1, numbered x on row 0.
    draw({"", {0, 5, 9}, {0, 0, 0}, {1, 6, 3}, {2, 2, 2}, false}, src, dst);
    const picture p = picture_of(dst);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(p.at(x, y), y == 2 && x >= 1 && x <= 6 ? uint32_t(x) : 0u) << x << "," << y;
    // All three points the same: the one pixel.
    const int32_t dot = image(4, 4, 256);
    // (2, 1) samples source (1, 1), numbered 16 + 1 + 1.
    draw({"", {1, 1, 1}, {1, 1, 1}, {2, 2, 2}, {1, 1, 1}, false}, src, dot);
    const picture q = picture_of(dot);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(q.at(x, y), x == 2 && y == 1 ? 16u + 2u : 0u) << x << "," << y;
    EXPECT_EQ(pending_error.load(), 0u);
}

// Two halves of a square sharing their diagonal, drawn seamless: no pixel is
// drawn by both, and together they cover the square's 4 x 4 pixels without
// its right column and last row of corner centres.
TEST_F(TextureTriangle, SeamlessHalvesShareNoPixel) {
    const int32_t ones = image(8, 8, 256), twos = image(8, 8, 256);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            set(ones, x, y, 1);
            set(twos, x, y, 2);
        }
    const triangle_case upper{"", {0, 4, 0}, {0, 0, 4}, {0, 4, 0}, {0, 0, 4}, true};
    const triangle_case lower{"", {4, 4, 0}, {0, 4, 4}, {4, 4, 0}, {0, 4, 4}, true};
    const int32_t first = image(8, 8, 256), second = image(8, 8, 256);
    // Drawing the halves in both orders reveals any shared pixel, since the later draw would win
    // it and the two pictures would differ.
    draw(upper, ones, first);
    draw(lower, twos, first);
    draw(lower, twos, second);
    draw(upper, ones, second);
    const picture a = picture_of(first), b = picture_of(second);
    EXPECT_EQ(a.pixels, b.pixels) << "a pixel was drawn by both halves";
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(a.at(x, y) != 0, x <= 3 && y <= 3) << x << "," << y;
    // Without seamless the halves overlap on the diagonal and cover 5 x 5.
    const int32_t third = image(8, 8, 256);
    triangle_case upper_plain = upper, lower_plain = lower;
    upper_plain.seamless = lower_plain.seamless = false;
    draw(upper_plain, ones, third);
    draw(lower_plain, twos, third);
    const picture c = picture_of(third);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(c.at(x, y) != 0, x <= 4 && y <= 4) << x << "," << y;
}

TEST_F(TextureTriangle, TrianglesWhollyOffTheImageDrawNothing) {
    const int32_t src = numbered_source(4, 4);
    const int32_t dst = image(8, 8, 256);
    // Each lies past one side. The far one is both left of and below the image, at the largest
    // coordinates allowed.
    const triangle_case off[] = {
        {"left", {0, 3, 0}, {0, 0, 3}, {-9, -1, -9}, {0, 0, 5}, false},
        {"right", {0, 3, 0}, {0, 0, 3}, {8, 12, 8}, {0, 0, 5}, false},
        {"above", {0, 3, 0}, {0, 0, 3}, {0, 5, 0}, {-9, -9, -1}, false},
        {"below", {0, 3, 0}, {0, 0, 3}, {0, 5, 0}, {8, 8, 12}, false},
        {"far", {0, 3, 0}, {0, 0, 3}, {-16383, -16000, -16383}, {16383, 16383, 16000}, false},
    };
    for (const auto& c : off) {
        draw(c, src, dst);
        EXPECT_EQ(pending_error.load(), 0u) << c.name;
    }
    for (uint32_t p : picture_of(dst).pixels) EXPECT_EQ(p, 0u);
}

// Destination points are image pixels: a view and a window on the
// destination change nothing.
TEST_F(TextureTriangle, ViewsAndWindowsDoNotApply) {
    const int32_t src = numbered_source(4, 4);
    const int32_t plain = image(8, 8, 256), viewed = image(8, 8, 256);
    const triangle_case c{"", {0, 3, 0}, {0, 0, 3}, {1, 6, 2}, {0, 3, 7}, false};
    draw(c, src, plain);
    set_destination(viewed);
    // viewed gets a view and a window before drawing, and the two pictures must match pixel for
    // pixel.
    graphics_view(4, 4, 6, 6, 0, 0, view_coordinates_given);
    graphics_window(-1, -1, 1, 1, window_coordinates_given);
    draw(c, src, viewed);
    EXPECT_EQ(pending_error.load(), 0u);
    EXPECT_EQ(picture_of(viewed).pixels, picture_of(plain).pixels);
}

// The source's transparent index leaves the destination as it was; the
// defaults (no handles) are the source and destination images.
TEST_F(TextureTriangle, TheTransparentIndexIsSkipped) {
    const int32_t src = numbered_source(4, 4);
    set(src, 1, 1, 0);  // index 0 is the transparent one below
    set(src, 2, 0, 0);
    const int32_t dst = image(6, 6, 256);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x) set(dst, x, y, 200);
    // Makes index 0 of src transparent; both flags mark the colour and the handle as given.
    set_clear_colour(0, src, transparent_colour_given | transparent_handle_given);
    set_source(src);
    set_destination(dst);
    // With handles and flags all 0, the source and destination set just above are used.
    map_triangle(0, 0, 0, 3, 0, 0, 3, 0, 0, 0, 3, 0, 0, 3, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(pending_error.load(), 0u);
    const picture p = picture_of(dst);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            const bool drawn = x + y <= 3 && !(x == 1 && y == 1) && !(x == 2 && y == 0);
            EXPECT_EQ(p.at(x, y), drawn ? uint32_t(16 * y + x + 1) : 200u) << x << "," << y;
        }
}

// A 16-colour destination keeps only the index bits it has.
TEST_F(TextureTriangle, IndicesAreCutToTheDestinationsColours) {
    const int32_t src = image(2, 2, 256);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x) set(src, x, y, 0xA7);
    const int32_t dst = image(4, 4, 12);
    ASSERT_EQ(rec(dst).colour_mask, 15u);
    draw({"", {0, 1, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1}, false}, src, dst);
    // 0xA7 masked with 15 leaves 7.
    EXPECT_EQ(picture_of(dst).at(0, 0), 0x07u);
}

// 32-bit: alpha 0 leaves the pixel, 255 replaces it, 128 takes the halves
// (blue 0xFF under red 0xFF: 0x7F of each, opaque); with blending off on
// either image the source value is stored as it is.
TEST_F(TextureTriangle, ThirtyTwoBitPixelsBlendUnlessBlendingIsOff) {
    const int32_t src = image(3, 1, 32);
    set(src, 0, 0, 0x00FF0000);
    set(src, 1, 0, 0x80FF0000);
    set(src, 2, 0, 0xFFFF0000);
    const triangle_case row{"", {0, 2, 1}, {0, 0, 0}, {0, 2, 1}, {0, 0, 0}, false};
    const auto fresh = [&] {
        const int32_t d = image(3, 1, 32);
        for (int32_t x = 0; x < 3; ++x) set(d, x, 0, 0xFF0000FF);
        return d;
    };
    const int32_t blended = fresh();
    draw(row, src, blended);
    const picture p = picture_of(blended);
    EXPECT_EQ(p.at(0, 0), 0xFF0000FFu);
    EXPECT_EQ(p.at(1, 0), 0xFF7F007Fu);
    EXPECT_EQ(p.at(2, 0), 0xFFFF0000u);
    for (const bool on_source : {true, false}) {
        const int32_t d = fresh();
        blend_off(on_source ? src : d, 1);
        draw(row, src, d);
        const picture q = picture_of(d);
        EXPECT_EQ(q.at(0, 0), 0x00FF0000u);
        EXPECT_EQ(q.at(1, 0), 0x80FF0000u);
        EXPECT_EQ(q.at(2, 0), 0xFFFF0000u);
        // Blending is turned back on because the next round reuses src and must start with it on.
        blend_on(on_source ? src : d, 1);
    }
    EXPECT_EQ(pending_error.load(), 0u);
}

// --- Against the reference -------------------------------------------------------

const triangle_case reference_cases[] = {
    {"identity", {0, 3, 0}, {0, 0, 3}, {0, 3, 0}, {0, 0, 3}, false},
    {"stretched", {0, 7, 3}, {0, 2, 7}, {1, 17, 6}, {2, 9, 19}, false},
    {"stretched seamless", {0, 7, 3}, {0, 2, 7}, {1, 17, 6}, {2, 9, 19}, true},
    {"rotated", {7.9f, 0, 4}, {0, 3.5f, 7.9f}, {3, 18, 11}, {5, 1, 18}, false},
    {"flat bottom", {1, 6, 3}, {1, 1, 6}, {2, 19, 10}, {15, 15, 1}, false},
    {"flat top", {1, 6, 3}, {1, 1, 6}, {2, 19, 10}, {1, 1, 15}, true},
    {"shrunk", {0, 7.5f, 0}, {0, 0, 7.5f}, {4, 6, 4}, {4, 4, 7}, false},
    {"fractional points",
     {0.3f, 6.7f, 2.2f},
     {0.9f, 1.1f, 7.2f},
     {2.4f, 13.5f, 6.5f},
     {3.5f, 8.49f, 14.51f},
     false},
    {"tiled both ways", {-5, 11, 2}, {-3, 1, 13}, {0, 19, 9}, {0, 6, 19}, false},
    {"tiled far off", {-41, -30, -39}, {25, 27, 40}, {1, 15, 5}, {1, 4, 16}, false},
    {"clipped left and top", {0, 7, 3}, {0, 2, 7}, {-12, 9, -3}, {-7, 4, 12}, false},
    {"clipped right and bottom", {0, 7, 3}, {0, 2, 7}, {8, 31, 14}, {9, 13, 33}, false},
    {"first pass above the image", {0, 7, 3}, {0, 2, 7}, {3, 16, 9}, {-20, -4, 12}, false},
    {"both passes above row 0", {0, 7, 3}, {0, 2, 7}, {3, 16, 9}, {-30, -20, 5}, true},
    {"covering everything",
     {0, 7, 3},
     {0, 2, 7},
     {-16383, 16383, 0},
     {-16383, -16000, 16383},
     false},
    {"sliver", {0, 7, 7}, {0, 7, 0}, {0, 19, 10}, {0, 19, 10}, false},
    {"mirrored", {7, 0, 7}, {0, 0, 7}, {2, 17, 2}, {2, 2, 17}, false},
    // Source coordinates racing through a tiled source, so that sixteenths of
    // a pixel decide: a span clipped far left, edges entering far above.
    {"clipped far left, tiled", {0, 9000, 300}, {0, 5, 16000}, {-16000, 19, 5}, {0, 3, 19}, false},
    {"entering far above, tiled",
     {0, 9000, 300},
     {0, 5, 16000},
     {2, 19, 0},
     {-16000, 10, 19},
     false},
    {"entering far above, second pass",
     {0, 9000, 300},
     {0, 5, 16000},
     {2, 16000, 0},
     {-16000, -9000, 19},
     true},
    {"two rows, flat top", {0, 1, 0}, {0, 0, 1}, {3, 9, 3}, {4, 4, 5}, false},
    {"two rows, flat bottom", {0, 1, 0}, {0, 0, 1}, {6, 2, 11}, {4, 5, 5}, false},
    {"two rows each pass", {0, 7, 3}, {0, 2, 7}, {6, 2, 11}, {4, 5, 6}, false},
};

class TextureTriangleAgainstReference : public TextureTriangle,
                                        public ::testing::WithParamInterface<triangle_case> {};

TEST_P(TextureTriangleAgainstReference, OneByte) {
    const triangle_case& c = GetParam();
    const int32_t src = numbered_source(8, 8);
    const int32_t dst = image(20, 20, 256);
    // The destination is filled with 255, which no numbered 8 by 8 source pixel takes, so
    // untouched pixels stay visible. Each case must draw at least one pixel, and the reference
    // must never clamp.
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) set(dst, x, y, 255);
    const reference_result expected =
        reference_triangle(picture_of(src), picture_of(dst), c, store_index);
    EXPECT_FALSE(expected.sampled_outside);
    draw(c, src, dst);
    EXPECT_EQ(pending_error.load(), 0u);
    EXPECT_EQ(picture_of(dst).pixels, expected.drawn.pixels)
        << differences(picture_of(dst), expected.drawn);
    int drawn = 0;
    for (uint32_t p : expected.drawn.pixels) drawn += p != 255;
    EXPECT_GT(drawn, 0) << "the case draws nothing";
}

TEST_P(TextureTriangleAgainstReference, ThirtyTwoBitOpaque) {
    const triangle_case& c = GetParam();
    const int32_t src = numbered_source(8, 8, 32);
    // The destination is zero and the source opaque, so the same plain replacement is expected.
    const int32_t dst = image(20, 20, 32);
    const reference_result expected =
        reference_triangle(picture_of(src), picture_of(dst), c, store_index);
    draw(c, src, dst);
    EXPECT_EQ(picture_of(dst).pixels, expected.drawn.pixels)
        << differences(picture_of(dst), expected.drawn);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextureTriangleAgainstReference,
                         ::testing::ValuesIn(reference_cases),
                         [](const ::testing::TestParamInfo<triangle_case>& param_info) {
                             // Test names may hold only letters, digits and underscores, so every
                             // other character of a case name becomes '_': "flat top" becomes
                             // flat_top.
                             std::string name;
                             for (const char* p = param_info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Triangles at random (a fixed seed): quarter-pixel points, some reaching off
// the image, some sampling across the source's edges so that it tiles,
// seamless or not, on both pixel sizes. Small ones on a small image; large
// ones racing through a tiled source, where the last sixteenth of a pixel of
// each row's step shows somewhere along the row.
TEST_F(TextureTriangle, RandomTrianglesMatchTheReference) {
    struct kind {
        // Destination image size, destination coordinate range, source coordinate range, and how
        // many triangles.
        int32_t image_size, low, high, source_low, source_high, count;
    };
    const kind kinds[] = {
        {20, -6, 25, 0, 7, 300},        // inside the source
        {20, -6, 25, -20, 27, 300},     // tiled
        {64, -12, 75, -300, 300, 150},  // large, racing through the source
    };
    // A fixed seed makes every run draw the same triangles.
    std::mt19937 random(2412);
    // A uniform pick among the quarter steps from low to high inclusive: -6 to 25 gives 125
    // choices.
    const auto quarters = [&](int32_t low, int32_t high) {
        const auto steps = static_cast<uint32_t>((high - low) * 4 + 1);
        return static_cast<float>(low) + static_cast<float>(random() % steps) / 4.0f;
    };
    // Once three triangles differ, the loops stop so the report stays short.
    int differing = 0;
    for (const kind& k : kinds)
        for (int i = 0; i < k.count && differing < 3; ++i) {
            // Every third triangle is seamless; even ones use one-byte images and odd ones 32-bit.
            triangle_case c{"random", {}, {}, {}, {}, i % 3 == 0};
            for (int corner = 0; corner < 3; ++corner) {
                c.su[corner] = quarters(k.source_low, k.source_high);
                c.sv[corner] = quarters(k.source_low, k.source_high);
                c.dx[corner] = quarters(k.low, k.high);
                c.dy[corner] = quarters(k.low, k.high);
            }
            const int32_t mode = i % 2 == 0 ? 256 : 32;
            const int32_t src = numbered_source(8, 8, mode);
            const int32_t dst = image(k.image_size, k.image_size, mode);
            const reference_result expected =
                reference_triangle(picture_of(src), picture_of(dst), c, store_index);
            draw(c, src, dst);
            const picture actual = picture_of(dst);
            if (actual.pixels != expected.drawn.pixels) {
                ++differing;
                ADD_FAILURE() << "triangle " << i << " on " << k.image_size << " x " << k.image_size
                              << ": " << differences(actual, expected.drawn);
            }
            // Both images are freed each round; 750 triangles run in all.
            free_image(dst, 1);
            free_image(src, 1);
        }
    EXPECT_EQ(pending_error.load(), 0u);
}

// --- Errors and bad input --------------------------------------------------------

TEST_F(TextureTriangle, BadInputRaisesTheErrorAndDrawsNothing) {
    const int32_t src = numbered_source(4, 4);
    const int32_t dst = image(8, 8, 256);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct bad {
        const char* name;
        triangle_case c;
        uint32_t error;
    };
    // Each case expects 5: a destination point rounding past ±16383 (-16383.6 rounds to -16384), a
    // huge or NaN coordinate, or a u of 16383.5.
    const bad cases[] = {
        {"x beyond 16383", {"", {0, 3, 0}, {0, 0, 3}, {0, 16384, 0}, {0, 0, 3}, false}, 5},
        {"y below -16383", {"", {0, 3, 0}, {0, 0, 3}, {0, 3, 0}, {-16383.6f, 0, 3}, false}, 5},
        {"x 1e30", {"", {0, 3, 0}, {0, 0, 3}, {0, 1e30f, 0}, {0, 0, 3}, false}, 5},
        {"y NaN", {"", {0, 3, 0}, {0, 0, 3}, {0, 3, 0}, {0, nan, 3}, false}, 5},
        {"u 1e30", {"", {0, 1e30f, 0}, {0, 0, 3}, {0, 3, 0}, {0, 0, 3}, false}, 5},
        {"v -1e30", {"", {0, 3, 0}, {0, 0, -1e30f}, {0, 3, 0}, {0, 0, 3}, false}, 5},
        {"u NaN", {"", {nan, 3, 0}, {0, 0, 3}, {0, 3, 0}, {0, 0, 3}, false}, 5},
        {"u just beyond its range",
         {"", {0, 16383.5f, 0}, {0, 0, 3}, {0, 3, 0}, {0, 0, 3}, false},
         5},
    };
    for (const bad& b : cases) {
        draw(b.c, src, dst);
        EXPECT_EQ(take_error(), b.error) << b.name;
    }
    // The 3D form between software images.
    draw({"", {0, 3, 0}, {0, 0, 3}, {0, 3, 0}, {0, 0, 3}, false}, src, dst, 4);
    EXPECT_EQ(take_error(), 5u);
    for (uint32_t p : picture_of(dst).pixels) EXPECT_EQ(p, 0u);
    // The largest coordinates still allowed.
    draw({"", {0, 16382, 0}, {0, 0, -16382}, {-16383, 16383, 0}, {0, 0, 16383}, false}, src, dst);
    EXPECT_EQ(take_error(), 0u);
}

TEST_F(TextureTriangle, HandlesAndImageKinds) {
    const triangle_case c{"", {0, 3, 0}, {0, 0, 3}, {0, 3, 0}, {0, 0, 3}, false};
    const int32_t src = numbered_source(4, 4);
    const int32_t dst = image(8, 8, 256);
    const int32_t wide = image(8, 8, 32);
    const int32_t text = image(8, 8, 0);
    const int32_t gone = image(4, 4, 256);
    free_image(gone, 1);
    struct handles {
        const char* name;
        int32_t source, destination;
        uint32_t error;
    };
    // Freed handles, never-made handles and a dead hardware handle expect 258. A text image on
    // either side, or a one-byte image paired with a 32-bit one, expects 5.
    const handles cases[] = {
        {"freed source", gone, dst, 258},
        {"freed destination", src, gone, 258},
        {"never made", -5000, dst, 258},
        {"never made destination", src, -5000, 258},
        {"dead hardware handle", hardware_handle_base + 77, dst, 258},
        {"text source", text, dst, 5},
        {"text destination", src, text, 5},
        {"one byte onto 32-bit", src, wide, 5},
        {"32-bit onto one byte", wide, dst, 5},
    };
    for (const handles& h : cases) {
        draw(c, h.source, h.destination);
        EXPECT_EQ(take_error(), h.error) << h.name;
    }
    for (uint32_t p : picture_of(dst).pixels) EXPECT_EQ(p, 0u);
    for (uint32_t p : picture_of(wide).pixels) EXPECT_EQ(p, 0u);
    // With an error pending nothing happens.
    raise_error(7);
    draw(c, src, dst);
    EXPECT_EQ(take_error(), 7u);
    for (uint32_t p : picture_of(dst).pixels) EXPECT_EQ(p, 0u);
}

}  // namespace
