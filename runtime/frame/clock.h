// clock.h — the millisecond clock and the time base taken at start-up.
#pragma once

#include <cstdint>

namespace basic_runtime {

// The time base taken at start-up.
struct clock_state {
    int64_t start_ms = 0;              // clock_ms at start-up
    int64_t midnight_ms_at_start = 0;  // local time of day at start-up, in ms since midnight
};
extern clock_state process_clock;

// Start-up: the time base, aligned to the start of the current calendar second.
void init_time_base();
// The time base from a clock reading and the calendar time read with it
// (whole seconds since the epoch and nanoseconds into the current one).
void set_time_base(int64_t now_ms, bool calendar, int64_t calendar_seconds, int32_t nanoseconds);

// Where the runtime's time comes from: clock_ms reads it, and the timed waits
// of the program thread (delays, the frame limit, SLEEP) sleep through it.
// Tests install a simulated source, so that what a wait or a clock-driven
// display does is exact and never depends on how loaded the machine is.
struct time_source {
    int64_t (*now_ms)();
    void (*sleep_ms)(int milliseconds);
};
// nullptr restores the monotonic clock and the real sleep.
void set_time_source(const time_source* source);
// Sleeps through the time source; 0 yields.
void wait_ms(int milliseconds);

}  // namespace basic_runtime
