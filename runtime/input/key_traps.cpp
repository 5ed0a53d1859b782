// key_traps.cpp — the key-trap stage of key_press: user-defined keys first,
// then the standard keys of the slots, then soft keys. Traps take precedence
// over soft keys, so a function key with a running trap types nothing.
#include "runtime/input/key_traps.h"

#include <string>

#include "runtime/api/program.h"
#include "runtime/frame/event_slots.h"
#include "runtime/input/keyboard.h"
#include "runtime/input/soft_key_texts.h"
#include "runtime/input/suppressed_releases.h"

namespace basic_runtime {

std::atomic<uint8_t> soft_key_injecting{0};

namespace {

// What the trap stage needs to know of the pressed key.
struct pressed_key {
    int32_t scan;      // PC scan code, 0 = none
    uint8_t modifier;  // the user_shift_bits the key itself stands for
    bool extended;     // a grey key
};

int32_t scan_code_of(int32_t code) {
    const int32_t row = key_translation_row_of(code);
    if (row < 0) return modifier_scan_code(code);
    const key_translation_row& r = key_translation_table[static_cast<size_t>(row)];
    if (row < 256) return r.scan;
    return r.values[0] != 0 ? r.scan : 0;  // keypad and two-byte codes with a row
}

uint8_t modifier_category_of(int32_t code) {
    switch (code) {
        case key_code::right_shift:
        case key_code::left_shift: return user_shift_bits::shift;
        case key_code::right_ctrl:
        case key_code::left_ctrl: return user_shift_bits::ctrl;
        case key_code::right_alt:
        case key_code::left_alt: return user_shift_bits::alt;
        case key_code::num_lock: return user_shift_bits::num_lock;
        case key_code::caps_lock: return user_shift_bits::caps_lock;
        default: return 0;
    }
}

bool is_extended(int32_t code) {
    switch (code) {
        case key_code::left:
        case key_code::up:
        case key_code::right:
        case key_code::down:
        case key_code::insert:
        case key_code::home:
        case key_code::page_up:
        case key_code::delete_key:
        case key_code::end:
        case key_code::page_down:
        case key_code::keypad_divide:
        case key_code::keypad_enter:
        case key_code::right_ctrl:
        case key_code::right_alt: return true;
        default: return false;
    }
}

bool either_down(int32_t a, int32_t b) { return key_is_down(a) || key_is_down(b); }

// A user key's flags against the keys held now. The modifier the pressed key
// itself is (it is already held) is left out of the comparison.
bool user_key_matches(uint8_t flags, const pressed_key& key) {
    const struct {
        uint8_t bits;
        bool held;
    } pairs[] = {
        {user_shift_bits::shift, either_down(key_code::right_shift, key_code::left_shift)},
        {user_shift_bits::ctrl, either_down(key_code::right_ctrl, key_code::left_ctrl)},
        {user_shift_bits::alt, either_down(key_code::right_alt, key_code::left_alt)},
    };
    for (const auto& p : pairs)
        if (!(key.modifier & p.bits) && ((flags & p.bits) != 0) != p.held) return false;
    const struct {
        uint8_t bit;
        int32_t code;
    } locks[] = {{user_shift_bits::num_lock, key_code::num_lock},
                 {user_shift_bits::caps_lock, key_code::caps_lock}};
    for (const auto& l : locks)
        if (!(key.modifier & l.bit) && (flags & l.bit) && !key_is_down(l.code)) return false;
    return ((flags & user_shift_bits::extended) != 0) == key.extended;
}

bool armed(const key_event_slot& slot) {
    return slot.state.load(std::memory_order_relaxed) != event_state::off &&
           slot.handler.load(std::memory_order_relaxed) != 0;
}

// The slot's own key: its key code against the translated code, its second
// code against the code as pressed.
bool is_slot_key(const key_event_slot& slot, int32_t code, int32_t translated) {
    return (slot.key_code != 0 && slot.key_code == translated) ||
           (slot.second_code != 0 && slot.second_code == code);
}

// One occurrence: counted while the slot is on, remembered as one while it is
// stopped; the checkpoint runs the handler.
void fire(key_event_slot& slot, int32_t code) {
    if (slot.state.load(std::memory_order_relaxed) == event_state::on)
        slot.pending.fetch_add(1, std::memory_order_release);
    else
        slot.pending.store(1, std::memory_order_release);
    event_flag.store(1, std::memory_order_release);
    record_suppressed_release(code);
}

key_event_slot* matching_user_key(const pressed_key& key) {
    if (key.scan == 0) return nullptr;
    for (key_event_slot& slot : event_tables.key_slots) {
        const user_key_definition user = slot.user_key.load(std::memory_order_relaxed);
        if (user.scan_code == key.scan && armed(slot) && user_key_matches(user.shift_flags, key))
            return &slot;
    }
    return nullptr;
}

key_event_slot* matching_standard_key(int32_t code, int32_t translated) {
    for (key_event_slot& slot : event_tables.key_slots)
        if (armed(slot) && is_slot_key(slot, code, translated)) return &slot;
    return nullptr;
}

// Types the soft key's text, each character pressed and released; false when
// no soft key with a text belongs to the key.
bool expand_soft_key(int32_t code, int32_t translated) {
    for (int32_t i = 0; i < key_event_slot_count; ++i) {
        if (!is_slot_key(event_tables.key_slots[i], code, translated)) continue;
        const std::string text = soft_key_text(i);
        if (text.empty()) continue;
        record_suppressed_release(code);
        for (const char ch : text) {
            const int32_t c = static_cast<uint8_t>(ch);
            soft_key_injecting.store(1, std::memory_order_relaxed);
            key_press(c);
            key_release(c);
            soft_key_injecting.store(0, std::memory_order_relaxed);
        }
        return true;
    }
    return false;
}

}  // namespace

bool key_trap_stage(int32_t code, int32_t translated) {
    const pressed_key key{scan_code_of(code), modifier_category_of(code), is_extended(code)};
    key_event_slot* slot = matching_user_key(key);
    if (slot == nullptr) slot = matching_standard_key(code, translated);
    if (slot != nullptr) {
        fire(*slot, code);
        return true;
    }
    return expand_soft_key(code, translated);
}

}  // namespace basic_runtime
