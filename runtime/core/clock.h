// clock.h — the millisecond clock and the time base taken at start-up.
#pragma once

#include <cstdint>

#include "runtime/runtime.h"

// clock_ms at start-up, and the local time of day at start-up in ms since midnight.
extern int64_t start_ms;
extern int64_t midnight_ms_at_start;

// Start-up: aligns to the start of a calendar second, then takes the time base.
void init_time_base();
