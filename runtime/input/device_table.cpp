// device_table.cpp — storage of the input-device table and the state
// histories of its devices.
#include "runtime/input/device_table.h"

#include <cstdlib>
#include <cstring>

#include "runtime/frame/event_slots.h"

namespace basic_runtime {

device_table_state devices;

int32_t count_controller_devices() {
    int32_t controllers = 0;
    for (int32_t d = 1; d <= devices.device_count; ++d)
        if (devices.device_table[d].type == device_type_controller) ++controllers;
    return controllers;
}

void device_setup(int32_t device) {
    std::lock_guard lock(devices.device_state_lock);
    input_device& d = devices.device_table[device];
    d.state_size = (d.buttons + 4 * (d.axes + d.wheels) + 15) & ~7;
    std::free(d.states);
    d.states = static_cast<uint8_t*>(std::calloc(2, static_cast<size_t>(d.state_size)));
    d.capacity = d.states ? 2 : 0;
    d.count = d.capacity;
    d.in_use = 1;
    d.enabled = 1;
}

uint8_t* device_state(const input_device& device, int32_t index) {
    return device.states + static_cast<ptrdiff_t>(index) * device.state_size;
}

uint64_t state_serial_of(const input_device& device, const uint8_t* state) {
    uint64_t serial = 0;
    std::memcpy(&serial, state + device.state_size - 8, sizeof serial);
    return serial;
}

int32_t device_push_state(int32_t device) {
    input_device& d = devices.device_table[device];
    const auto size = static_cast<size_t>(d.state_size);
    if (d.count == d.capacity) {
        uint8_t* grown = nullptr;
        if (d.capacity < device_history_limit)
            grown = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(d.capacity) * 2, size));
        if (grown) {
            std::memcpy(grown, d.states, static_cast<size_t>(d.count) * size);
            std::free(d.states);
            d.states = grown;
            d.capacity *= 2;
        } else {
            // At the limit (or without memory for more) the oldest state goes.
            std::memmove(d.states, d.states + size, static_cast<size_t>(d.count - 1) * size);
            --d.count;
        }
    }
    uint8_t* added = device_state(d, d.count);
    std::memcpy(added, device_state(d, d.count - 1), size);
    std::memcpy(added + size - 8, &devices.state_serial, sizeof devices.state_serial);
    ++devices.state_serial;
    return d.count;
}

void device_commit_state(int32_t device) { ++devices.device_table[device].count; }

void init_input_devices() {
    std::free(devices.device_table[1].states);
    std::free(devices.device_table[2].states);
    devices.device_table[1] = input_device{};
    devices.device_table[1].in_use = 1;
    devices.device_table[1].type = device_type_keyboard;
    devices.device_table[1].description = "[KEYBOARD][BUTTON]";
    devices.device_table[1].buttons = 512;
    devices.device_table[1].name = "Keyboard";
    devices.device_table[2] = input_device{};
    devices.device_table[2].in_use = 1;
    devices.device_table[2].type = device_type_mouse;
    devices.device_table[2].description = "[MOUSE][BUTTON][AXIS][WHEEL]";
    devices.device_table[2].buttons = 3;
    devices.device_table[2].axes = 2;
    devices.device_table[2].wheels = 3;
    devices.device_table[2].name = "Mouse";
    device_setup(1);
    device_setup(2);
    devices.device_count = 2;
    event_tables.controller_device_count = count_controller_devices();
}

}  // namespace basic_runtime
