// software_frame.h — the three frame slots handed from the frame producer
// (housekeeping thread) to the presenter (window thread), and the producer.
#pragma once

#include <atomic>
#include <cstdint>

namespace basic_runtime {

enum software_frame_state : int32_t {
    frame_free = 1,
    frame_being_produced = 2,
    frame_ready = 3,  // produced, not yet shown
    frame_shown = 4,  // held by the presenter
};

// Hand-over rules for the presenter:
// - take a ready slot with compare_exchange(frame_ready -> frame_shown,
//   acquire), and read its pixels, width and height only once that succeeded:
//   the producer may reclaim a ready slot that was never shown
//   (frame_ready -> frame_being_produced) at the same moment;
// - retire slots to frame_free with compare_exchange from the state it saw
//   (release), never with a plain store, for the same reason;
// - order may be read in any state (it is atomic) to find the newest frame.
// The producer writes order, pixels, width and height only while it holds
// the slot in frame_being_produced.
struct software_frame {
    // The state hands the slot over: the producer publishes its pixels with a
    // release store of frame_ready; the presenter takes them with an acquire load.
    std::atomic<int32_t> state{frame_free};
    std::atomic<int64_t> order{0};  // frame_producer.frame_order the slot was produced under
    uint32_t* pixels = nullptr;     // width x height, 0xAARRGGBB, rows top to bottom
    int32_t width = 0, height = 0;
    int32_t capacity = 0;  // bytes allocated for pixels; grown, never shrunk
};

constexpr int software_frame_count = 3;

// The slots and the counters the producer keeps, which the presenter, the
// hardware commands and the mouse read.
struct frame_producer_state {
    software_frame software_frames[software_frame_count];

    std::atomic<int64_t> frame_order{1};
    std::atomic<int64_t> latest_frame_order{0};
    std::atomic<int32_t> frame_done{0};
    std::atomic<int32_t> force_refresh{0};
    std::atomic<int32_t> frame_width{0}, frame_height{0};

    // Unicode code point drawn for each character code by loaded fonts.
    uint16_t codepage_map[256] = {};
};
extern frame_producer_state frame_producer;

// Start-up: every slot free, order 0, no pixels; the counters, the snapshots
// of the last frame and the code-page map in their initial state.
void init_software_frames();

// Turns the display image into a frame slot when something visible changed;
// closes one frame number in any case. Runs on the housekeeping thread while
// auto display is on, otherwise on the program thread (display_now,
// stop_auto_display); never on two threads at once.
void produce_frame();

// Position of the software screen in the presenter's display order; 0 = it is
// not displayed, and frames are then not rebuilt once one exists.
int32_t software_screen_display_position();

// Before a fatal box: the program thread stops the automatic display, which
// shows the last drawing once more; a no-op on other threads and during a
// screen change.
void show_last_frame_before_fatal_box();

}  // namespace basic_runtime
