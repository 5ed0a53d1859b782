// animation_draw.cpp — speed of the animation's drawing on a mode 12 page.
//
// Single thread, no window: the image state is brought up as start-up does
// and SCREEN 12 makes the 640 × 480 page. Prints one line per figure,
// "name: value unit". The positions of the swinging points are worked out
// beforehand from the program's formulas, so only drawing is timed.
//
// With Allegro 4 installed, the same pass drawn by its primitives on an 8-bit
// memory bitmap is timed in the same run, in alternating rounds of thread CPU
// time, and animation_pass_ratio is our time per pass over Allegro's (below 1:
// we are faster).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench_rate.h"
#include "drawing_pages.h"
#include "runtime/api/graphics.h"
#include "runtime/api/program.h"

using namespace basic_runtime;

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

#ifdef HAVE_ALLEGRO4
// The pass with Allegro's primitives: the view's border drawn unclipped, then
// the view cleared, the lines from the pivot and the circles, clipped to it.
// Allegro's own line and circle steps differ a little from ours; the work is
// the same.
void allegro_pass(BITMAP* page, const points& p) {
    set_clip_rect(page, 0, 0, 639, 479);
    rect(page, 99, 99, 501, 451, 1);
    set_clip_rect(page, 100, 100, 500, 450);
    putpixel(page, 300, 200, 15);
    rectfill(page, 100, 100, 500, 450, 0);
    auto at = [](float v) { return static_cast<int>(std::nearbyint(v)) + 100; };
    line(page, 300, 200, at(p.x1), at(p.y), 1);
    circle(page, at(p.x1), at(p.y), 20, 15);
    line(page, 300, 200, at(p.x2), at(p.y), 2);
    circle(page, at(p.x2), at(p.y), static_cast<int>(std::nearbyint(p.radius2)), 15);
    line(page, 300, 200, at(p.x3), at(p.y), 4);
    circle(page, at(p.x3), at(p.y), 40, 15);
}
#endif

}  // namespace

// The runtime refers to the compiled program's routine; this binary runs none.
void basic_runtime::main_routine() {}

int main() {
    if (!open_mode_12_page("animation_draw")) return 1;

    std::vector<points> path;
    for (int phase = 0; phase < 5010; ++phase)
        path.push_back(points_for(static_cast<float>(phase)));
    auto at = [&](long i) -> const points& { return path[static_cast<size_t>(i % 5010)]; };

    // The inner loop's drawing, lines 39-53.
    const std::function<void(long)> pass = [&](long i) {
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
    };
#ifdef HAVE_ALLEGRO4
    BITMAP* allegro_page = open_allegro_page("animation_draw");
    if (!allegro_page) return 1;
    const auto [ours, theirs] =
        best_alternating_rates(pass, [&](long i) { allegro_pass(allegro_page, at(i)); });
    destroy_bitmap(allegro_page);
    print_figure("animation_pass", ours, "passes/s");
    print_figure("allegro4_pass", theirs, "passes/s");
    std::printf("animation_pass_ratio: %.2f x\n", theirs / ours);
#else
    print_figure("animation_pass", rate(pass, 3.0), "passes/s");
    std::printf("animation_pass_ratio: skipped (Allegro 4 is not installed: liballegro4-dev)\n");
#endif

    // The view stays in effect for the single-statement figures, as in the program.
    print_figure("line_pivot_to_point", rate([&](long i) {
                     const points& p = at(i);
                     graphics_line(200, 100, p.x2, p.y, 2, 0, 0, 9);
                 }),
                 "lines/s");
    print_figure("line_400px_styled", rate([&](long i) {
                     const float y = static_cast<float>(i % 350);
                     graphics_line(0, y, 400, 350 - y, 3, 0, 0xF0F0, 1 | 8 | 16);
                 }),
                 "lines/s");
    print_figure("circle_r20", rate([&](long i) {
                     const points& p = at(i);
                     graphics_circle(p.x1, p.y, 20, 0, 0, 0, 0, 0);
                 }),
                 "circles/s");
    print_figure("circle_r100", rate([&](long i) {
                     const points& p = at(i);
                     graphics_circle(p.x2, p.y - 100, 100, 0, 0, 0, 0, 0);
                 }),
                 "circles/s");
    print_figure("cls_view", rate([](long) { clear_screen(0, 0, 0); }), "clears/s");
    print_figure("pset", rate([](long i) {
                     graphics_pset(static_cast<float>(i % 401), static_cast<float>((i / 401) % 351),
                                   5, 2);
                 }),
                 "points/s");

    graphics_view(0, 0, 0, 0, 0, 0, 0);  // no view: CLS clears the whole page
    print_figure("cls_page", rate([](long) { clear_screen(0, 0, 0); }), "clears/s");
    return pending_error.load() == 0 ? 0 : 1;
}
