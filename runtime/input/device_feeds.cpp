// device_feeds.cpp — the keyboard and mouse devices follow the window's events.
#include "runtime/input/device_feeds.h"

#include "runtime/input/device_table.h"

namespace basic_runtime {

namespace {

// The first device of the type among devices 1 to devices.device_count, or 0.
int32_t device_of_type(int32_t type) {
    for (int32_t d = 1; d <= devices.device_count; ++d)
        if (devices.device_table[d].type == type && devices.device_table[d].count > 0) return d;
    return 0;
}

// Pushes a copy of the last state, lets `change` edit it, and commits it.
template <typename Change>
void push_change(int32_t device, Change change) {
    const int32_t index = device_push_state(device);
    input_device& d = devices.device_table[device];
    change(d, device_state(d, index));
    device_commit_state(device);
}

void mouse_wheel_value(int32_t device, float value) {
    push_change(device, [value](input_device& d, uint8_t* state) {
        if (d.wheels >= 3) state_wheels(d, state)[2] = value;
    });
}

}  // namespace

void keyboard_device_key(int32_t scan, bool pressed) {
    if (devices.device_count == 0 || scan <= 0) return;
    std::lock_guard lock(devices.device_state_lock);
    const int32_t device = device_of_type(device_type_keyboard);
    if (device == 0) return;
    input_device& d = devices.device_table[device];
    if (scan >= d.buttons) return;
    const uint8_t down = pressed ? 1 : 0;
    if (state_buttons(d, device_state(d, d.count - 1))[scan] == down) return;
    push_change(device, [scan, down](input_device& k, uint8_t* state) {
        state_buttons(k, state)[scan] = down;
    });
}

void mouse_device_button(int32_t button, bool down) {
    if (devices.device_count == 0) return;
    std::lock_guard lock(devices.device_state_lock);
    const int32_t device = device_of_type(device_type_mouse);
    if (device == 0 || button >= devices.device_table[device].buttons) return;
    push_change(device, [button, down](input_device& d, uint8_t* state) {
        state_buttons(d, state)[button] = down ? 1 : 0;
    });
}

void mouse_device_wheel_step(float step) {
    if (devices.device_count == 0) return;
    std::lock_guard lock(devices.device_state_lock);
    const int32_t device = device_of_type(device_type_mouse);
    if (device == 0) return;
    mouse_wheel_value(device, step);
    mouse_wheel_value(device, 0.0f);
}

void mouse_device_axes(float x, float y) {
    if (devices.device_count == 0) return;
    std::lock_guard lock(devices.device_state_lock);
    const int32_t device = device_of_type(device_type_mouse);
    if (device == 0) return;
    push_change(device, [x, y](input_device& d, uint8_t* state) {
        if (d.axes >= 1) state_axes(state)[0] = x;
        if (d.axes >= 2) state_axes(state)[1] = y;
    });
}

}  // namespace basic_runtime
