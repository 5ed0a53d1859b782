// image_transfer_triangles.cpp — speed of texture-mapped triangles between
// software images.
//
// Single thread, no window. Each case draws 10,000 triangles with 32-pixel
// legs, (x, y), (x + 31, y), (x, y + 31), at positions spread over a
// 640 × 480 destination, each showing the matching half of a 32 × 32
// texture, once with one-byte images and once with 32-bit ones (opaque
// texture, blending on as images start). With Allegro 4 installed its
// triangle3d in the affine textured mode (POLYTYPE_ATEX) draws the same
// triangles on memory bitmaps of the same depths, in alternating rounds of
// thread CPU time; <name>_ratio is our triangles per second over Allegro's
// (above 1: we are faster).
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "bench_rate.h"
#include "image_transfer.h"
#include "runtime/api/errors.h"
#include "runtime/api/images.h"
#include "runtime/api/program.h"
#include "runtime/api/triangles.h"
#include "runtime/image/image_record.h"
#include "runtime/image/screen_state.h"

#ifdef HAVE_ALLEGRO4
#include <allegro.h>

#include <cerrno>
#include <cstdlib>
#endif

using namespace basic_runtime;

namespace {

constexpr int32_t page_width = 640, page_height = 480, texture_size = 32;
constexpr long triangle_count = 10000;

// Top-left corner of triangle i: a walk over the page that keeps every
// triangle inside it.
int32_t corner_x(long i) { return static_cast<int32_t>((i * 37) % (page_width - texture_size)); }
int32_t corner_y(long i) { return static_cast<int32_t>((i * 53) % (page_height - texture_size)); }

uint32_t texel(int32_t x, int32_t y, bool wide) {
    const uint32_t index = static_cast<uint32_t>((x * 7 + y * 3) & 0xFF);
    return wide ? 0xFF000000u | index << 16 | (255 - index) << 8 | (index ^ 0x5A) : index;
}

void fill_texture(int32_t handle, bool wide) {
    image_record& r = *image_at(-handle);
    for (int32_t y = 0; y < texture_size; ++y)
        for (int32_t x = 0; x < texture_size; ++x) {
            const size_t i = static_cast<size_t>(y) * texture_size + static_cast<size_t>(x);
            if (wide)
                reinterpret_cast<uint32_t*>(r.pixels)[i] = texel(x, y, true);
            else
                r.pixels[i] = static_cast<uint8_t>(texel(x, y, false));
        }
}

void draw_ours(int32_t texture, int32_t page, long i) {
    const auto x = static_cast<float>(corner_x(i)), y = static_cast<float>(corner_y(i));
    map_triangle(0, 0, 0, 31, 0, 0, 31, texture, x, y, x + 31, y, x, y + 31, 0, 0, 0, page, 0,
                 triangle_source_given | triangle_destination_given);
}

#ifdef HAVE_ALLEGRO4
void draw_allegro(BITMAP* texture, BITMAP* page, long i) {
    const int x = corner_x(i), y = corner_y(i);
    V3D a{itofix(x), itofix(y), 0, 0, 0, 0};
    V3D b{itofix(x + 31), itofix(y), 0, itofix(31), 0, 0};
    V3D c{itofix(x), itofix(y + 31), 0, 0, itofix(31), 0};
    triangle3d(page, POLYTYPE_ATEX, texture, &a, &b, &c);
}
#endif

void run_case(const char* name, int32_t mode) {
    const bool wide = mode == 32;
    const int32_t texture = new_image(texture_size, texture_size, mode, 1);
    const int32_t page = new_image(page_width, page_height, mode, 1);
    fill_texture(texture, wide);
    const auto ours = [&](long) {
        for (long i = 0; i < triangle_count; ++i) draw_ours(texture, page, i);
    };
    if (pending_error.load() != 0) {
        std::printf("%s: error %u\n", name, pending_error.load());
        return;
    }
    char figure[96];
#ifdef HAVE_ALLEGRO4
    set_color_depth(wide ? 32 : 8);
    BITMAP* allegro_texture = create_bitmap(texture_size, texture_size);
    BITMAP* allegro_page = create_bitmap(page_width, page_height);
    for (int y = 0; y < texture_size; ++y)
        for (int x = 0; x < texture_size; ++x) {
            const uint32_t t = texel(x, y, wide);
            if (wide)
                reinterpret_cast<uint32_t*>(allegro_texture->line[y])[x] = t;
            else
                allegro_texture->line[y][x] = static_cast<uint8_t>(t);
        }
    clear_bitmap(allegro_page);
    if (wide) {
        // The pixels one triangle covers, ours and Allegro's (the page is
        // empty, every texel opaque).
        draw_ours(texture, page, 0);
        draw_allegro(allegro_texture, allegro_page, 0);
        const uint32_t* p = reinterpret_cast<const uint32_t*>(image_at(-page)->pixels);
        long ours_covered = 0, theirs_covered = 0;
        for (int y = 0; y < page_height; ++y)
            for (int x = 0; x < page_width; ++x) {
                ours_covered += p[y * page_width + x] != 0;
                theirs_covered += reinterpret_cast<const uint32_t*>(allegro_page->line[y])[x] != 0;
            }
        std::printf("pixels_per_triangle: %ld (Allegro %ld)\n", ours_covered, theirs_covered);
    }
    const auto theirs = [&](long) {
        for (long i = 0; i < triangle_count; ++i) draw_allegro(allegro_texture, allegro_page, i);
    };
    const auto [our_rate, their_rate] = best_alternating_rates(ours, theirs);
    std::snprintf(figure, sizeof figure, "%s_10000_triangles", name);
    print_figure(figure, our_rate * triangle_count, "triangles/s");
    std::snprintf(figure, sizeof figure, "allegro4_%s_10000_triangles", name);
    print_figure(figure, their_rate * triangle_count, "triangles/s");
    std::printf("%s_ratio: %.2f x\n", name, our_rate / their_rate);
    destroy_bitmap(allegro_page);
    destroy_bitmap(allegro_texture);
#else
    std::snprintf(figure, sizeof figure, "%s_10000_triangles", name);
    print_figure(figure, cpu_rate(ours, 3.0) * triangle_count, "triangles/s");
    std::printf("%s_ratio: skipped (Allegro 4 is not installed: liballegro4-dev)\n", name);
#endif
    std::fflush(stdout);
    free_image(page, 1);
    free_image(texture, 1);
}

}  // namespace

// The triangle cases of the image-transfer benchmark whose names contain `only`.
void run_triangle_cases(const std::string& only) {
    for (const auto& [name, colours] : {std::pair{"triangle_1byte", 256}, {"triangle_32bit", 32}})
        if (std::string(name).find(only) != std::string::npos) run_case(name, colours);
}
