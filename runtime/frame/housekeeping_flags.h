// housekeeping_flags.h — the flags the housekeeping loop shares with the
// other threads: automatic display, the frame ticks, the retrace, and the
// hand-over around a waiting external command.
#pragma once

#include <atomic>
#include <cstdint>

namespace basic_runtime {

// Who produces frames: on, the loop; last_frame, the loop one more time,
// which then turns it off; off, the program thread itself through the
// display statement.
enum class auto_display_state : int32_t { off = 0, on = 1, last_frame = -1 };
// The hand-over around a waiting external command: the program thread sets
// starting just before it waits for the command and none right after; the
// loop turns starting into screen_shown (compare-and-exchange, so a none
// stored meanwhile stays) once it has shown the screen for it.
enum class shell_wait : int32_t { none = 0, starting = 1, screen_shown = -1 };

// The flags the housekeeping loop shares with the other threads.
struct housekeeping_flags_state {
    std::atomic<auto_display_state> auto_display{auto_display_state::on};
    // Frame-production slots passed, produced or not; bit 3 gives the text
    // blink and cursor phases.
    std::atomic<int32_t> frame_tick_count{0};
    std::atomic<shell_wait> shell_running{shell_wait::none};
    // The retrace: on from the end of the loop's sleep until its cycle's work
    // is done, and latched for readers that come later.
    std::atomic<int32_t> retrace_latched{0};
    std::atomic<int32_t> in_retrace{0};
};
extern housekeeping_flags_state housekeeping_flags;

}  // namespace basic_runtime
