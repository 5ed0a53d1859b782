// display_rate.cpp — the display-rate setting.
#include "runtime/core/display_rate.h"

#include <algorithm>

#include "runtime/api/errors.h"
#include "runtime/api/screen.h"
#include "runtime/frame/error_codes.h"

namespace basic_runtime {

display_rate_state display_rate;

// Action 1 only records the automatic request and leaves the rate as it was; action 2 sets a fixed
// rate and clears that request; any other action raises illegal function call.
void display_rate_setting(int32_t action, double rate) {
    if (error_pending()) return;
    switch (action) {
        case 1: display_rate.automatic.store(1, std::memory_order_relaxed); return;
        case 2:
            // Written as a negation so a NaN rate is refused too; a rate above 200, such as 500,
            // is stored as 200.
            if (!(rate >= 1)) return raise_error(error_code::illegal_function_call);
            display_rate.per_second.store(std::min(rate, 200.0), std::memory_order_relaxed);
            display_rate.automatic.store(0, std::memory_order_relaxed);
            return;
        default: raise_error(error_code::illegal_function_call);
    }
}

}  // namespace basic_runtime
