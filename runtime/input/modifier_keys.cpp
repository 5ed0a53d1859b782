// modifier_keys.cpp — the six modifier keys kept in step with the system.
#include "runtime/input/modifier_keys.h"

#include <optional>
#include <utility>

#include "runtime/platform/key_state.h"

namespace basic_runtime {

namespace {

// Index of the left key of each pair in modifier_key_codes.
constexpr int ctrl_pair = 0;
// Each pair's right key sits at the index after its left key, so the three pairs fill indices 0-5
// with no gap.
constexpr int shift_pair = 2;
constexpr int alt_pair = 4;

// The system's view of the six keys; none when it cannot be read.
std::optional<modifier_keys> read_system_modifiers() {
    const lock_key_state state = read_lock_key_state();
    // An unreadable state becomes an empty optional: sync_modifiers_with_system then changes
    // nothing, while system_modifier_keys treats it as nothing held.
    if (!state.available) return std::nullopt;
    return modifier_keys{state.left_ctrl_held,   state.right_ctrl_held, state.left_shift_held,
                         state.right_shift_held, state.left_alt_held,   state.right_alt_held};
}

// The same, with nothing held when it cannot be read.
modifier_keys system_modifier_keys() { return read_system_modifiers().value_or(modifier_keys{}); }

}  // namespace

// A linear search over the six codes in modifier_key_codes, so the index it returns also indexes
// modifier_keys.
int modifier_index(int32_t code) {
    for (int i = 0; i < 6; ++i)
        if (modifier_key_codes[i] == code) return i;
    return -1;
}

modifier_keys modifiers_for_key_event(const modifier_keys& held, key_event_modifiers event,
                                      const std::function<modifier_keys()>& system) {
    modifier_keys wanted = held;
    std::optional<modifier_keys> now;
    const std::pair<int, modifier_pair> pairs[] = {
        {ctrl_pair, event.ctrl}, {shift_pair, event.shift}, {alt_pair, event.alt}};
    // Pairs the event marks unknown fall through both branches and keep their held state.
    for (const auto& [left, state] : pairs) {
        const int right = left + 1;
        if (state == modifier_pair::up) {
            wanted[left] = wanted[right] = false;
        } else if (state == modifier_pair::down && !held[left] && !held[right]) {
            // The system is read at most once per call, and only when some pair shows down with
            // neither key held.
            if (!now) now = system();
            // Shift shown down, neither held: if the system reports only right Shift, wanted is
            // left off and right on; if it reports neither, left on and right off; if both, both
            // on.
            wanted[left] = (*now)[left] || !(*now)[right];
            wanted[right] = (*now)[right];
        }
    }
    return wanted;
}

modifier_keys held_modifier_keys() {
    modifier_keys held{};
    // Any nonzero answer from key_is_down counts as held.
    for (int i = 0; i < 6; ++i) held[i] = key_is_down(modifier_key_codes[i]) != 0;
    return held;
}

void report_modifier_changes(const modifier_keys& wanted) {
    // The held state is read once, so presses reported by the first loop do not change what the
    // release loop compares against.
    const modifier_keys held = held_modifier_keys();
    for (int i = 0; i < 6; ++i)
        if (wanted[i] && !held[i]) key_press(modifier_key_codes[i]);
    for (int i = 0; i < 6; ++i)
        if (!wanted[i] && held[i]) key_release(modifier_key_codes[i]);
}

void sync_modifiers_with_system() {
    if (const auto system = read_system_modifiers()) report_modifier_changes(*system);
}

void sync_modifiers_for_key_event(key_event_modifiers event) {
    report_modifier_changes(
        modifiers_for_key_event(held_modifier_keys(), event, system_modifier_keys));
}

void modifier_key_event(int32_t code, bool pressed, key_event_modifiers event) {
    const int index = modifier_index(code);
    // Codes outside the six are ignored without any catch-up.
    if (index < 0) return;
    modifier_keys wanted =
        modifiers_for_key_event(held_modifier_keys(), event, system_modifier_keys);
    // The key's own event overrides the catch-up for that key; if the key already matches,
    // report_modifier_changes reports nothing for it, so a repeated press of a held key is not
    // reported again.
    wanted[index] = pressed;
    report_modifier_changes(wanted);
}

}  // namespace basic_runtime
