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
// 0 idle; the program thread sets 1 just before it waits for an external
// command and 0 right after; the loop turns 1 into -1 (compare-and-exchange,
// so a 0 stored meanwhile stays) once it has shown the screen for it.
extern std::atomic<int32_t> shell_running;
extern std::atomic<int32_t> retrace_latched;
extern std::atomic<int32_t> in_retrace;

// The emulated BIOS tick count for a clock reading (ms since process start).
uint32_t bios_ticks_at(int64_t now_ms);
void update_bios_tick_counter();

// The loop's frame slot: a frame while auto display is on, and one tick in
// any case.
void housekeeping_frame_slot();

// The loop's own state between cycles: the phase bit that alternates frame
// slots and lock-key watches.
struct housekeeping_state {
    bool phase = false;
};

// How a cycle ends: go on with the next one, or stop the runtime.
enum class cycle_end { next, stop };

// One cycle of the loop, going on from `shell_seen`, the value of
// shell_running the cycle acts on. The loop reads it at the cycle's start;
// tests pass a value read earlier, to play a command that ended between that
// read and the cycle's work.
cycle_end housekeeping_cycle(housekeeping_state& state, int32_t shell_seen);
cycle_end housekeeping_cycle(housekeeping_state& state);

// Thread entry: cycles until one ends in a stop, then runs the orderly stop;
// never returns: the process ends inside it.
[[noreturn]] void housekeeping_loop();

// The orderly stop: stops the threads, flushes and closes, and exits with
// shutdown_status.
[[noreturn]] void shutdown_runtime();

}  // namespace basic_runtime
