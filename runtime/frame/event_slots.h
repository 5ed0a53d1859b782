// event_slots.h — the key and device event slots run by the checkpoint.
#pragma once

#include <atomic>
#include <cstdint>

namespace basic_runtime {

// Whether a slot's events run: off drops them, on counts them for the
// handler, stopped keeps one for when the slot is switched on again.
enum class event_state : uint8_t { off = 0, on = 1, stopped = 2 };

struct event_slot_state {
    std::atomic<int32_t> handler{0};  // 0 = none
    int64_t value = 0;                // passed to the handler
    std::atomic<event_state> state{event_state::off};
    std::atomic<uint8_t> pending{0};  // occurrences not yet handled
};

// A user-defined key: the PC scan code to match (0 = none) and the modifier
// bits it requires (user_shift_bits). One word, so that the window thread
// never sees the scan code of one definition with the flags of another;
// aligned as one, so that every compiler stores and loads it inline (clang
// calls the atomic library for a pair of bytes at any address).
struct alignas(2) user_key_definition {
    uint8_t scan_code;
    uint8_t shift_flags;
};

// The key codes are set once at start-up, before the other threads run. The
// user key is written by KEY n, text$ on the program thread and read by the
// key-trap stage on the window thread. The soft-key texts of slots 1-10, 30
// and 31 are kept by soft_key_texts.h.
struct key_event_slot : event_slot_state {
    int32_t key_code = 0;     // translated code of the trapped key, 0 = none
    int32_t second_code = 0;  // untranslated code that also fires the slot, 0 = none
    std::atomic<user_key_definition> user_key{user_key_definition{0, 0}};
};
static_assert(std::atomic<user_key_definition>::is_always_lock_free);

// Bits of a user key's shift flags.
namespace user_shift_bits {
constexpr uint8_t shift = 0x03;  // either bit: a Shift key
constexpr uint8_t ctrl = 0x04;
constexpr uint8_t alt = 0x08;
constexpr uint8_t num_lock = 0x20;
constexpr uint8_t caps_lock = 0x40;
constexpr uint8_t extended = 0x80;  // the key is a grey (extended) key
}  // namespace user_shift_bits

using device_event_slot = event_slot_state;

constexpr int32_t key_event_slot_count = 32;
constexpr int32_t device_event_slot_count = 65536;
constexpr int32_t device_event_blocks = 256;

// The key and device event slots.
struct event_tables_state {
    key_event_slot key_slots[key_event_slot_count];
    device_event_slot device_slots[device_event_slot_count];
    // Controllers among the input devices: the k-th, in device order, owns
    // block k of the device-event slots. The input module keeps the count as
    // it sets devices up.
    int32_t controller_device_count = 0;
};
extern event_tables_state event_tables;

// Start-up: the key codes of the function and cursor keys in the ON KEY table.
void init_key_event_codes();

// Resets every slot to its start-up state: no handler, off, nothing pending,
// no user key (tests).
void clear_event_slots();

// Restart of the program: key slots 1-31 lose their handler, state and
// pending count; key codes, user keys and soft-key texts stay.
void restart_key_event_slots();

}  // namespace basic_runtime
