// modifier_keys.h — the six modifier keys (left and right Ctrl, Shift and
// Alt) kept in step with the system.
//
// The window sees a key's press and release only while it has the keyboard:
// Alt held in the window and let go elsewhere would stay held for ever. So
// the six keys are compared with the system's state when the window gets the
// focus and before each key event, and every difference is reported as a
// press or a release, each change once.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "runtime/input/keyboard.h"

namespace basic_runtime {

// The six keys, in the order their changes are reported.
constexpr std::array<int32_t, 6> modifier_key_codes = {
    key_code::left_ctrl,   key_code::right_ctrl, key_code::left_shift,
    key_code::right_shift, key_code::left_alt,   key_code::right_alt,
};
// Held or not, in the order of modifier_key_codes.
using modifier_keys = std::array<bool, 6>;

// Position of a code in modifier_key_codes; -1 for any other code.
int modifier_index(int32_t code);

// What a key event tells of a pair of keys (both Ctrl, both Shift or both
// Alt keys) as they were when the key went down or up.
enum class modifier_pair : uint8_t { unknown, up, down };
struct key_event_modifiers {
    modifier_pair ctrl = modifier_pair::unknown;
    modifier_pair shift = modifier_pair::unknown;
    modifier_pair alt = modifier_pair::unknown;
};

// The keys as they are to be held for a key event. A pair the event shows up
// is let go. A pair the event shows down while neither of its keys is held
// takes the keys the system reports held, or the left key when the system no
// longer reports either (it was let go after the event). Otherwise nothing
// changes: the event is older than the system's state, and the keys' own
// events are still to come. `system` is asked only when needed.
modifier_keys modifiers_for_key_event(const modifier_keys& held, key_event_modifiers event,
                                      const std::function<modifier_keys()>& system);

// The keys held now, as the keyboard state has them.
modifier_keys held_modifier_keys();

// Reports each key whose held state differs from `wanted`: the presses first,
// then the releases, each in the order of modifier_key_codes.
void report_modifier_changes(const modifier_keys& wanted);

// The window got the focus: the keys become what the system reports (nothing
// changes when the system's state cannot be read).
void sync_modifiers_with_system();

// Before a key event: the keys as modifiers_for_key_event has them, with the
// system's state read through the platform layer.
void sync_modifiers_for_key_event(key_event_modifiers event);

// A modifier key's own press or release (code one of the six): after the
// catch-up for the event, the key is pressed unless already held, or released
// when held.
void modifier_key_event(int32_t code, bool pressed, key_event_modifiers event);

}  // namespace basic_runtime
