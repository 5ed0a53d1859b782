// graphics_test_support.h — fixture and reference rasterisers for the
// graphics tests.
//
// The reference functions restate the drawing rules plainly (a major-axis
// walk with a single-precision accumulator; the circle trace as a list of
// traced points, a list of writes and a quadrant expansion) so that the
// runtime's drawing is checked against an independent computation.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/image/image_record.h"
#include "runtime/image/screen_state.h"
#include "runtime/runtime.h"

using namespace basic_runtime;

namespace graphics_test {

using pixel = std::pair<int32_t, int32_t>;  // (x, y)

constexpr double pi = 3.141592653589793;
constexpr double two_pi = 6.283185307179586;

// Every test starts from the start-up image state with no error pending, and
// leaves that state behind for the tests that follow.
class GraphicsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        clear_errors();
        init_images();
    }
    void TearDown() override {
        clear_errors();
        init_images();
    }

    static void clear_errors() {
        pending_error = 0;
        event_flag = 0;
        retry_flag = 0;
    }
    // SCREEN mode, as a program issues it.
    static image_record& screen(int32_t mode) {
        screen_mode(mode, 0, 0, 0, 0, 1);
        return *image_table.destination_image;
    }
    // A new off-screen image made the destination and the source.
    static image_record& off_screen(int32_t width, int32_t height, int32_t mode) {
        const int32_t slot = create_image(width, height, mode);
        EXPECT_NE(slot, 0);
        set_destination_slot(slot);
        set_source_slot(slot);
        return *image_table.destination_image;
    }
};

// A 1-byte page held as plain bytes.
struct page {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> bytes;

    page(int32_t w, int32_t h) : width(w), height(h), bytes(static_cast<size_t>(w) * h, 0) {}
    static page of(const image_record& image) {
        page p(image.width, image.height);
        p.bytes.assign(image.pixels, image.pixels + p.bytes.size());
        return p;
    }
    uint8_t at(int32_t x, int32_t y) const { return bytes[static_cast<size_t>(y) * width + x]; }
    void set(int32_t x, int32_t y, uint8_t value) {
        bytes[static_cast<size_t>(y) * width + x] = value;
    }
    void fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t value) {
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = x1; x <= x2; ++x) set(x, y, value);
    }
    // Sets only the pixels inside the inclusive rectangle.
    void set_clipped(const std::vector<pixel>& pixels, uint8_t value, int32_t left, int32_t top,
                     int32_t right, int32_t bottom) {
        for (const auto& [x, y] : pixels)
            if (x >= left && x <= right && y >= top && y <= bottom) set(x, y, value);
    }
};

inline uint8_t byte_at(int32_t x, int32_t y) {
    return image_table.destination_image
        ->pixels[static_cast<size_t>(y) * image_table.destination_image->width + x];
}

inline uint32_t& pixel32_at(int32_t x, int32_t y) {
    return reinterpret_cast<uint32_t*>(
        image_table.destination_image
            ->pixels)[static_cast<size_t>(y) * image_table.destination_image->width + x];
}

// Pixels of the destination (1-byte) that are not 0.
inline std::set<pixel> lit_pixels() {
    std::set<pixel> lit;
    for (int32_t y = 0; y < image_table.destination_image->height; ++y)
        for (int32_t x = 0; x < image_table.destination_image->width; ++x)
            if (byte_at(x, y) != 0) lit.insert({x, y});
    return lit;
}

inline std::string describe_differences(const page& actual, const page& expected) {
    std::ostringstream out;
    int32_t count = 0;
    for (int32_t y = 0; y < expected.height; ++y)
        for (int32_t x = 0; x < expected.width; ++x)
            if (actual.at(x, y) != expected.at(x, y)) {
                if (count < 12)
                    out << " (" << x << "," << y << ") is " << int{actual.at(x, y)} << " expected "
                        << int{expected.at(x, y)} << ";";
                ++count;
            }
    if (count == 0) return {};
    return std::to_string(count) + " pixels differ:" + out.str();
}

// The whole destination page compared with the expected one.
inline void expect_page(const page& expected) {
    ASSERT_EQ(image_table.destination_image->width, expected.width);
    ASSERT_EQ(image_table.destination_image->height, expected.height);
    EXPECT_EQ(describe_differences(page::of(*image_table.destination_image), expected), "");
}

// Halves away from zero: v + 0.5 truncated for v >= 0, v - 0.5 truncated below.
inline int64_t half_away(double v) {
    return static_cast<int64_t>(v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5));
}

// The positions of a line between two absolute pixels, in drawing order: one
// per step of the longer axis (x only when strictly longer), the other
// coordinate accumulated in single precision and rounded halves away from zero.
inline std::vector<pixel> reference_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    std::vector<pixel> out;
    const int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    if (dx > dy) {
        const float step = static_cast<float>(y2 - y1) / static_cast<float>(dx);
        float y = static_cast<float>(y1);
        for (int32_t k = 0; k <= dx; ++k) {
            out.push_back({x1 + (x2 > x1 ? k : -k), static_cast<int32_t>(half_away(y))});
            y += step;
        }
    } else {
        const float step = dy ? static_cast<float>(x2 - x1) / static_cast<float>(dy) : 0.0f;
        float x = static_cast<float>(x1);
        for (int32_t k = 0; k <= dy; ++k) {
            out.push_back({static_cast<int32_t>(half_away(x)), y1 + (y2 > y1 ? k : -k)});
            x += step;
        }
    }
    return out;
}

// Where a circle lies in absolute pixels before rounding, and its radii.
struct circle_shape {
    double x, y;    // exact centre
    double m;       // unadjusted radius (sets the step count)
    double rx, ry;  // radii after the aspect
};

struct arc_range {
    double start = 0, end = two_pi;
    bool wrapped = false;
};

// Every pixel the circle trace writes, in order (duplicates kept), unclipped,
// passed to visit(pixel). Points are traced one step at a time, so huge
// circles cost time but no memory.
template <typename Visit>
void trace_reference_circle(const circle_shape& shape, const arc_range& arc, Visit visit) {
    const int64_t cx = half_away(shape.x), cy = half_away(shape.y);
    const int64_t n = static_cast<int64_t>(two_pi * shape.m / 4 + 0.5);
    const double delta = (pi / 2) / static_cast<double>(n);
    const double sd = std::sin(delta), cd = std::cos(delta);
    auto passes = [&](double angle) {
        return arc.wrapped ? (angle <= arc.start || angle >= arc.end)
                           : (arc.start <= angle && angle <= arc.end);
    };
    // Writes traced point p into the quadrants that the angles a let through.
    auto write = [&](std::pair<int64_t, int64_t> p, const std::array<double, 4>& a) {
        const auto [px, py] = p;
        const std::array<std::pair<int64_t, int64_t>, 4> quadrant{
            {{cx + px, cy + py}, {cx - px, cy + py}, {cx - px, cy - py}, {cx + px, cy - py}}};
        for (size_t q = 0; q < 4; ++q)
            if (passes(a[q]))
                visit(pixel{static_cast<int32_t>(quadrant[q].first),
                            static_cast<int32_t>(quadrant[q].second)});
    };

    // Steps 0..n: the first point is written at once; then the point before
    // each one that has moved two pixels from the last written point, decided
    // by the newer step's angles; the final point at the end.
    double c = 1, s = 0;
    std::array<double, 4> a{0, pi, pi, two_pi};
    std::pair<int64_t, int64_t> previous{}, last{};
    for (int64_t i = 0; i <= n; ++i) {
        const std::pair<int64_t, int64_t> traced{
            static_cast<int64_t>(std::trunc(c * shape.rx + 0.5)),
            static_cast<int64_t>(std::trunc(s * shape.ry - 0.5))};
        if (i == 0) {
            write(traced, a);
            last = traced;
        } else if (std::llabs(traced.first - last.first) > 1 ||
                   std::llabs(traced.second - last.second) > 1) {
            write(previous, a);
            last = previous;
        }
        previous = traced;
        if (i == n) {
            write(traced, a);
            break;
        }
        const double c2 = c * cd + s * sd;
        s = s * cd - c * sd;
        c = c2;
        a[0] += delta;
        a[1] -= delta;
        a[2] += delta;
        a[3] -= delta;
    }
}

inline std::vector<pixel> reference_circle(const circle_shape& shape, const arc_range& arc = {}) {
    std::vector<pixel> out;
    trace_reference_circle(shape, arc, [&](pixel p) { out.push_back(p); });
    return out;
}

// A circle of the given radius around a view-relative centre (no window),
// shaped by the aspect rule.
inline circle_shape view_circle(double x, double y, double radius, int32_t origin_x,
                                int32_t origin_y, double aspect = 1) {
    const double ex = x + origin_x, ey = y + origin_y;
    const double m = std::fabs(((x + radius) + origin_x) - ex);
    double rx = m, ry = m;
    if (aspect >= 0) {
        if (aspect < 1) ry = aspect * ry;
        if (aspect > 1) rx = rx / aspect;
    } else if (aspect > -1) {
        ry = (aspect + 1) * ry;
    }
    return {ex, ey, m, rx, ry};
}

}  // namespace graphics_test
