// event_slots.cpp — arming, switching and dispatching key, device and timer events.
#include "runtime/frame/event_slots.h"
#include "runtime/api/errors.h"
#include "runtime/api/events.h"
#include "runtime/api/program.h"

#include <algorithm>

#include "runtime/frame/checkpoint.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/key_codes.h"
#include "runtime/frame/timer_events.h"

namespace basic_runtime {

// Holds the key and device slots. Timer slots are reached through timer_slot.
event_tables_state event_tables;

namespace {

// Null until set_event_handler_runner is called. Until then run_handler runs nothing, but the
// dispatch still takes one count off the pending slot.
event_handler_runner handler_runner = nullptr;
// A device or key handler is running; its kind is not dispatched again meanwhile.
bool device_event_active = false;
bool key_event_active = false;

void run_handler(int32_t handler, int64_t value) {
    if (handler_runner) handler_runner(handler, value);
}

// On with a count still pending sets event_flag, so an occurrence kept while stopped runs at the
// next dispatch. Off drops every count.
void switch_slot(event_slot_state& slot, event_action action) {
    switch (action) {
        case event_on:
            slot.state.store(event_state::on, std::memory_order_relaxed);
            if (slot.pending.load(std::memory_order_relaxed))
                event_flag.store(1, std::memory_order_relaxed);
            break;
        case event_off:
            slot.state.store(event_state::off, std::memory_order_relaxed);
            slot.pending.store(0, std::memory_order_relaxed);
            break;
        case event_stop:
            slot.state.store(event_state::stopped, std::memory_order_relaxed);
            // Stop collapses any count to one: three unhandled occurrences leave one, to run when
            // the slot is switched on again.
            if (slot.pending.load(std::memory_order_relaxed))
                slot.pending.store(1, std::memory_order_relaxed);
            break;
        case event_free:  // timer slots only
            break;
    }
}

// The count is cleared before the new handler is stored, so no earlier occurrence runs it. The
// state is left alone, so an off slot stays off until it is switched on.
void arm_slot(event_slot_state& slot, int32_t handler, int64_t value) {
    slot.pending.store(0, std::memory_order_relaxed);
    slot.value = value;
    slot.handler.store(handler, std::memory_order_relaxed);
}

// A slot is ready only with a handler, the state on and a count above zero. Stopped slots keep
// their count until they are switched on.
bool slot_ready(const event_slot_state& slot) {
    return slot.handler.load(std::memory_order_relaxed) != 0 &&
           slot.state.load(std::memory_order_relaxed) == event_state::on &&
           slot.pending.load(std::memory_order_acquire) != 0;
}

// Runs one ready slot; false when none is ready.
bool run_one_device_event() {
    // Only the blocks of controllers that exist are scanned, at most 256. For example, two
    // controllers scan slots 0 to 511.
    const int32_t blocks = std::min(event_tables.controller_device_count, device_event_blocks);
    for (int32_t block = 0; block < blocks; ++block) {
        for (int32_t i = 0; i < 256; ++i) {
            device_event_slot& slot = event_tables.device_slots[block * 256 + i];
            // While a device handler runs, for example when a dispatch happens inside it, no other
            // device slot is started.
            if (!slot_ready(slot) || device_event_active) continue;
            device_event_active = true;
            // One occurrence is taken off before the handler runs, so one counted during the
            // handler stays pending.
            slot.pending.fetch_sub(1, std::memory_order_relaxed);
            run_handler(slot.handler.load(std::memory_order_relaxed), slot.value);
            device_event_active = false;
            // Returns after a single handler, so event_dispatch can recheck in_handler before the
            // next one.
            return true;
        }
    }
    return false;
}

bool run_one_key_event() {
    // Slot 0 is skipped. arm_key_event rejects it, so it never gets a handler.
    for (int32_t i = 1; i < key_event_slot_count; ++i) {
        key_event_slot& slot = event_tables.key_slots[i];
        if (!slot_ready(slot) || key_event_active) continue;
        key_event_active = true;
        slot.pending.fetch_sub(1, std::memory_order_relaxed);
        run_handler(slot.handler.load(std::memory_order_relaxed), slot.value);
        key_event_active = false;
        return true;
    }
    return false;
}

// Every due timer runs in this one pass. While its handler runs, the timer is marked running, so a
// dispatch nested in the handler skips it. Afterwards sleep_wake_flag is raised.
void run_timer_events() {
    for (int32_t n = 0; n < timer_slot_count(); ++n) {
        timer_event_slot& slot = timer_slot(n);
        if (!slot.in_use.load(std::memory_order_relaxed) ||
            slot.handler.load(std::memory_order_relaxed) == 0 ||
            slot.state.load(std::memory_order_relaxed) != event_state::on ||
            slot.pending.load(std::memory_order_acquire) != timer_pending::due)
            continue;
        slot.pending.store(timer_pending::running, std::memory_order_relaxed);
        run_handler(slot.handler.load(std::memory_order_relaxed), slot.value);
        slot.pending.store(timer_pending::none, std::memory_order_release);
        timers.sleep_wake_flag.store(1, std::memory_order_relaxed);
    }
}

// While the program's error handler runs, event_dispatch starts no event of any kind.
bool in_handler() { return in_error_handler.load(std::memory_order_relaxed) != 0; }

// Device slot of a code and device, or -1 when the pair selects none.
// Returns -2 for an argument out of range.
int32_t device_slot_index(int32_t code, int32_t device, bool device_given) {
    // For example, code 6 with no device given has bit 2 set, which selects device 2 and code 4,
    // giving index 4/4 + 256 = 257. An odd code gives -2.
    if (code < 0 || code > 65535 || (code & 1)) return -2;
    if (device_given) {
        if (device < 1 || device > 65535) return -2;
    } else {
        device = (code & 2) ? 2 : 1;
        code &= ~2;
    }
    // Codes of 1024 or more, or devices above 256, are valid but have no slot. Arming or switching
    // them does nothing.
    if (device > device_event_blocks || code >= 1024) return -1;
    return code / 4 + (device - 1) * 256;
}

}  // namespace

void set_event_handler_runner(event_handler_runner runner) { handler_runner = runner; }

void event_dispatch() {
    // Device events run first, then key events, then timers. Each loop stops as soon as a handler
    // has started the error handler.
    if (!in_handler())
        while (run_one_device_event() && !in_handler()) {}
    if (!in_handler())
        while (run_one_key_event() && !in_handler()) {}
    if (!in_handler()) run_timer_events();
}

void init_key_event_codes() {
    // F1 to F10 go to slots 1 to 10, with codes 0x100 apart starting at key_code::f1.
    for (int32_t slot = 1; slot <= 10; ++slot)
        event_tables.key_slots[slot].key_code = key_code::f1 + (slot - 1) * 0x100;
    // The cursor keys also fire for the keypad digit that carries their arrow.
    constexpr auto keypad = [](int32_t digit) { return key_code::keypad_digit_0 + digit; };
    const struct {
        int32_t slot, key_code, second_code;
    } cursor_keys[] = {{11, key_code::up, keypad(8)},    {12, key_code::left, keypad(4)},
                       {13, key_code::right, keypad(6)}, {14, key_code::down, keypad(2)},
                       {30, key_code::f11, 0},           {31, key_code::f12, 0}};
    for (const auto& k : cursor_keys) {
        event_tables.key_slots[k.slot].key_code = k.key_code;
        event_tables.key_slots[k.slot].second_code = k.second_code;
    }
}

void clear_event_slots() {
    auto clear = [](event_slot_state& s) {
        s.handler = 0;
        s.value = 0;
        s.state = event_state::off;
        s.pending = 0;
    };
    // Besides handler, value, state and count, each key slot also loses its user key.
    for (auto& s : event_tables.key_slots) {
        clear(s);
        s.user_key.store(user_key_definition{0, 0}, std::memory_order_relaxed);
    }
    for (auto& s : event_tables.device_slots) clear(s);
    // Clears the re-entry guards too, so the next dispatch is not blocked by a handler that never
    // returned.
    device_event_active = key_event_active = false;
}

void restart_key_event_slots() {
    for (int32_t i = 1; i < key_event_slot_count; ++i) {
        key_event_slot& s = event_tables.key_slots[i];
        s.handler.store(0, std::memory_order_relaxed);
        s.state.store(event_state::off, std::memory_order_relaxed);
        s.pending.store(0, std::memory_order_relaxed);
    }
}

void arm_key_event(int32_t slot, int32_t handler, int64_t value) {
    if (error_pending()) return;
    // Slot 0 is rejected here, though switch_key_event accepts it.
    if (slot < 1 || slot >= key_event_slot_count)
        return raise_error(error_code::illegal_function_call);
    arm_slot(event_tables.key_slots[slot], handler, value);
}

void switch_key_event(int32_t slot, int32_t action) {
    if (error_pending()) return;
    // The accepted range runs from event_on to event_stop, so event_free is refused for key slots.
    if (slot < 0 || slot >= key_event_slot_count || action < event_on || action > event_stop)
        return raise_error(error_code::illegal_function_call);
    const auto switched = static_cast<event_action>(action);
    // Slot 0 switches every key slot, slot 0 included.
    if (slot == 0) {
        for (auto& s : event_tables.key_slots) switch_slot(s, switched);
    } else {
        switch_slot(event_tables.key_slots[slot], switched);
    }
}

void arm_device_event(int32_t code, int32_t handler, int64_t value, int32_t device,
                      int32_t passed) {
    if (error_pending()) return;
    // The arm_device_given bit of passed says whether a device was supplied. Without it, the
    // device comes from bit 2 of the code.
    int32_t index = device_slot_index(code, device, passed & arm_device_given);
    if (index == -2) return raise_error(error_code::illegal_function_call);
    if (index >= 0) arm_slot(event_tables.device_slots[index], handler, value);
}

void switch_device_event(int32_t code, int32_t action, int32_t device, int32_t passed) {
    if (error_pending()) return;
    if (action < event_on || action > event_stop)
        return raise_error(error_code::illegal_function_call);
    const auto switched = static_cast<event_action>(action);
    // Without a code, the action applies to all 65536 device slots, and the device argument is
    // ignored.
    if (!(passed & switch_code_given)) {
        for (auto& s : event_tables.device_slots) switch_slot(s, switched);
        return;
    }
    int32_t index = device_slot_index(code, device, passed & switch_device_given);
    if (index == -2) return raise_error(error_code::illegal_function_call);
    if (index >= 0) switch_slot(event_tables.device_slots[index], switched);
}

}  // namespace basic_runtime
