// timer_function.cpp — TIMER: seconds since local midnight.
#include <cmath>

#include "runtime/api/errors.h"
#include "runtime/api/timing.h"
#include "runtime/core/timing.h"
#include "runtime/frame/clock.h"
#include "runtime/frame/error_codes.h"

namespace basic_runtime {

double timer_at(int64_t now_ms, double accuracy, int32_t given) {
    // The time of day in ms, wrapping at local midnight.
    const uint32_t t = static_cast<uint32_t>(now_ms - process_clock.start_ms +
                                             process_clock.midnight_ms_at_start) %
                       86400000u;
    const double seconds = t / 1000.0;
    double factor = 18.2;  // the PC's tick rate
    if (given) {
        if (!(accuracy > 0)) {
            raise_error(error_code::illegal_function_call);
            return 0;
        }
        factor = 1.0 / accuracy;
    }
    // nearbyint rounds halves to even in the default rounding mode.
    const double value = std::nearbyint(seconds * factor) / factor;
    return given ? value : static_cast<float>(value);
}

double timer_function(double accuracy, int32_t given) {
    if (error_pending()) return 0;
    return timer_at(clock_ms(), accuracy, given);
}

}  // namespace basic_runtime
