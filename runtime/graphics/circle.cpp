// circle.cpp — the CIRCLE statement: circles, ellipses, arcs and radius lines.
//
// The outline is traced by rotating a unit vector in n equal steps through a
// quarter turn and mirroring each point into the four quadrants. A traced
// point is written only once the trace has moved two pixels away from the
// last written one, which keeps the outline connected without doubled
// corners. Everything is in double precision.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "runtime/api/errors.h"
#include "runtime/api/graphics.h"
#include "runtime/frame/error_codes.h"
#include "runtime/graphics/graphics.h"
#include "runtime/image/image_record.h"

namespace basic_runtime {

namespace {

constexpr double two_pi = 6.283185307179586;
constexpr double pi = 3.141592653589793;

// Truncation toward zero, held within ±2^52 so that sums of a centre and an
// offset cannot overflow; such positions lie far outside any image anyway.
constexpr double position_limit = 4503599627370496.0;
int64_t truncate_position(double v) {
    const double t = std::trunc(v);
    if (!(t >= -position_limit)) return t > 0 ? int64_t{1} << 52 : -(int64_t{1} << 52);
    if (t > position_limit) return int64_t{1} << 52;
    return static_cast<int64_t>(t);
}

// Up to this many steps per quadrant the outline is traced step by step with
// the rotating vector, as the statement defines it. Beyond (radii above about
// 670,000 pixels) the steps that can reach the view are found by bisection
// and their points computed directly, so the time follows the pixels that can
// be drawn, not the size of the circle.
constexpr int64_t stepwise_trace_limit = int64_t{1} << 20;
// Points this far outside the view (in pixels) cannot be drawn, and the write
// rule has settled again before a trace resumed there reaches the view.
constexpr double near_view_margin = 8;
// Steps traced one by one at the end of the bisection.
constexpr int64_t bisection_leaf = 16;

// Test angles of the four quadrants at one step.
struct test_angles {
    double a0, a1, a2, a3;
};

// A traced point before mirroring: x >= 0, y <= 0 (whole numbers).
struct trace_point {
    double x, y;
    bool operator==(const trace_point&) const = default;
};

// Writes a traced point into the quadrants whose test angle lies in the arc,
// keeping to the view. Positions stay in double precision until they are
// known to lie in the view.
class clipped_quadrants {
  public:
    clipped_quadrants(image_record* image, uint32_t colour, double cx, double cy, double start,
                      double end, bool wrapped)
        : out_(image, colour),
          left_(image->gfx.view_x1),
          top_(image->gfx.view_y1),
          right_(image->gfx.view_x2),
          bottom_(image->gfx.view_y2),
          cx_(cx),
          cy_(cy),
          start_(start),
          end_(end),
          wrapped_(wrapped) {}

    void write(trace_point p, const test_angles& a) const {
        if (passes(a.a0)) put(cx_ + p.x, cy_ + p.y);
        if (passes(a.a1)) put(cx_ - p.x, cy_ + p.y);
        if (passes(a.a2)) put(cx_ - p.x, cy_ - p.y);
        if (passes(a.a3)) put(cx_ + p.x, cy_ - p.y);
    }

  private:
    bool passes(double angle) const {
        return wrapped_ ? (angle <= start_ || angle >= end_) : (start_ <= angle && angle <= end_);
    }
    void put(double x, double y) const {
        if (x >= left_ && x <= right_ && y >= top_ && y <= bottom_)
            out_.put(static_cast<int32_t>(x), static_cast<int32_t>(y));
    }

    pixel_writer out_;
    double left_, top_, right_, bottom_;
    double cx_, cy_, start_, end_;
    bool wrapped_;
};

// A whole circle that lies inside the view on a 1-byte image: every test
// angle passes and every point is in the view, so the four points are stored
// without a test.
class whole_circle_bytes {
  public:
    whole_circle_bytes(image_record* image, uint32_t colour, int32_t cx, int32_t cy)
        : centre_(image->pixels + static_cast<ptrdiff_t>(cy) * image->width + cx),
          width_(image->width),
          value_(static_cast<uint8_t>(colour & image->colour_mask)) {}

    void write(trace_point p, const test_angles&) const {
        const auto x = static_cast<ptrdiff_t>(p.x);
        const ptrdiff_t row = static_cast<ptrdiff_t>(p.y) * width_;
        centre_[row + x] = value_;
        centre_[row - x] = value_;
        centre_[-row - x] = value_;
        centre_[-row + x] = value_;
    }

  private:
    uint8_t* centre_;
    ptrdiff_t width_;
    uint8_t value_;
};

// The write rule of the outline: a traced point is written only once the
// trace has moved two pixels away from the last written point; the
// quadrants decide where it goes.
template <class Quadrants>
class outline_tracer {
  public:
    explicit outline_tracer(const Quadrants& quadrants) : quadrants_(quadrants) {}

    // The newest traced point, with the test angles of its step.
    void next(trace_point p, const test_angles& a) {
        if (first_) {
            first_ = false;
            pending_ = p;
        } else if (std::fabs(p.x - last_.x) <= 1 && std::fabs(p.y - last_.y) <= 1) {
            pending_ = p;
            return;
        }
        quadrants_.write(pending_, a);
        last_ = pending_;
        pending_ = p;
    }
    // The final pending point, after the last step.
    void finish(const test_angles& a) const { quadrants_.write(pending_, a); }
    // The trace resumes at a step far from the view: its first point counts
    // as the first of the outline.
    void restart() { first_ = true; }

  private:
    Quadrants quadrants_;
    bool first_ = true;
    trace_point pending_{}, last_{};
};

// The outline step by step: the unit vector turns by delta n times.
template <class Tracer>
void trace_stepwise(Tracer& tracer, int64_t n, double delta, double rx, double ry) {
    const double sin_delta = std::sin(delta), cos_delta = std::cos(delta);
    double c = 1, s = 0;
    test_angles a{0, pi, pi, two_pi};
    for (int64_t i = 0;; ++i) {
        tracer.next({std::trunc(c * rx + 0.5), std::trunc(s * ry - 0.5)}, a);  // y <= 0
        if (i == n) break;
        const double rotated_c = c * cos_delta + s * sin_delta;
        s = s * cos_delta - c * sin_delta;
        c = rotated_c;
        a.a0 += delta;
        a.a1 -= delta;
        a.a2 += delta;
        a.a3 -= delta;
    }
    tracer.finish(a);
}

// The outline of a huge circle: only the runs of steps whose points can reach
// the view are traced. The points of one quadrant move monotonically in x and
// y, so the two ends of a run of steps bound all of its points.
class sparse_trace {
  public:
    sparse_trace(const graphics_state& g, int64_t n, double delta, double cx, double cy, double rx,
                 double ry)
        : n_(n), delta_(delta), cx_(cx), cy_(cy), rx_(rx), ry_(ry) {
        // The step-by-step rotation uses the rounded sine and cosine of delta:
        // each step turns the vector by their angle and scales it by their
        // norm. Following both keeps the points where the rotation puts them
        // to within its own rounding noise.
        const long double sin_delta = std::sin(delta), cos_delta = std::cos(delta);
        step_angle_ = std::atan2(sin_delta, cos_delta);
        log_gain_ =
            0.5L * std::log1p(std::fma(cos_delta, cos_delta, -1.0L) + sin_delta * sin_delta);
        // Double arithmetic on positions far from the origin loses whole pixels.
        const double slack = near_view_margin + 1e-12 * (std::fabs(cx) + std::fabs(cy) + rx + ry);
        left_ = g.view_x1 - slack;
        top_ = g.view_y1 - slack;
        right_ = g.view_x2 + slack;
        bottom_ = g.view_y2 + slack;
    }

    template <class Tracer>
    void run(Tracer& tracer) {
        collect(0, point_at(0), n_, point_at(n_));
        int64_t done = -1;  // the last step fed to the tracer
        for (const piece& p : pieces_) {
            int64_t from = p.first;
            if (p.first > done)
                tracer.restart();
            else
                from = done + 1;  // the step the pieces share was fed already
            // A run of equal points changes the write rule's state only in its
            // first steps.
            const int64_t to = p.equal_points ? std::min(p.last, from + 2) : p.last;
            for (int64_t i = from; i <= to; ++i) tracer.next(point_at(i), angles_at(i));
            done = p.last;
        }
        if (done == n_) tracer.finish(angles_at(n_));
    }

  private:
    struct piece {
        int64_t first, last;
        bool equal_points;
    };

    trace_point point_at(int64_t i) const {
        const long double k = static_cast<long double>(i);
        const long double t = k * step_angle_, length = std::exp(k * log_gain_);
        const auto c = static_cast<double>(length * std::cos(t));
        const auto s = static_cast<double>(-length * std::sin(t));
        return {std::trunc(c * rx_ + 0.5), std::trunc(s * ry_ - 0.5)};
    }
    test_angles angles_at(int64_t i) const {
        const double t = static_cast<double>(i) * delta_;
        return {t, pi - t, pi + t, two_pi - t};
    }
    // Whether a point between p and q, mirrored into any quadrant, can come
    // near the view.
    bool near_view(trace_point p, trace_point q) const {
        const double x_low = std::min(p.x, q.x), x_high = std::max(p.x, q.x);
        const double y_low = std::min(p.y, q.y), y_high = std::max(p.y, q.y);
        auto meets = [&](double x1, double x2, double y1, double y2) {
            return x2 >= left_ && x1 <= right_ && y2 >= top_ && y1 <= bottom_;
        };
        const double right_x1 = cx_ + x_low, right_x2 = cx_ + x_high;
        const double left_x1 = cx_ - x_high, left_x2 = cx_ - x_low;
        const double upper_y1 = cy_ + y_low, upper_y2 = cy_ + y_high;
        const double lower_y1 = cy_ - y_high, lower_y2 = cy_ - y_low;
        return meets(right_x1, right_x2, upper_y1, upper_y2) ||
               meets(left_x1, left_x2, upper_y1, upper_y2) ||
               meets(left_x1, left_x2, lower_y1, lower_y2) ||
               meets(right_x1, right_x2, lower_y1, lower_y2);
    }
    // Bisects steps i..j (points p and q) into the pieces to trace, in order.
    void collect(int64_t i, trace_point p, int64_t j, trace_point q) {
        if (!near_view(p, q)) return;
        if (p == q) return pieces_.push_back({i, j, true});
        if (j - i <= bisection_leaf) return pieces_.push_back({i, j, false});
        const int64_t middle = i + (j - i) / 2;
        const trace_point m = point_at(middle);
        collect(i, p, middle, m);
        collect(middle, m, j, q);
    }

    int64_t n_;
    double delta_, cx_, cy_, rx_, ry_;
    long double step_angle_, log_gain_;
    double left_, top_, right_, bottom_;
    std::vector<piece> pieces_;
};

// Whether the whole view lies so far inside the ellipse that no point of its
// outline can fall into it. Every point of the view is tested with a box of
// the margin around it; the box of a corner is the farthest.
bool view_inside_outline(const graphics_state& g, double cx, double cy, double rx, double ry,
                         double m) {
    // Rounding of the centre and of each point, and the slow drift of the
    // rotating vector over millions of steps.
    const long double margin = 3 + 1e-8L * m;
    if (!(rx > margin && ry > margin)) return false;
    for (const double vx : {static_cast<double>(g.view_x1), static_cast<double>(g.view_x2)})
        for (const double vy : {static_cast<double>(g.view_y1), static_cast<double>(g.view_y2)}) {
            const long double dx = (std::fabs(vx - static_cast<long double>(cx)) + margin) / rx;
            const long double dy = (std::fabs(vy - static_cast<long double>(cy)) + margin) / ry;
            if (!(dx * dx + dy * dy < 1)) return false;
        }
    return true;
}

// Whether the outline is a whole circle on a 1-byte image whose every point
// lies inside the view: no traced point reaches beyond the rounded radii by
// more than the rotation's rounding, one pixel being far more than that.
bool whole_circle_inside_view(const image_record& image, double start, double end, bool wrapped,
                              double cx, double cy, double rx, double ry) {
    if (image.bytes_per_pixel != 1 || wrapped || start != 0 || end != two_pi) return false;
    const graphics_state& g = image.gfx;
    const double reach_x = std::trunc(rx + 0.5) + 1, reach_y = std::trunc(ry + 0.5) + 1;
    return cx - reach_x >= g.view_x1 && cx + reach_x <= g.view_x2 && cy - reach_y >= g.view_y1 &&
           cy + reach_y <= g.view_y2;
}

void radius_line(int64_t cx, int64_t cy, double angle, double rx, double ry, uint32_t colour) {
    const int64_t dx = truncate_position(std::cos(angle) * rx + 0.5);
    const int64_t dy = truncate_position(std::sin(angle) * ry - 0.5);
    draw_pixel_line(saturate_int32(cx), saturate_int32(cy), saturate_int32(cx + dx),
                    saturate_int32(cy - dy), colour);
}

}  // namespace

void graphics_circle(double x, double y, double radius, uint32_t colour, double start, double end,
                     double aspect, int32_t passed) {
    if (error_pending()) return;
    image_record* image = image_table.destination_image;
    if (image->is_text) return raise_error(error_code::illegal_function_call);

    if (!(passed & circle_start_given)) start = 0;
    if (!(passed & circle_end_given)) end = two_pi;
    // A negative angle (not −0) asks for a radius line at that angle.
    bool start_line = start < 0, end_line = end < 0;
    start = std::fabs(start);
    end = std::fabs(end);
    if (start > two_pi || end > two_pi) return raise_error(error_code::illegal_function_call);
    bool wrapped = false;
    if (start > end) {
        std::swap(start, end);
        std::swap(start_line, end_line);
        wrapped = true;
    }

    graphics_state& g = image->gfx;
    if (passed & circle_step) {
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
    // The rounded centre again, unbounded, for the outline's own arithmetic.
    const double cx_pixel = std::trunc(cx_exact >= 0 ? cx_exact + 0.5 : cx_exact - 0.5);
    const double cy_pixel = std::trunc(cy_exact >= 0 ? cy_exact + 0.5 : cy_exact - 0.5);
    const double m = std::fabs(rx_point - cx_exact);
    double rx = m, ry = m;

    const double a = (passed & circle_aspect_given) ? aspect : mode_aspect(image->mode);
    if (a >= 0) {
        if (a < 1)
            ry = a * ry;
        else if (a > 1)
            rx = rx / a;
    } else if (a > -1) {
        ry = (a + 1) * ry;
    }

    if (cx_exact + rx + 0.5 < g.view_x1 || cy_exact + ry + 0.5 < g.view_y1 ||
        cx_exact - rx - 0.5 > g.view_x2 || cy_exact - ry - 0.5 > g.view_y2)
        return;

    if (!(passed & circle_colour_given)) colour = static_cast<uint32_t>(image->foreground);
    image->draw_colour = static_cast<int32_t>(colour);

    if (start_line) radius_line(cx, cy, start, rx, ry, colour);
    if (std::isfinite(m) && std::isfinite(cx_exact) && std::isfinite(cy_exact) &&
        !view_inside_outline(g, cx_exact, cy_exact, rx, ry, m)) {
        outline_tracer tracer(
            clipped_quadrants(image, colour, cx_pixel, cy_pixel, start, end, wrapped));
        // A quarter of the circumference of the unadjusted radius, rounded half up.
        const double steps = std::trunc(two_pi * m / 4 + 0.5);
        if (steps <= static_cast<double>(stepwise_trace_limit)) {
            const auto n = static_cast<int64_t>(steps);
            const double delta = (pi / 2) / static_cast<double>(n);
            if (whole_circle_inside_view(*image, start, end, wrapped, cx_pixel, cy_pixel, rx, ry)) {
                outline_tracer fast(whole_circle_bytes(
                    image, colour, static_cast<int32_t>(cx_pixel), static_cast<int32_t>(cy_pixel)));
                trace_stepwise(fast, n, delta, rx, ry);
            } else {
                trace_stepwise(tracer, n, delta, rx, ry);
            }
        } else {
            // Step counts beyond 2^62 are held there; the points are then
            // further apart than double precision can place them anyway.
            const int64_t n = steps < 0x1p62 ? static_cast<int64_t>(steps) : int64_t{1} << 62;
            sparse_trace(g, n, (pi / 2) / static_cast<double>(n), cx_pixel, cy_pixel, rx, ry)
                .run(tracer);
        }
    }
    if (end_line) radius_line(cx, cy, end, rx, ry, colour);
}

}  // namespace basic_runtime
