// display_rate.h — how often the window redisplays, as DISPLAY's rate setting leaves it.
#pragma once

#include <atomic>
#include <cstdint>

namespace basic_runtime {

// The rate as the program last set it.
struct display_rate_state {
    // Redisplays per second (60 at start, 1 to 200); read by the redisplay timer.
    std::atomic<double> per_second{60.0};
    // The program asked for the automatic rate; recorded, no fixed meaning yet.
    std::atomic<int32_t> automatic{0};
};
extern display_rate_state display_rate;

}  // namespace basic_runtime
