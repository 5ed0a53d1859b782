// event_slots.h — the key and device event slots run by the checkpoint.
#pragma once

#include <atomic>
#include <cstdint>

namespace basic_runtime {

struct event_slot_state {
    std::atomic<int32_t> handler{0};  // 0 = none
    int64_t value = 0;                // passed to the handler
    std::atomic<uint8_t> state{0};    // 0 off, 1 on, 2 stopped
    std::atomic<uint8_t> pending{0};  // occurrences not yet handled
};

struct key_event_slot : event_slot_state {
    int32_t key_code = 0;     // code of the trapped key
    int32_t second_code = 0;  // the runtime's own code for the same key, or 0
};

using device_event_slot = event_slot_state;

constexpr int32_t key_event_slot_count = 32;
constexpr int32_t device_event_slot_count = 65536;
constexpr int32_t device_event_blocks = 256;

extern key_event_slot key_event_slots[key_event_slot_count];
extern device_event_slot device_event_slots[device_event_slot_count];
// Controllers among the input devices: the k-th, in device order, owns block
// k of the device-event slots. The input module keeps the count as it sets
// devices up.
extern int32_t controller_device_count;

// Start-up: the key codes of the function and cursor keys in the ON KEY table.
void init_key_event_codes();

// Resets every slot to its start-up state (used by tests and restart).
void clear_event_slots();

}  // namespace basic_runtime
