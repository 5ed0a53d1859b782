// timing.h — the clock, TIMER, waiting (delays, SLEEP, a loop's rate), and
// DATE$ and TIME$.
#pragma once

#include <cstdint>

#include "runtime/api/types.h"

namespace basic_runtime {

// Milliseconds since process start, monotonic.
int64_t clock_ms();

// TIMER: seconds since local midnight, in steps of 1/18.2 s (single precision)
// without an accuracy, else in steps of the accuracy (error 5 when not above 0).
double timer_function(double accuracy, int32_t given);

// Waits the seconds (0 to 2,147,483.647, else error 5), running events meanwhile.
void delay_seconds(double seconds);
// Holds a loop to `rate` passes per second (a pass at most every minute, else error 5).
void frame_limit(double rate);
// SLEEP: until a key press or a handled timer event, or at most `seconds` when
// given and above 0.
void sleep_statement(int32_t seconds, int32_t given);

// DATE$ ("MM-DD-YYYY") and TIME$ ("HH:MM:SS") of the local calendar.
rt_string* date_text();
rt_string* time_text();

}  // namespace basic_runtime
