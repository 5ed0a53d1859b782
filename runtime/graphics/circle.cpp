// circle.cpp — the CIRCLE statement: circles, ellipses, arcs and radius lines.
//
// The outline is traced by rotating a unit vector in n equal steps through a
// quarter turn and mirroring each point into the four quadrants. A traced
// point is written only once the trace has moved two pixels away from the
// last written one, which keeps the outline connected without doubled
// corners. Everything is in double precision.
#include <cmath>
#include <cstdlib>

#include "runtime/graphics/graphics.h"
#include "runtime/image/image_record.h"
#include "runtime/runtime.h"

namespace {

constexpr double two_pi = 6.283185307179586;
constexpr double pi = 3.141592653589793;

double default_aspect(int mode) {
    switch (mode) {
        case 1: case 7: case 13: return 5.0 / 6.0;
        case 2: case 8: return 5.0 / 12.0;
        case 9: case 10: return 35.0 / 48.0;
        default: return 1.0;
    }
}

// Truncation toward zero, held within ±2^52 so that sums of a centre and an
// offset cannot overflow; such positions lie far outside any image anyway.
constexpr double position_limit = 4503599627370496.0;
int64_t truncate_position(double v) {
    const double t = std::trunc(v);
    if (!(t >= -position_limit)) return t > 0 ? int64_t{1} << 52 : -(int64_t{1} << 52);
    if (t > position_limit) return int64_t{1} << 52;
    return static_cast<int64_t>(t);
}

// Writes into the view only; positions far outside any image are dropped
// before they can reach 32-bit pixel coordinates.
class clipped_plotter {
  public:
    clipped_plotter(image_record* image, uint32_t colour)
        : out_(image, colour),
          left_(image->gfx.view_x1),
          top_(image->gfx.view_y1),
          right_(image->gfx.view_x2),
          bottom_(image->gfx.view_y2) {}
    void put(int64_t x, int64_t y) const {
        if (x >= left_ && x <= right_ && y >= top_ && y <= bottom_)
            out_.put(static_cast<int32_t>(x), static_cast<int32_t>(y));
    }

  private:
    pixel_writer out_;
    int64_t left_, top_, right_, bottom_;
};

void radius_line(int64_t cx, int64_t cy, double angle, double rx, double ry, uint32_t colour) {
    const int64_t dx = truncate_position(std::cos(angle) * rx + 0.5);
    const int64_t dy = truncate_position(std::sin(angle) * ry - 0.5);
    draw_pixel_line(saturate_int32(cx), saturate_int32(cy), saturate_int32(cx + dx),
                    saturate_int32(cy - dy), colour);
}

}  // namespace

void graphics_circle(double x, double y, double radius, uint32_t colour, double start, double end,
                     double aspect, int32_t passed) {
    if (pending_error.load(std::memory_order_relaxed) != 0) return;
    image_record* image = destination_image;
    if (image->is_text) return raise_error(5);

    if (!(passed & 4)) start = 0;
    if (!(passed & 8)) end = two_pi;
    // A negative angle (not −0) asks for a radius line at that angle.
    bool start_line = start < 0, end_line = end < 0;
    start = std::fabs(start);
    end = std::fabs(end);
    if (start > two_pi || end > two_pi) return raise_error(5);
    bool wrapped = false;
    if (start > end) {
        std::swap(start, end);
        std::swap(start_line, end_line);
        wrapped = true;
    }

    graphics_state& g = image->gfx;
    if (passed & 1) {
        x += g.gfx_x;
        y += g.gfx_y;
    }
    g.gfx_x = static_cast<float>(x);
    g.gfx_y = static_cast<float>(y);

    // Centre and radius in absolute pixels, unrounded.
    double cx_exact = x, cy_exact = y, rx_point = x + radius;
    if (g.coord_mode == 2) {
        cx_exact = x * g.scale_x + g.offset_x + g.view_origin_x;
        cy_exact = y * g.scale_y + g.offset_y + g.view_origin_y;
        rx_point = (x + radius) * g.scale_x + g.offset_x + g.view_origin_x;
    } else if (g.coord_mode == 1) {
        cx_exact = x + g.view_origin_x;
        cy_exact = y + g.view_origin_y;
        rx_point = (x + radius) + g.view_origin_x;
    }
    const int64_t cx = truncate_position(cx_exact >= 0 ? cx_exact + 0.5 : cx_exact - 0.5);
    const int64_t cy = truncate_position(cy_exact >= 0 ? cy_exact + 0.5 : cy_exact - 0.5);
    const double m = std::fabs(rx_point - cx_exact);
    double rx = m, ry = m;

    const double a = (passed & 16) ? aspect : default_aspect(image->mode);
    if (a >= 0) {
        if (a < 1) ry = a * ry;
        else if (a > 1) rx = rx / a;
    } else if (a > -1) {
        ry = (a + 1) * ry;
    }

    if (cx_exact + rx + 0.5 < g.view_x1 || cy_exact + ry + 0.5 < g.view_y1 ||
        cx_exact - rx - 0.5 > g.view_x2 || cy_exact - ry - 0.5 > g.view_y2)
        return;

    if (!(passed & 2)) colour = static_cast<uint32_t>(image->foreground);
    image->draw_colour = static_cast<int32_t>(colour);

    // A quarter of the circumference of the unadjusted radius, rounded half up.
    const int64_t n = truncate_position(two_pi * m / 4 + 0.5);
    const double delta = (pi / 2) / static_cast<double>(n);
    const double sin_delta = std::sin(delta), cos_delta = std::cos(delta);
    double a0 = 0, a1 = pi, a2 = pi, a3 = two_pi;

    if (start_line) radius_line(cx, cy, start, rx, ry, colour);

    const clipped_plotter out(image, colour);
    auto passes = [&](double angle) {
        return wrapped ? (angle <= start || angle >= end) : (start <= angle && angle <= end);
    };
    // The pending point goes into each quadrant whose test angle passes; the
    // angles are those of the newest traced point.
    auto write = [&](int64_t px, int64_t py) {
        if (passes(a0)) out.put(cx + px, cy + py);
        if (passes(a1)) out.put(cx - px, cy + py);
        if (passes(a2)) out.put(cx - px, cy - py);
        if (passes(a3)) out.put(cx + px, cy - py);
    };

    double c = 1, s = 0;
    int64_t px = -1, py = 0, lx = -1, ly = 0;
    for (int64_t i = 0;;) {
        const int64_t nx = truncate_position(c * rx + 0.5);
        const int64_t ny = truncate_position(s * ry - 0.5);  // zero or negative
        bool write_pending = true;
        if (i == 0) {
            px = nx;
            py = ny;
        } else if (std::llabs(nx - lx) <= 1 && std::llabs(ny - ly) <= 1) {
            write_pending = false;
        }
        if (write_pending) {
            write(px, py);
            lx = px;
            ly = py;
        }
        px = nx;
        py = ny;
        ++i;
        if (i > n) {  // the final pending point
            write(px, py);
            break;
        }
        const double rotated_c = c * cos_delta + s * sin_delta;
        s = s * cos_delta - c * sin_delta;
        c = rotated_c;
        a0 += delta;
        a1 -= delta;
        a2 += delta;
        a3 -= delta;
    }

    if (end_line) radius_line(cx, cy, end, rx, ry, colour);
}
