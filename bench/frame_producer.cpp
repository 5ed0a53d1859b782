// frame_producer.cpp — cost of one produce_frame call: an indexed 640 x 480
// page converted whole (one pixel changes each time), the same page
// unchanged (the frame is skipped), and an 80 x 25 text page with one
// changed cell (the previous frame is copied and one cell redrawn).
//
// The changed indexed frame is also set beside the memory floor measured in
// the same run: reading the page's 307,200 bytes and writing the frame's
// 1,228,800 at memcpy speed.
//
// Prints one line per figure, "name: value unit". Run by hand:
//   build/bin/bench/frame_producer [seconds per case, default 1]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/display/software_frame.h"
#include "runtime/image/image_record.h"
#include "runtime/image/screen_state.h"
#include "runtime/runtime.h"

using namespace basic_runtime;

// The runtime library expects a compiled program; this one has none.
void basic_runtime::main_routine() {}

namespace {

// What the presenter does between frames: shows the newest ready frame and
// gives the others back.
void present() {
    software_frame* newest = nullptr;
    for (auto& slot : frame_producer.software_frames) {
        if (slot.state.load() == frame_ready && (!newest || slot.order > newest->order))
            newest = &slot;
    }
    if (!newest) return;
    for (auto& slot : frame_producer.software_frames) {
        if (&slot != newest && slot.state.load() != frame_free) slot.state.store(frame_free);
    }
    newest->state.store(frame_shown);
}

volatile uint64_t sink;

// Microseconds per call of step.
template <typename Step>
double measure(const char* name, double seconds, Step step) {
    using clock = std::chrono::steady_clock;
    for (int i = 0; i < 10; ++i) step(i);  // warm-up
    long frames = 0;
    const auto start = clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    auto now = start;
    while (now < end) {
        for (int i = 0; i < 16; ++i) step(static_cast<int>(frames++));
        now = clock::now();
    }
    const double elapsed = std::chrono::duration<double>(now - start).count();
    std::printf("%s_time: %.2f us/frame\n", name, elapsed * 1e6 / static_cast<double>(frames));
    std::printf("%s_rate: %.0f frames/s\n", name, static_cast<double>(frames) / elapsed);
    return elapsed * 1e6 / static_cast<double>(frames);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
    init_palettes();
    init_mode10_colour_pairs();
    init_images();
    init_software_frames();

    // Mode 12: 640 x 480, 16 colours.
    screen_mode(12, 0, 0, 0, 0, 1);
    uint8_t* pixels = image_table.display_image.load()->pixels;
    for (int i = 0; i < 640 * 480; ++i) pixels[i] = static_cast<uint8_t>(i % 16);
    const double changed = measure("indexed_640x480_changed", seconds, [&](int i) {
        pixels[(i * 7919) % (640 * 480)] ^= 1;
        produce_frame();
        present();
    });
    std::vector<uint32_t> from(640 * 480, 1), to(640 * 480);
    const double floor = measure("memory_floor", seconds, [&](int) {
        uint64_t sum = 0;
        for (int i = 0; i < 640 * 480; i += 8) {
            uint64_t word;
            std::memcpy(&word, pixels + i, 8);
            sum += word;
        }
        std::memcpy(to.data(), from.data(), to.size() * 4);
        sink = sum + to[sum % 640];
    });
    std::printf("indexed_640x480_changed_floor_ratio: %.2f x\n", changed / floor);
    measure("indexed_640x480_unchanged", seconds, [&](int) {
        produce_frame();
        present();
    });

    // Mode 0: 80 x 25 text, font 16 (a 640 x 400 frame).
    screen_mode(0, 0, 0, 0, 0, 1);
    uint8_t* cells = image_table.display_image.load()->pixels;
    for (int i = 0; i < 80 * 25; ++i) {
        cells[i * 2] = static_cast<uint8_t>('A' + i % 26);
        cells[i * 2 + 1] = 0x1F;
    }
    measure("text_80x25_one_cell_changed", seconds, [&](int i) {
        const int cell = (i * 37) % (80 * 25);
        cells[cell * 2] = static_cast<uint8_t>(cells[cell * 2] == 'x' ? 'y' : 'x');
        produce_frame();
        present();
    });
    measure("text_80x25_unchanged", seconds, [&](int) {
        produce_frame();
        present();
    });
    return 0;
}
