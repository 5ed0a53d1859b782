// events.h — ON KEY, ON device and ON TIMER: event sources armed with a
// handler and switched ON, OFF and STOP; the handlers run at checkpoints.
#pragma once

#include <cstdint>

#include "runtime/api/types.h"

namespace basic_runtime {

// Handlers of device, key and timer events are compiled routines named by a
// handler id; a program that arms events installs the routine that runs them.
using event_handler_runner = void (*)(int32_t handler_id, int64_t value);
void set_event_handler_runner(event_handler_runner runner);

// --- Keys --------------------------------------------------------------------

// ON KEY(slot) GOSUB: the handler runs with `value` when the key of the slot
// (1-10 F1-F10, 11-14 the cursor keys, 15-29 user keys, 30-31 F11-F12) is
// pressed while the slot is on; error 5 for another slot.
void arm_key_event(int32_t slot, int32_t handler, int64_t value);
// KEY(slot) ON, OFF, STOP (slot 0: every key); error 5 for another slot or action.
void switch_key_event(int32_t slot, int32_t action);

// --- Input devices -----------------------------------------------------------

// Bit of arm_device_event's `passed`: the device was given.
constexpr int32_t arm_device_given = 1;
// The handler runs with `value` when the input device reports a change of
// the element `code` (even 0-65534; without a device, bit 1 of the code
// chooses the mouse over the keyboard); error 5 for a code or device out of range.
void arm_device_event(int32_t code, int32_t handler, int64_t value, int32_t device, int32_t passed);
// Bits of switch_device_event's `passed`.
enum switch_device_passed : int32_t { switch_code_given = 1, switch_device_given = 2 };
// Switches the device event of the code (every one without a code) by an
// event_action; error 5 as for arming, or for another action.
void switch_device_event(int32_t code, int32_t action, int32_t device, int32_t passed);

// --- Timers ------------------------------------------------------------------

// ON TIMER slots. Slot 0 exists from start-up; new_timer hands out others.
int32_t new_timer();
void free_timer(int32_t slot);
// ON TIMER(interval) GOSUB: the handler runs with `value` every `interval`
// seconds while the slot is on.
void arm_timer(int32_t slot, double interval, int32_t handler, int64_t value);
// TIMER ON, OFF, STOP: any event_action; without a slot given, slot 0.
void switch_timer(int32_t slot, int32_t action, int32_t given);

}  // namespace basic_runtime
