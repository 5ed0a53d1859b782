// image_transfer.cpp — speed of put_image between software images.
//
// Single thread, no window. Prints one line per figure, "name: value unit";
// an argument runs only the cases whose names contain it.
//
// Three copies, each between one-byte images (mode 13) and between 32-bit
// images: a 320 × 200 image put one to one into a 640 × 480 one, a 640 × 480
// image stretched over the whole of a 1280 × 960 one, and the 320 × 200 image
// put mirrored left to right. The sources hold a pattern in which one pixel
// in eight is transparent (the clear colour 0, or alpha 0).
//
// With Allegro 4 installed, its blit, stretch_blit and draw_sprite_h_flip do
// the same on memory bitmaps of the same sizes and depths, in alternating
// rounds of thread CPU time; <name>_ratio is our copies per second over
// Allegro's (above 1: ours is faster). The like-for-like pairs: plain copies
// against a destination with blending off (32-bit) or a source without a
// clear colour (one byte); the mirrored copy skips the transparent pixels as
// the sprite does its mask colour. The benchmark says whether the two
// destinations ended up identical.
#include "image_transfer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#ifdef HAVE_ALLEGRO4
#include <allegro.h>
#endif

#include "bench_rate.h"
#include "runtime/image/image_record.h"
#include "runtime/image/screen_state.h"
#include "runtime/runtime.h"

using namespace basic_runtime;

namespace {

constexpr int32_t handles = put_source_handle_given | put_destination_handle_given;
constexpr int32_t corner1 = put_destination1_given, corner2 = put_destination2_given;

// The pattern value of pixel (x, y): a colour, or transparent (0) for one in eight.
uint32_t pattern(int x, int y, bool wide) {
    const auto n = static_cast<uint32_t>(x * 7 + y * 13);
    if (n % 8 == 0) return wide ? 0xFF00FFu : 0;  // Allegro's mask colours
    return wide ? 0xFF000000u | (n * 2654435761u & 0xFFFFFFu) : 1 + n % 255;
}

struct images {
    int32_t source, destination;
};

// An image of the size and depth filled with the pattern; 32-bit
// transparent pixels get alpha 0.
int32_t pattern_image(int32_t width, int32_t height, bool wide) {
    const int32_t handle = new_image(width, height, wide ? 32 : 13, 1);
    image_record& r = *image_at(-handle);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t v = pattern(x, y, wide);
            if (wide)
                reinterpret_cast<uint32_t*>(r.pixels)[y * width + x] = v == 0xFF00FFu ? 0 : v;
            else
                r.pixels[y * width + x] = static_cast<uint8_t>(v);
        }
    return handle;
}

#ifdef HAVE_ALLEGRO4
BITMAP* pattern_bitmap(int width, int height, bool wide) {
    set_color_depth(wide ? 32 : 8);
    BITMAP* b = create_bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (wide)
                reinterpret_cast<uint32_t*>(b->line[y])[x] = pattern(x, y, true);
            else
                b->line[y][x] = static_cast<uint8_t>(pattern(x, y, false));
        }
    return b;
}

BITMAP* blank_bitmap(int width, int height, bool wide) {
    set_color_depth(wide ? 32 : 8);
    BITMAP* b = create_bitmap(width, height);
    clear_bitmap(b);
    return b;
}

// Rows of our destination equal to Allegro's, seen through the same colour
// of transparency (alpha 0 against the mask colour).
int identical_rows(int32_t handle, BITMAP* b, bool wide) {
    const image_record& r = *image_at(-handle);
    const size_t row_bytes = static_cast<size_t>(r.width) * (wide ? 4 : 1);
    int same = 0;
    for (int y = 0; y < r.height; ++y)
        same +=
            std::memcmp(r.pixels + row_bytes * static_cast<size_t>(y), b->line[y], row_bytes) == 0;
    return same;
}
#endif

struct transfer_case {
    std::string name;
    int source_width, source_height, destination_width, destination_height;
    bool wide;
    bool mirrored, stretched;
};

void run_case(const transfer_case& c) {
    const int32_t source = pattern_image(c.source_width, c.source_height, c.wide);
    const int32_t destination =
        new_image(c.destination_width, c.destination_height, c.wide ? 32 : 13, 1);
    // Plain copies store every pixel; the mirrored one skips the transparent ones.
    if (c.wide && !c.mirrored) blend_off(destination, 1);
    if (!c.wide && c.mirrored)
        set_clear_colour(0, source, transparent_colour_given | transparent_handle_given);
    std::function<void(long)> ours;
    if (c.stretched) {
        ours = [=](long) { put_image(0, 0, 0, 0, source, destination, 0, 0, 0, 0, handles); };
    } else if (c.mirrored) {
        ours = [=](long) {
            put_image(100 + c.source_width - 1, 100, 100, 100 + c.source_height - 1, source,
                      destination, 0, 0, 0, 0, handles | corner1 | corner2);
        };
    } else {
        ours = [=](long) {
            put_image(100, 100, 0, 0, source, destination, 0, 0, 0, 0, handles | corner1);
        };
    }
    ours(0);
    if (pending_error.load() != 0) {
        std::printf("%s: error %u\n", c.name.c_str(), pending_error.load());
        return;
    }
#ifdef HAVE_ALLEGRO4
    BITMAP* from = pattern_bitmap(c.source_width, c.source_height, c.wide);
    BITMAP* to = blank_bitmap(c.destination_width, c.destination_height, c.wide);
    std::function<void(long)> theirs;
    if (c.stretched) {
        theirs = [=](long) {
            stretch_blit(from, to, 0, 0, c.source_width, c.source_height, 0, 0, c.destination_width,
                         c.destination_height);
        };
    } else if (c.mirrored) {
        theirs = [=](long) { draw_sprite_h_flip(to, from, 100, 100); };
    } else {
        theirs = [=](long) { blit(from, to, 0, 0, 100, 100, c.source_width, c.source_height); };
    }
    theirs(0);
    if (c.wide) {
        // Our transparent pixels are alpha 0 where Allegro's are its mask colour.
        for (int y = 0; y < to->h; ++y)
            for (int x = 0; x < to->w; ++x) {
                auto& v = reinterpret_cast<uint32_t*>(to->line[y])[x];
                if (v == 0xFF00FFu) v = 0;
            }
    }
    std::printf("%s_rows_identical_to_allegro: %d of %d\n", c.name.c_str(),
                identical_rows(destination, to, c.wide), c.destination_height);
    const auto [ours_rate, theirs_rate] = best_alternating_rates(ours, theirs);
    destroy_bitmap(from);
    destroy_bitmap(to);
    print_figure(c.name.c_str(), ours_rate, "copies/s");
    print_figure(("allegro4_" + c.name).c_str(), theirs_rate, "copies/s");
    std::printf("%s_ratio: %.2f x\n", c.name.c_str(), ours_rate / theirs_rate);
#else
    print_figure(c.name.c_str(), cpu_rate(ours, 3.0), "copies/s");
    std::printf("%s_ratio: skipped (Allegro 4 is not installed: liballegro4-dev)\n",
                c.name.c_str());
#endif
    std::fflush(stdout);
    free_image(source, 1);
    free_image(destination, 1);
}

}  // namespace

// The runtime refers to the compiled program's routine; this binary runs none.
void basic_runtime::main_routine() {}

int main(int argc, char** argv) {
    init_images();
#ifdef HAVE_ALLEGRO4
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
        std::fprintf(stderr, "image_transfer: Allegro did not start\n");
        return 1;
    }
#endif
    const transfer_case cases[] = {
        {"copy_320x200_8", 320, 200, 640, 480, false, false, false},
        {"copy_320x200_32", 320, 200, 640, 480, true, false, false},
        {"stretch_640x480_to_1280x960_8", 640, 480, 1280, 960, false, false, true},
        {"stretch_640x480_to_1280x960_32", 640, 480, 1280, 960, true, false, true},
        {"mirror_320x200_8", 320, 200, 640, 480, false, true, false},
        {"mirror_320x200_32", 320, 200, 640, 480, true, true, false},
    };
    // An argument runs only the cases whose names contain it.
    const std::string only = argc > 1 ? argv[1] : "";
    for (const transfer_case& c : cases)
        if (c.name.find(only) != std::string::npos) run_case(c);

    // Further sections, each from its own source file.
    run_triangle_cases(only);
    return pending_error.load() == 0 ? 0 : 1;
}
