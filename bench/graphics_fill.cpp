// graphics_fill.cpp — speed of PAINT, DRAW and block GET/PUT on a mode 12 page.
//
// Single thread, no window. Prints one line per figure, "name: value unit".
//
// PAINT fills the inside of a circle of radius 150 (about 70,000 pixels of a
// 300 × 300 square) on the 640 × 480 one-byte page, alternately in colours 1
// and 2 so that every fill repaints the whole region. With Allegro 4
// installed, its floodfill repaints the same region of an 8-bit memory bitmap
// holding a copy of our page, in alternating rounds of thread CPU time;
// paint_ratio is our fills per second over Allegro's (above 1: we are faster).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_rate.h"
#include "drawing_pages.h"
#include "runtime/api/graphics.h"
#include "runtime/api/program.h"
#include "runtime/api/strings.h"

using namespace basic_runtime;

namespace {

constexpr float centre_x = 320, centre_y = 240, radius = 150;

// Pixels of the page that have the colour.
long count_of(uint8_t colour) {
    const uint8_t* p = image_table.destination_image->pixels;
    return std::count(p, p + 640 * 480, colour);
}

}  // namespace

// The runtime refers to the compiled program's routine; this binary runs none.
void basic_runtime::main_routine() {}

int main() {
    if (!open_mode_12_page("graphics_fill")) return 1;
    graphics_circle(centre_x, centre_y, radius, 4, 0, 0, 0, circle_colour_given);
    graphics_paint(centre_x, centre_y, 2, 4, 0, paint_colour_given | paint_border_given);
    std::printf("paint_region: %ld pixels\n", count_of(2));

    const auto paint = [](long i) {
        graphics_paint(centre_x, centre_y, i % 2 ? 2 : 1, 4, 0,
                       paint_colour_given | paint_border_given);
    };
#ifdef HAVE_ALLEGRO4
    BITMAP* allegro_page = open_allegro_page("graphics_fill");
    if (!allegro_page) return 1;
    for (int y = 0; y < 480; ++y)
        std::memcpy(allegro_page->line[y], image_table.destination_image->pixels + y * 640, 640);
    const auto allegro_paint = [&](long i) {
        floodfill(allegro_page, static_cast<int>(centre_x), static_cast<int>(centre_y),
                  i % 2 ? 2 : 1);
    };
    allegro_paint(1);
    long same = 0;
    for (int y = 0; y < 480; ++y)
        same += std::memcmp(allegro_page->line[y], image_table.destination_image->pixels + y * 640,
                            640) == 0;
    std::printf("paint_rows_identical_to_allegro: %ld of 480\n", same);
    const auto [ours, theirs] = best_alternating_rates(paint, allegro_paint);
    destroy_bitmap(allegro_page);
    print_figure("paint_circle_r150", ours, "fills/s");
    print_figure("allegro4_floodfill", theirs, "fills/s");
    std::printf("paint_ratio: %.2f x\n", ours / theirs);
#else
    print_figure("paint_circle_r150", cpu_rate(paint, 3.0), "fills/s");
    std::printf("paint_ratio: skipped (Allegro 4 is not installed: liballegro4-dev)\n");
#endif

    // DRAW of a string of 1,000 commands: 125 rounds of the eight directions,
    // 10 or 5 pixels each, a closed path from the page's centre.
    std::string commands = "BM320,240";
    for (int round = 0; round < 125; ++round) commands += "U10R10D10L10E5F5G5H5";
    print_figure("draw_1000_commands", cpu_rate([&](long) {
                     graphics_draw(
                         string_from_bytes(commands.data(), static_cast<int32_t>(commands.size())));
                 }),
                 "strings/s");

    // GET and PUT of a 100 × 100 block (4 bits per pixel, bit-planar).
    std::vector<uint8_t> block(4 + 4 * ((100 + 7) / 8) * 100);
    const auto bytes = static_cast<int64_t>(block.size());
    print_figure("get_100x100", cpu_rate([&](long i) {
                     const auto x = static_cast<float>(200 + i % 64);
                     graphics_get(x, 190, x + 99, 289, block.data(), bytes, 0, 0);
                 }),
                 "blocks/s");
    print_figure("put_100x100_pset", cpu_rate([&](long i) {
                     graphics_put(static_cast<float>(i % 500), 20, block.data(), bytes, put_pset, 0,
                                  0);
                 }),
                 "blocks/s");
    print_figure("put_100x100_xor", cpu_rate([&](long i) {
                     graphics_put(static_cast<float>(i % 500), 20, block.data(), bytes, put_xor, 0,
                                  0);
                 }),
                 "blocks/s");
    return pending_error.load() == 0 ? 0 : 1;
}
