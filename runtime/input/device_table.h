// device_table.h — the table of input devices (keyboard, mouse, controllers)
// and each device's history of state snapshots.
//
// A device state is the axis values (float each), the wheel values (float
// each), one byte per button (0 up, 1 down), and in its last 8 bytes the
// state's serial number. States are read by position: state 0 is the
// previous state, state 1 the current one, states 2 to count - 1 changes not
// yet read. A history holds at most 1024 states; past that the oldest goes.
//
// Threads: the window thread (callbacks, the key feed) and the housekeeping
// thread (scripted input) add states; the program thread reads them and drops
// read ones. Every access to a device's capacity, count and state buffer, and
// to the serial counter, happens under devices.device_state_lock, held only for the
// few copies one change or one reading needs. The buffer may therefore grow
// (and move) on the window thread while the program thread is between reads.
#pragma once

#include <cstdint>
#include <mutex>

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
    uint8_t button_latches[256];  // pressed-since-read marks of controller buttons 1-256
    const char* name;
};

constexpr int32_t device_table_size = 1001;
constexpr int32_t device_history_limit = 1024;

// The input devices and the lock over their states.
struct device_table_state {
    // Devices are numbered from 1; record 0 is never used.
    input_device device_table[device_table_size] = {};
    int32_t device_count = 0;
    // Serial number the next pushed state receives.
    uint64_t state_serial = 0;
    // Guards every device's states, capacity and count, and state_serial.
    std::mutex device_state_lock;
};
extern device_table_state devices;

// Start-up: the keyboard (device 1) and the mouse (device 2), each with its
// first two states; a second start-up, as tests make, releases the earlier ones.
void init_input_devices();

// Controllers among devices 1 to devices.device_count: each owns a block of
// device-event slots, in device order.
int32_t count_controller_devices();

// Completes a device whose type, description, counts and name are filled:
// the state size, two zeroed states, in use and enabled.
void device_setup(int32_t device);

// With devices.device_state_lock held: appends a copy of the last state stamped with
// the next serial number (growing the buffer, or dropping state 0 at the
// limit) and answers its index; device_commit_state then counts it.
int32_t device_push_state(int32_t device);
void device_commit_state(int32_t device);

// State `index` of a device; devices.device_state_lock must be held.
uint8_t* device_state(const input_device& device, int32_t index);
// The parts of a state.
inline float* state_axes(uint8_t* state) { return reinterpret_cast<float*>(state); }
inline float* state_wheels(const input_device& device, uint8_t* state) {
    return reinterpret_cast<float*>(state) + device.axes;
}
inline uint8_t* state_buttons(const input_device& device, uint8_t* state) {
    return state + 4 * (device.axes + device.wheels);
}
uint64_t state_serial_of(const input_device& device, const uint8_t* state);

}  // namespace basic_runtime
