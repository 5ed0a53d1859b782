// housekeeping.h — the housekeeping loop: BIOS ticks, retrace, frame slots,
// the watch for stop and close requests, and the orderly stop.
#pragma once

#include <atomic>
#include <cstdint>

namespace basic_runtime {

// Display and retrace state the loop keeps.
// 1 frames are produced by the loop; -1 one more frame, then 0 (off: the
// program thread produces frames itself through the display statement).
extern std::atomic<int32_t> auto_display;
// Frame-production slots passed, produced or not; bit 3 gives the text blink
// and cursor phases.
extern std::atomic<int32_t> frame_tick_count;
extern std::atomic<int32_t> shell_running;    // 0 idle, 1 command starting, -1 frame shown
extern std::atomic<int32_t> retrace_latched;
extern std::atomic<int32_t> in_retrace;

// The emulated BIOS tick count for a clock reading (ms since process start).
uint32_t bios_ticks_at(int64_t now_ms);
void update_bios_tick_counter();

// The loop's frame slot: a frame while auto display is on, and one tick in
// any case.
void housekeeping_frame_slot();

// Thread entry; never returns: the process ends inside it.
[[noreturn]] void housekeeping_loop();

// The orderly stop: stops the threads, flushes and closes, and exits with
// shutdown_status.
[[noreturn]] void shutdown_runtime();

}  // namespace basic_runtime
