// stick_strig.cpp — STICK and STRIG: game-controller axes and buttons read
// from the controller devices of the device table (none are set up by this
// runtime, so STICK answers 128 and STRIG 0).
#include <cmath>

#include "runtime/api/errors.h"
#include "runtime/api/input.h"
#include "runtime/frame/error_codes.h"
#include "runtime/input/device_table.h"

namespace basic_runtime {

namespace {

// Both STICK and STRIG refuse an n or a given controller above this.
constexpr int32_t argument_limit = 65535;

// The k-th controller device (k from 0), or 0.
int32_t controller_device(int32_t k) {
    // Device entries start at 1; k counts down past each controller until the wanted one.
    for (int32_t d = 1; d <= devices.device_count; ++d)
        if (devices.device_table[d].type == device_type_controller && k-- == 0) return d;
    return 0;
}

}  // namespace

int32_t stick_function(int32_t n, int32_t controller, int32_t given) {
    if (error_pending()) return 0;
    if (n < 0 || n > argument_limit || (given && (controller < 1 || controller > argument_limit))) {
        raise_error(error_code::illegal_function_call);
        return 0;
    }
    if (!given) controller = 1;
    // Even n names a controller's first axis and odd n its second; the controller argument selects
    // the pair of axes, while n / 2 chooses the device.
    const int32_t axis = (controller - 1) * 2 + (n & 1);
    std::lock_guard lock(devices.device_state_lock);
    const int32_t device = controller_device(n / 2);
    if (device == 0) return 128;
    const input_device& d = devices.device_table[device];
    if (axis >= d.axes || d.count < 1) return 128;
    // Only the newest stored state (count - 1) is read.
    float v = state_axes(device_state(d, d.count - 1))[axis];
    // Values within 0.01 of centre count as centre.
    if (std::fabs(v) <= 0.01f) v = 0.0f;
    // v = 0 gives 127, v = 1 gives 254, and v = -1 gives 0, which the clamp raises to 1.
    const long result = std::lrint(v * 127.0f) + 127;
    return static_cast<int32_t>(result < 1 ? 1 : result > 254 ? 254 : result);
}

int32_t strig_function(int32_t n, int32_t controller, int32_t given) {
    if (error_pending()) return 0;
    if (n < 0 || n > argument_limit || (given && (controller < 1 || controller > argument_limit))) {
        raise_error(error_code::illegal_function_call);
        return 0;
    }
    if (!given) {
        // Without a controller, bit 2 of n picks controller 2 and is then cleared: n = 6 becomes
        // controller 2, n = 4, button 2.
        controller = (n & 2) ? 2 : 1;
        n &= ~2;
    }
    const int32_t button = n / 4 + 1;
    std::lock_guard lock(devices.device_state_lock);
    const int32_t device = controller_device(controller - 1);
    if (device == 0) return 0;
    input_device& d = devices.device_table[device];
    if (button > d.buttons || d.count < 1) return 0;
    // Odd n answers whether the button is held now; even n answers its latch.
    if (n & 1) return state_buttons(d, device_state(d, d.count - 1))[button - 1] ? -1 : 0;
    if (button > 256 || !d.button_latches[button - 1]) return 0;
    // The latch is cleared once read, so each latched press is reported by only one STRIG call.
    d.button_latches[button - 1] = 0;
    return -1;
}

}  // namespace basic_runtime
