// device_functions.cpp — the program's view of the input devices: their
// number and names, the choice of the device with the oldest unread change,
// and its buttons, axes and wheels.
#include <cstring>

#include "runtime/api/errors.h"
#include "runtime/api/input.h"
#include "runtime/api/strings.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/frame/error_codes.h"
#include "runtime/input/device_table.h"

namespace basic_runtime {

namespace {

// The device the element functions read; -1 none.
int32_t selected_device = -1;

bool valid_device(int32_t device) { return device >= 1 && device <= devices.device_count; }

// Device d, given or else the selected one; error 5 when out of range.
bool device_argument(int32_t device, int32_t given, int32_t& d) {
    d = given ? device : selected_device;
    if (valid_device(d)) return true;
    raise_error(error_code::illegal_function_call);
    return false;
}

// Element n (1-based) of the selected device, with n at most `count_of` the
// device; error 5 otherwise.
bool element_argument(int32_t n, int32_t given, int32_t input_device::*count_of, int32_t& element) {
    element = given ? n : 1;
    if (valid_device(selected_device) && element >= 1 &&
        element <= devices.device_table[selected_device].*count_of)
        return true;
    raise_error(error_code::illegal_function_call);
    return false;
}

// The device among 1 to devices.device_count whose first unread change is oldest; 0 none.
int32_t device_with_oldest_change() {
    int32_t chosen = 0;
    uint64_t oldest = 0;
    for (int32_t d = 1; d <= devices.device_count; ++d) {
        const input_device& device = devices.device_table[d];
        if (device.count <= 2) continue;
        const uint64_t serial = state_serial_of(device, device_state(device, 2));
        if (chosen == 0 || serial < oldest) {
            chosen = d;
            oldest = serial;
        }
    }
    return chosen;
}

}  // namespace

int32_t devices_function() {
    if (error_pending()) return 0;
    return devices.device_count;
}

rt_string* device_name(int32_t device, int32_t given) {
    if (error_pending()) return string_new(0, 1);
    int32_t d = 0;
    if (!device_argument(device, given, d)) return string_new(0, 1);
    return temporary_text(devices.device_table[d].description ? devices.device_table[d].description
                                                              : "");
}

int32_t device_input(int32_t device, int32_t given) {
    if (error_pending()) return 0;
    std::lock_guard lock(devices.device_state_lock);
    int32_t d = device;
    if (!given) {
        d = device_with_oldest_change();
        if (d == 0) {
            selected_device = -1;
            return 0;
        }
    } else if (!valid_device(d)) {
        raise_error(error_code::illegal_function_call);
        return 0;
    }
    selected_device = d;
    input_device& chosen = devices.device_table[d];
    if (chosen.count < 3) return 0;
    // The next change becomes the current state.
    const auto size = static_cast<size_t>(chosen.state_size);
    std::memmove(chosen.states, chosen.states + size, static_cast<size_t>(chosen.count - 1) * size);
    --chosen.count;
    return given ? -1 : d;
}

int32_t device_button(int32_t n, int32_t given) {
    if (error_pending()) return 0;
    int32_t b = 0;
    if (!element_argument(n, given, &input_device::buttons, b)) return 0;
    std::lock_guard lock(devices.device_state_lock);
    const input_device& d = devices.device_table[selected_device];
    return state_buttons(d, device_state(d, 1))[b - 1] ? -1 : 0;
}

int32_t device_button_change(int32_t n, int32_t given) {
    if (error_pending()) return 0;
    int32_t b = 0;
    if (!element_argument(n, given, &input_device::buttons, b)) return 0;
    std::lock_guard lock(devices.device_state_lock);
    const input_device& d = devices.device_table[selected_device];
    const uint8_t before = state_buttons(d, device_state(d, 0))[b - 1];
    const uint8_t now = state_buttons(d, device_state(d, 1))[b - 1];
    if (!before && now) return -1;
    if (before && !now) return 1;
    return 0;
}

float device_axis(int32_t n, int32_t given) {
    if (error_pending()) return 0;
    int32_t a = 0;
    if (!element_argument(n, given, &input_device::axes, a)) return 0;
    std::lock_guard lock(devices.device_state_lock);
    const input_device& d = devices.device_table[selected_device];
    return state_axes(device_state(d, 1))[a - 1];
}

float device_wheel(int32_t n, int32_t given) {
    if (error_pending()) return 0;
    int32_t w = 0;
    if (!element_argument(n, given, &input_device::wheels, w)) return 0;
    std::lock_guard lock(devices.device_state_lock);
    const input_device& d = devices.device_table[selected_device];
    return state_wheels(d, device_state(d, 1))[w - 1];
}

int32_t device_last_button(int32_t device, int32_t given) {
    if (error_pending()) return 0;
    int32_t d = 0;
    return device_argument(device, given, d) ? devices.device_table[d].buttons : 0;
}

int32_t device_last_axis(int32_t device, int32_t given) {
    if (error_pending()) return 0;
    int32_t d = 0;
    return device_argument(device, given, d) ? devices.device_table[d].axes : 0;
}

int32_t device_last_wheel(int32_t device, int32_t given) {
    if (error_pending()) return 0;
    int32_t d = 0;
    return device_argument(device, given, d) ? devices.device_table[d].wheels : 0;
}

}  // namespace basic_runtime
