// keyboard.cpp — key events into the held-key set, the key-hit queue, the
// emulated BIOS keyboard area and the keyboard data port.
//
// key_press and key_release run on the window thread and the housekeeping
// thread; a recursive lock serialises them (soft keys call back into them).
// The program thread reads the held keys, the queue and the BIOS buffer
// without that lock: values are stored before the index that publishes them.
#include "runtime/input/keyboard.h"

#include <atomic>
#include <mutex>

#include "runtime/api/errors.h"
#include "runtime/api/input.h"
#include "runtime/api/program.h"
#include "runtime/display/software_frame.h"
#include "runtime/display/window_statements.h"
#include "runtime/frame/checkpoint.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/frame/timer_events.h"
#include "runtime/input/key_traps.h"
#include "runtime/input/suppressed_releases.h"
#include "runtime/legacy/low_memory.h"
#include "runtime/platform/key_state.h"

namespace basic_runtime {

namespace {

// Recursive because key_press holds it while the trap stage feeds soft-key characters back through
// key_press and key_release, and because key_press, keyboard_startup and watch_lock_keys call
// held_keys_add, update_keyboard_flags or key_press, which take it again on the same thread.
std::recursive_mutex writer_lock;

// held_keys: a fixed set of slots (0 = free) below a high-water mark, so a
// reader never sees storage move.
constexpr int32_t held_capacity = 1024;
// Each slot holds a key code or 0. Removal zeroes a slot in place and never lowers held_used, so
// free slots can sit below the mark until held_keys_add reuses them; only reset_keyboard brings
// the mark back to 0.
std::atomic<int32_t> held_slots[held_capacity];
// Stored with release after the new slot's code, so a reader that acquires it sees a code in every
// slot below it.
std::atomic<int32_t> held_used{0};

// key_code_queue: 8192 values; empty when the indices are equal.
constexpr uint32_t queue_size = 8192;
// A ring that always leaves one slot empty, so at most 8191 values wait at once.
std::atomic<int32_t> queue_values[queue_size];
std::atomic<uint32_t> queue_write{0};
// Advanced by the reader and also by a writer dropping the oldest value of a full ring, hence
// compare-exchange on both sides.
std::atomic<uint32_t> queue_read{0};

// scan_code_buffer: the reader removes bytes, so both sides take its lock.
std::mutex port_lock;
// keyboard_port_read moves bytes down only while others wait, so byte 0 keeps the last byte read
// once the count reaches 0.
uint8_t port_bytes[256] = {0x81};
int32_t port_count = 0;

// BIOS buffer offsets (relative to 0x400) run from 30 to 60.
constexpr int32_t buffer_first = 30;
// Entries are two bytes (character, then scan code), so the slot after the entry at 60 is 62,
// which wraps to 30: a tail of 60 gives next 62, then 30.
constexpr int32_t buffer_end = 62;

// low_memory is plain bytes shared with the program thread; atomic_ref gives atomic loads and
// stores on them without changing their type.
std::atomic_ref<uint8_t> low_byte(std::size_t address) {
    return std::atomic_ref<uint8_t>(low_memory[address]);
}

bool either_down(int32_t a, int32_t b) { return key_is_down(a) || key_is_down(b); }
bool shift_down() { return either_down(key_code::right_shift, key_code::left_shift); }
bool ctrl_down() { return either_down(key_code::right_ctrl, key_code::left_ctrl); }
bool alt_down() { return either_down(key_code::right_alt, key_code::left_alt); }

// Writers are serialised by writer_lock, so queue_write has a single writer. If the
// compare-exchange fails, the reader has already moved on and a slot is free. The value is stored
// before queue_write is released, so the reader never sees the index first; for example, write
// 8191 gives next 0.
void queue_store(int32_t value) {
    const uint32_t write = queue_write.load(std::memory_order_relaxed);
    const uint32_t next = (write + 1) % queue_size;
    uint32_t read = queue_read.load(std::memory_order_acquire);
    // Full: the oldest value goes (unless the reader has just taken it).
    if (next == read) queue_read.compare_exchange_strong(read, (read + 1) % queue_size);
    queue_values[write].store(value, std::memory_order_relaxed);
    queue_write.store(next, std::memory_order_release);
}

void port_append(int32_t byte) {
    std::lock_guard guard(port_lock);
    const auto value = static_cast<uint8_t>(byte);
    // A byte equal to the last waiting one is dropped, so a held key's repeats leave one make
    // code. With 256 waiting, the oldest is shifted out to make room.
    if (port_count > 0 && port_bytes[port_count - 1] == value) return;  // auto-repeat
    if (port_count == 256) {
        for (int32_t i = 1; i < 256; ++i) port_bytes[i - 1] = port_bytes[i];
        --port_count;
    }
    port_bytes[port_count++] = value;
}

// Full when the next tail would meet the head, so one entry of the 16 positions between 30 and 60
// always stays empty and at most 15 wait; a new entry is then dropped. Both bytes are stored
// before the tail is released.
void bios_write_entry(int32_t character, int32_t scan) {
    const uint8_t tail = low_byte(bios_keyboard_tail).load(std::memory_order_relaxed);
    int32_t next = tail + 2;
    if (next == buffer_end) next = buffer_first;
    if (next == low_byte(bios_keyboard_head).load(std::memory_order_acquire)) return;  // full
    low_byte(bios_data_area + tail)
        .store(static_cast<uint8_t>(character), std::memory_order_relaxed);
    low_byte(bios_data_area + tail + 1)
        .store(static_cast<uint8_t>(scan), std::memory_order_relaxed);
    low_byte(bios_keyboard_tail).store(static_cast<uint8_t>(next), std::memory_order_release);
}

// Used for the state codes insert_mode and scroll_lock_state, whose presence in the held set
// stands for a toggle that is on rather than a physical key.
void toggle_held(int32_t code) {
    if (key_is_down(code))
        held_keys_remove(code);
    else
        held_keys_add(code);
}

bool is_keypad(int32_t code) {
    return (code >= key_code::keypad_digit_0 && code <= key_code::keypad_enter) ||
           (code >= key_code::keypad_insert && code <= key_code::keypad_delete);
}

// The emulated BIOS keyboard's share of a press: port scan code, type-ahead
// entry and the insert and Scroll Lock toggles.
void bios_press(int32_t code, bool insert_was_down, bool scroll_was_down) {
    // key_press turns a code of 0 into character_zero because 0 marks a free held slot; here it
    // goes back to 0 so that it indexes row 0.
    const int32_t c = code == key_code::character_zero ? 0 : code;
    const bool shift = shift_down(), ctrl = ctrl_down(), alt = alt_down();
    if (c >= 0 && c <= 255) {
        const auto& row = key_translation_table[c];
        // A character whose row has no scan code enters the buffer with scan 0 and sends nothing
        // to the port.
        if (row.scan == 0) {
            bios_write_entry(c, 0);
            return;
        }
        port_append(row.scan);
        // Alt wins over Ctrl, and Ctrl over Shift: with Ctrl and Shift held, column 2 is used.
        const int32_t column = alt ? 3 : ctrl ? 2 : shift ? 1 : 0;
        const int32_t value = row.values[column];
        if (value == 0) return;
        // A value of 256 or more becomes an entry with character 0 and the value's upper bits as
        // scan code; 0x1234 would give (0, 0x12).
        if (value < 256)
            bios_write_entry(value, row.scan);
        else
            bios_write_entry(0, value >> 8);
        return;
    }
    if (is_keypad(c) || c <= 65535) {
        const auto& row = key_translation_table[key_translation_row_of(c)];
        if (row.values[0] == 0) {  // a two-byte code without a row
            bios_write_entry(0, (c >> 8) & 0xFF);
            return;
        }
        port_append(row.scan);
        // Insert toggles insert mode only on a fresh press with no Alt, Shift or Ctrl;
        // insert_was_down keeps auto-repeat from toggling it again.
        if (c == key_code::insert && !insert_was_down && !alt && !shift && !ctrl) {
            toggle_held(key_code::insert_mode);
            update_keyboard_flags();
        }
        int32_t column = shift ? 1 : 0;
        // Keypad digits read the Num Lock columns, 4 or 7 with Shift. Ctrl and then Alt override
        // any column, so Alt wins when both are held.
        if (c >= key_code::keypad_digit_0 && c <= key_code::keypad_digit_0 + 10)
            column = shift ? 7 : 4;
        if (ctrl) column = 2;
        if (alt) column = 3;
        const int32_t value = row.values[column];
        if (value == 0) return;
        if ((value & 0xFF00) == 0)
            bios_write_entry(value, row.scan);
        else
            bios_write_entry(0, (value >> 8) & 0xFF);
        return;
    }
    // What remains are codes above 65535 that are not keypad keys; among these, only modifier and
    // lock keys have a scan code.
    const int32_t scan = modifier_scan_code(c);
    if (scan == 0) return;  // Pause, break, SysReq and the state codes
    port_append(scan);
    // Ctrl+Scroll Lock is a break in key_press, so only a fresh press without Ctrl toggles the
    // state. The flags are refreshed for every modifier press so that the status bytes follow
    // Shift, Ctrl and Alt.
    if (c == key_code::scroll_lock_key && !scroll_was_down && !ctrl)
        toggle_held(key_code::scroll_lock_state);
    update_keyboard_flags();
}

// A break code is the make code plus 128, so a make code of 0x2A is released as 0xAA.
void release_port_codes(int32_t code) {
    const int32_t c = code == key_code::character_zero ? 0 : code;
    if (c > 65535 && !is_keypad(c)) {
        const int32_t scan = modifier_scan_code(c);
        if (scan == 0) return;
        port_append(scan + 128);
        update_keyboard_flags();
        return;
    }
    const auto& row = key_translation_table[key_translation_row_of(c)];
    if (row.values[0] != 0) port_append(row.scan + 128);
    // Bit 7 of byte 0x418 follows the held Insert key, so its release must refresh the flags.
    if (c == key_code::insert) update_keyboard_flags();
}

}  // namespace

// Relies on the keypad codes being contiguous in the order of these tables; keypad_digit_0 + 7
// gives '7', and keypad_point gives '.'.
int32_t translated_key_code(int32_t code) {
    static constexpr int32_t keypad_symbols[6] = {'.', '/', '*', '-', '+', 13};
    static constexpr int32_t keypad_cursor[11] = {
        key_code::insert, key_code::end,           key_code::down,      key_code::page_down,
        key_code::left,   key_code::keypad_centre, key_code::right,     key_code::home,
        key_code::up,     key_code::page_up,       key_code::delete_key};
    if (code >= key_code::keypad_digit_0 && code <= key_code::keypad_digit_0 + 9)
        return code - key_code::keypad_digit_0 + '0';
    if (code >= key_code::keypad_point && code <= key_code::keypad_enter)
        return keypad_symbols[code - key_code::keypad_point];
    if (code >= key_code::keypad_insert && code <= key_code::keypad_delete)
        return keypad_cursor[code - key_code::keypad_insert];
    return code;
}

// A linear scan of the slots below the mark; after that, a character or cursor code counts as held
// while its keypad key is, so '7' is down while keypad_digit_0 + 7 is held.
int32_t key_is_down(int32_t code) {
    if (code == 0) return 0;  // never held; 0 marks a free slot
    const int32_t used = held_used.load(std::memory_order_acquire);
    for (int32_t i = 0; i < used; ++i)
        if (held_slots[i].load(std::memory_order_relaxed) == code) return 1;
    // The keypad twin: the same key with Num Lock in the other state.
    if (code >= '0' && code <= '9') return key_is_down(key_code::keypad_digit_0 + code - '0');
    switch (code) {
        case '.': return key_is_down(key_code::keypad_point);
        case '/': return key_is_down(key_code::keypad_divide);
        case '*': return key_is_down(key_code::keypad_multiply);
        case '-': return key_is_down(key_code::keypad_minus);
        case '+': return key_is_down(key_code::keypad_plus);
        case 13: return key_is_down(key_code::keypad_enter);
        default: break;
    }
    if (code >= 256 && code <= 65535) {
        // Listed in the same order as keypad_cursor in translated_key_code, so entry i pairs with
        // keypad_insert + i; only the upper byte of a two-byte code is compared.
        static constexpr int32_t twin_highs[11] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C,
                                                   0x4D, 0x47, 0x48, 0x49, 0x53};
        for (int32_t i = 0; i < 11; ++i)
            if ((code >> 8) == twin_highs[i]) return key_is_down(key_code::keypad_insert + i);
    }
    return 0;
}

// A duplicate is ignored. The first free slot below the mark is reused before the mark grows. When
// all 1024 slots are used and none is free, the code is silently not added.
void held_keys_add(int32_t code) {
    if (code == 0) return;
    std::lock_guard guard(writer_lock);
    const int32_t used = held_used.load(std::memory_order_relaxed);
    int32_t free_slot = -1;
    for (int32_t i = 0; i < used; ++i) {
        const int32_t held = held_slots[i].load(std::memory_order_relaxed);
        if (held == code) return;
        if (held == 0 && free_slot < 0) free_slot = i;
    }
    if (free_slot >= 0) {
        held_slots[free_slot].store(code, std::memory_order_relaxed);
    } else if (used < held_capacity) {
        held_slots[used].store(code, std::memory_order_relaxed);
        held_used.store(used + 1, std::memory_order_release);
    }
}

void held_keys_remove(int32_t code) {
    if (code == 0) return;
    std::lock_guard guard(writer_lock);
    const int32_t used = held_used.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < used; ++i) {
        if (held_slots[i].load(std::memory_order_relaxed) == code) {
            held_slots[i].store(0, std::memory_order_relaxed);
            return;
        }
    }
}

// Shift bits take each side separately, while the Ctrl and Alt bits of 0x417 take either side; bit
// 4 of 0x496 is always set.
void update_keyboard_flags() {
    std::lock_guard guard(writer_lock);
    auto bit = [](int32_t code, int shift) { return key_is_down(code) << shift; };
    const int32_t first = bit(key_code::right_shift, 0) | bit(key_code::left_shift, 1) |
                          (ctrl_down() << 2) | (alt_down() << 3) |
                          bit(key_code::scroll_lock_state, 4) | bit(key_code::num_lock, 5) |
                          bit(key_code::caps_lock, 6) | bit(key_code::insert_mode, 7);
    const int32_t second = bit(key_code::left_ctrl, 0) | bit(key_code::left_alt, 1) |
                           bit(key_code::sys_req, 2) | bit(key_code::pause, 3) |
                           bit(key_code::scroll_lock_key, 4) | bit(key_code::insert, 7);
    const int32_t third = bit(key_code::right_ctrl, 0) | bit(key_code::right_alt, 1) | 0x10;
    low_byte(0x417).store(static_cast<uint8_t>(first), std::memory_order_relaxed);
    low_byte(0x418).store(static_cast<uint8_t>(second), std::memory_order_relaxed);
    low_byte(0x496).store(static_cast<uint8_t>(third), std::memory_order_relaxed);
}

// The key is added to the held set first, so the trap stage and the flags already see it down. The
// break, pause, pause-ending and Alt+Enter branches never reach the traps or the queue; for
// example, Scroll Lock with Ctrl held only requests a break.
void key_press(int32_t code) {
    std::lock_guard guard(writer_lock);
    if (code == 0) code = key_code::character_zero;
    // Auto-repeat of Insert and Scroll Lock must not toggle their states.
    const bool insert_was_down = code == key_code::insert && key_is_down(key_code::insert);
    const bool scroll_was_down =
        code == key_code::scroll_lock_key && key_is_down(key_code::scroll_lock_key);
    held_keys_add(code);

    const bool ctrl = ctrl_down();
    if (code == key_code::break_key ||
        ((code == key_code::scroll_lock_key || code == key_code::ctrl_break_key) && ctrl)) {
        request_break();
    } else if (code == key_code::pause || (code == key_code::num_lock && ctrl)) {
        // Bit 0 of pause_requested asks for the pause; the event flag makes the checkpoint look at
        // it.
        checkpoint_control.pause_requested.fetch_or(1, std::memory_order_relaxed);
        event_flag.store(1, std::memory_order_release);
    } else if (checkpoint_control.pause_requested.load(std::memory_order_relaxed) & 1) {
        // Any other key ends the pause and does nothing else.
        checkpoint_control.pause_requested.fetch_and(static_cast<uint8_t>(~1),
                                                     std::memory_order_relaxed);
    } else if (code == 13 && alt_down()) {
        full_screen_cycle();
        frame_producer.force_refresh.store(1, std::memory_order_relaxed);
    } else {
        const int32_t translated = translated_key_code(code);
        // A trap or a soft key may consume the press. Soft-key characters
        // come back here (the writer lock is recursive) and skip the stage.
        const bool consumed = soft_key_injecting.load(std::memory_order_relaxed) == 0 &&
                              key_trap_stage(code, translated);
        if (!consumed) {
            queue_store(translated);
            bios_press(code, insert_was_down, scroll_was_down);
        }
    }
    // Set for every press, consumed or not, including the ones that only control pausing or
    // breaking.
    timers.sleep_wake_flag.store(1, std::memory_order_relaxed);
}

// The key leaves the held set before release_filter, so a swallowed release still marks it up.
// Releases are queued as negative codes, so releasing keypad_digit_0 + 5 queues -'5'.
void key_release(int32_t code) {
    std::lock_guard guard(writer_lock);
    if (code == 0) code = key_code::character_zero;
    held_keys_remove(code);
    const int32_t translated = translated_key_code(code);
    if (release_filter(code)) return;  // its press was consumed
    queue_store(-translated);
    release_port_codes(code);
}

// 0 means empty. The value is read before the compare-exchange; when that fails, read holds the
// current index and the loop tries again.
int32_t read_key_code() {
    for (;;) {
        uint32_t read = queue_read.load(std::memory_order_relaxed);
        if (read == queue_write.load(std::memory_order_acquire)) return 0;
        const int32_t value = queue_values[read].load(std::memory_order_relaxed);
        // Fails only when a full queue dropped this value meanwhile.
        if (queue_read.compare_exchange_weak(read, (read + 1) % queue_size,
                                             std::memory_order_relaxed))
            return value;
    }
}

// Answers -1 for held and 0 otherwise. Codes below 1 raise an illegal function call, and nothing
// is checked while an error is pending.
int32_t query_key_down(int32_t code) {
    if (error_pending()) return 0;
    if (code < 1) {
        raise_error(error_code::illegal_function_call);
        return 0;
    }
    return key_is_down(code) ? -1 : 0;
}

// With one byte waiting, nothing moves and the count drops to 0, so later reads keep returning
// that byte.
uint8_t keyboard_port_read() {
    std::lock_guard guard(port_lock);
    const uint8_t value = port_bytes[0];
    if (port_count > 0) {
        for (int32_t i = 1; i < port_count; ++i) port_bytes[i - 1] = port_bytes[i];
        --port_count;
    }
    return value;
}

int32_t keyboard_port_waiting() {
    std::lock_guard guard(port_lock);
    return port_count;
}

// Only byte 0 is reset; the bytes above it lie beyond the count and are never read.
void init_keyboard_port() {
    std::lock_guard guard(port_lock);
    port_count = 0;
    port_bytes[0] = 0x81;
}

// Mirrors bios_write_entry. Equal head and tail mean empty. Both bytes are read before the head is
// released, and a head of 60 moves to 62, which wraps to 30.
bool bios_keyboard_take(uint8_t& character, uint8_t& scan) {
    const uint8_t head = low_byte(bios_keyboard_head).load(std::memory_order_relaxed);
    if (head == low_byte(bios_keyboard_tail).load(std::memory_order_acquire)) return false;
    character = low_byte(bios_data_area + head).load(std::memory_order_relaxed);
    scan = low_byte(bios_data_area + head + 1).load(std::memory_order_relaxed);
    int32_t next = head + 2;
    if (next == buffer_end) next = buffer_first;
    low_byte(bios_keyboard_head).store(static_cast<uint8_t>(next), std::memory_order_release);
    return true;
}

// Held modifiers, and Caps and Num Lock that are on, go through key_press so that traps, flags and
// BIOS state follow. Caps and Num Lock are pressed once and stay in the held set while on. The
// final store discards every queued press.
void keyboard_startup(const lock_key_state& state) {
    std::lock_guard guard(writer_lock);
    if (state.scroll_lock_on) held_keys_add(key_code::scroll_lock_state);
    const struct {
        bool held;
        int32_t code;
    } held[] = {
        {state.scroll_lock_held, key_code::scroll_lock_key},
        {state.left_shift_held, key_code::left_shift},
        {state.right_shift_held, key_code::right_shift},
        {state.left_ctrl_held, key_code::left_ctrl},
        {state.right_ctrl_held, key_code::right_ctrl},
        {state.left_alt_held, key_code::left_alt},
        {state.right_alt_held, key_code::right_alt},
    };
    for (const auto& key : held)
        if (key.held) key_press(key.code);
    if (state.caps_lock_on) key_press(key_code::caps_lock);
    if (state.num_lock_on) key_press(key_code::num_lock);
    update_keyboard_flags();
    // The presses leave their keys down but are no key hits for the program.
    queue_read.store(queue_write.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

// Only a mismatch between the system toggle and the held set acts. Caps or Num Lock turning on
// arrives as a press, which can fire a trap or enter the queue, and turning off arrives as a
// release.
void watch_lock_keys(const lock_key_state& state) {
    if (!state.available) return;
    std::lock_guard guard(writer_lock);
    if (state.scroll_lock_on != (key_is_down(key_code::scroll_lock_state) != 0)) {
        // Scroll Lock is a state only: no key event.
        if (state.scroll_lock_on)
            held_keys_add(key_code::scroll_lock_state);
        else
            held_keys_remove(key_code::scroll_lock_state);
        update_keyboard_flags();
    }
    const struct {
        bool on;
        int32_t code;
    } toggles[] = {{state.caps_lock_on, key_code::caps_lock},
                   {state.num_lock_on, key_code::num_lock}};
    for (const auto& toggle : toggles) {
        if (toggle.on == (key_is_down(toggle.code) != 0)) continue;
        if (toggle.on)
            key_press(toggle.code);
        else
            key_release(toggle.code);
        update_keyboard_flags();
    }
}

// Runs under writer_lock so no key event interleaves. All three status bytes are cleared,
// including bit 4 of 0x496 that update_keyboard_flags sets. Head and tail both at buffer_first
// mean an empty buffer.
void reset_keyboard() {
    std::lock_guard guard(writer_lock);
    clear_suppressed_releases();
    for (auto& slot : held_slots) slot.store(0, std::memory_order_relaxed);
    held_used.store(0, std::memory_order_release);
    queue_write.store(0, std::memory_order_relaxed);
    queue_read.store(0, std::memory_order_relaxed);
    init_keyboard_port();
    for (std::size_t address : {0x417, 0x418, 0x496}) low_byte(address).store(0);
    low_memory_put_word(bios_keyboard_head, buffer_first);
    low_memory_put_word(bios_keyboard_tail, buffer_first);
}

}  // namespace basic_runtime
