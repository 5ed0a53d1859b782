// text_output.cpp — PRINT throughput with scrolling, and the cost of a text
// frame after printing. Every case prints 80-character lines with a line end
// on the bottom row of the text view, so each line scrolls the view once:
// on the 80 x 25 text screen (cells) and on the 640 x 480 mode 12 page
// (glyphs drawn pixel by pixel, 16-pixel text rows moved). The frame case
// prints one such line on the text screen and then produces and presents a
// frame (every cell changed by the scroll).
//
// Prints one line per figure, "name: value unit". Run by hand:
//   build/bin/bench/text_output [seconds per case, default 1]
#include "runtime/text/text_output.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_rate.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/display/software_frame.h"
#include "runtime/image/image_record.h"
#include "runtime/image/screen_state.h"
#include "runtime/runtime.h"

using namespace basic_runtime;

// The runtime library expects a compiled program; this one has none.
void basic_runtime::main_routine() {}

namespace {

constexpr int line_length = 80;

// What the presenter does between frames: takes the newest ready frame and
// gives the others back.
void present() {
    software_frame* newest = nullptr;
    for (auto& slot : frame_producer.software_frames) {
        if (slot.state.load() == frame_ready && (!newest || slot.order > newest->order))
            newest = &slot;
    }
    if (!newest) return;
    int32_t ready = frame_ready;
    if (!newest->state.compare_exchange_strong(ready, frame_shown)) return;
    for (auto& slot : frame_producer.software_frames) {
        if (&slot == newest) continue;
        int32_t seen = slot.state.load();
        if (seen == frame_ready || seen == frame_shown)
            slot.state.compare_exchange_strong(seen, frame_free);
    }
}

// A line of 80 printable characters, different for each i.
struct print_line {
    std::string text = std::string(line_length, ' ');
    void operator()(long i) {
        for (int k = 0; k < line_length; ++k)
            text[static_cast<size_t>(k)] = static_cast<char>('!' + (i + k) % 90);
        rt_string s = borrowed_string(reinterpret_cast<const uint8_t*>(text.data()), line_length);
        print_string(&s, 1);
    }
};

void print_rate(const char* name, double seconds) {
    // Start on the bottom row so that every line scrolls.
    image_table.destination_image->cursor_row = image_table.destination_image->text_bottom;
    print_line line;
    const double lines = rate(line, seconds);
    std::printf("%s_print: %.0f chars/s\n", name, lines * line_length);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
    init_string_storage();
    init_low_string_area();
    init_palettes();
    init_mode10_colour_pairs();
    init_images();
    init_software_frames();

    screen_mode(0, 0, 0, 0, 0, 1);
    print_rate("text_80x25_scrolling", seconds);

    screen_mode(12, 0, 0, 0, 0, 1);
    print_rate("mode12_640x480_scrolling", seconds);

    screen_mode(0, 0, 0, 0, 0, 1);
    image_table.destination_image->cursor_row = image_table.destination_image->text_bottom;
    print_line line;
    const double frames = rate(
        [&line](long i) {
            line(i);
            produce_frame();
            present();
        },
        seconds);
    std::printf("text_80x25_line_and_frame_time: %.2f us/frame\n", 1e6 / frames);
    std::printf("text_80x25_line_and_frame_rate: %.0f frames/s\n", frames);
    return 0;
}
