// animation_draw.cpp — speed of the animation's drawing on a mode 12 page.
//
// Single thread, no window: the image state is brought up as start-up does
// and SCREEN 12 makes the 640 × 480 page. Prints one line per figure,
// "name: value unit". The positions of the swinging points are worked out
// beforehand from the program's formulas, so only drawing is timed.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench_rate.h"

#include "runtime/image/image_record.h"
#include "runtime/image/screen_state.h"
#include "runtime/runtime.h"

namespace {

struct points {
    float x1, x2, x3, y, radius2;
};

// Lines 55-59 of the program for one phase (angle_offset is 0).
points points_for(float phase) {
    using ext = long double;
    const ext p = phase;
    auto sine = [](ext angle) { return ext{std::sin(static_cast<float>(angle))}; };
    auto factor = [&](ext k) { return ext{static_cast<float>(k - p / 100)}; };
    return {static_cast<float>(sine(p / 50) * factor(50) + 200),
            static_cast<float>(sine(p / 60) * factor(100) + 200),
            static_cast<float>(sine(p / 70) * factor(50) + 200),
            static_cast<float>(sine(p / 100) * 10 + 300),
            static_cast<float>(sine(p / 100) * 10 + 10)};
}

void report(const char* name, double value, const char* unit) {
    std::printf("%s: %.0f %s\n", name, value, unit);
    std::fflush(stdout);
}

}  // namespace

// The runtime refers to the compiled program's routine; this binary runs none.
void main_routine() {}

int main() {
    init_images();
    screen_mode(12, 0, 0, 0, 0, 1);
    if (pending_error.load() != 0 || destination_image == nullptr || destination_image->mode != 12) {
        std::fprintf(stderr, "animation_draw: no mode 12 page (error %u)\n", pending_error.load());
        return 1;
    }

    std::vector<points> path;
    for (int phase = 0; phase < 5010; ++phase) path.push_back(points_for(static_cast<float>(phase)));
    auto at = [&](long i) -> const points& { return path[static_cast<size_t>(i % 5010)]; };

    // The inner loop's drawing, lines 39-53.
    report("animation_pass", rate([&](long i) {
               const points& p = at(i);
               graphics_view(100, 100, 500, 450, 0, 1, 9);
               graphics_line(200, 100, 200, 100, 0, 0, 0, 1);
               clear_screen(0, 0, 0);
               graphics_line(200, 100, p.x1, p.y, 1, 0, 0, 9);
               graphics_circle(p.x1, p.y, 20, 0, 0, 0, 0, 0);
               graphics_line(200, 100, p.x2, p.y, 2, 0, 0, 9);
               graphics_circle(p.x2, p.y, p.radius2, 0, 0, 0, 0, 0);
               graphics_line(200, 100, p.x3, p.y, 4, 0, 0, 9);
               graphics_circle(p.x3, p.y, 40, 0, 0, 0, 0, 0);
           }, 3.0),
           "passes/s");

    // The view stays in effect for the single-statement figures, as in the program.
    report("line_pivot_to_point", rate([&](long i) {
               const points& p = at(i);
               graphics_line(200, 100, p.x2, p.y, 2, 0, 0, 9);
           }),
           "lines/s");
    report("line_400px_styled", rate([&](long i) {
               const float y = static_cast<float>(i % 350);
               graphics_line(0, y, 400, 350 - y, 3, 0, 0xF0F0, 1 | 8 | 16);
           }),
           "lines/s");
    report("circle_r20", rate([&](long i) {
               const points& p = at(i);
               graphics_circle(p.x1, p.y, 20, 0, 0, 0, 0, 0);
           }),
           "circles/s");
    report("circle_r100", rate([&](long i) {
               const points& p = at(i);
               graphics_circle(p.x2, p.y - 100, 100, 0, 0, 0, 0, 0);
           }),
           "circles/s");
    report("cls_view", rate([](long) { clear_screen(0, 0, 0); }), "clears/s");
    report("pset", rate([](long i) {
               graphics_pset(static_cast<float>(i % 401), static_cast<float>((i / 401) % 351), 5, 2);
           }),
           "points/s");

    graphics_view(0, 0, 0, 0, 0, 0, 0);  // no view: CLS clears the whole page
    report("cls_page", rate([](long) { clear_screen(0, 0, 0); }), "clears/s");
    return pending_error.load() == 0 ? 0 : 1;
}
