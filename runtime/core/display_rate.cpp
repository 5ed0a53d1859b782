// display_rate.cpp — the display-rate setting.
#include "runtime/core/display_rate.h"

#include <algorithm>

#include "runtime/frame/error_codes.h"
#include "runtime/api/errors.h"
#include "runtime/api/screen.h"

namespace basic_runtime {

std::atomic<double> display_rate{60.0};
std::atomic<int32_t> display_rate_automatic{0};

void display_rate_setting(int32_t action, double rate) {
    if (error_pending()) return;
    switch (action) {
        case 1:
            display_rate_automatic.store(1, std::memory_order_relaxed);
            return;
        case 2:
            if (!(rate >= 1)) return raise_error(error_code::illegal_function_call);
            display_rate.store(std::min(rate, 200.0), std::memory_order_relaxed);
            display_rate_automatic.store(0, std::memory_order_relaxed);
            return;
        default:
            raise_error(error_code::illegal_function_call);
    }
}

}  // namespace basic_runtime
