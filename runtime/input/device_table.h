// device_table.h — the table of input devices (keyboard, mouse, controllers).
#pragma once

#include <cstdint>

namespace basic_runtime {

enum input_device_type : int32_t {
    device_type_controller = 1,
    device_type_keyboard = 2,
    device_type_mouse = 3,
};

struct input_device {
    int32_t in_use;
    int32_t type;
    const char* description;
    int32_t enabled;
    int32_t buttons, axes, wheels;
    int32_t capacity, count;  // states allocated and held
    uint8_t* states;
    int32_t state_size;
    uint8_t button_latches[256];
    const char* name;
};

constexpr int32_t device_table_size = 1001;

// Devices are numbered from 1; record 0 is never used.
extern input_device device_table[device_table_size];
extern int32_t device_count;

// Controllers among devices 1 to device_count: each owns a block of
// device-event slots, in device order.
int32_t count_controller_devices();

}  // namespace basic_runtime
