// display_rate.h — how often the window redisplays, as DISPLAY's rate setting leaves it.
#pragma once

#include <atomic>
#include <cstdint>

namespace basic_runtime {

// Redisplays per second (60 at start, 1 to 200); read by the redisplay timer.
extern std::atomic<double> display_rate;

// The program asked for the automatic rate; recorded, no fixed meaning yet.
extern std::atomic<int32_t> display_rate_automatic;

}  // namespace basic_runtime
