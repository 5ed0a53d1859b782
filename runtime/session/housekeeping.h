// housekeeping.h — the housekeeping loop, the process's lifecycle on a thread
// of its own: BIOS ticks, retrace, frame slots, the file-output flush policy,
// the lock-key watch, the watch for stop and close requests, and the orderly
// stop. The flags it shares with other threads are in housekeeping_flags.h.
#pragma once

#include <cstdint>

#include "runtime/frame/housekeeping_flags.h"

namespace basic_runtime {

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
cycle_end housekeeping_cycle(housekeeping_state& state, shell_wait shell_seen);
cycle_end housekeeping_cycle(housekeeping_state& state);

// Thread entry: cycles until one ends in a stop, then runs the orderly stop;
// never returns: the process ends inside it.
[[noreturn]] void housekeeping_loop();

// The orderly stop: stops the threads, flushes and closes, and exits with
// shutdown_status.
[[noreturn]] void shutdown_runtime();

}  // namespace basic_runtime
