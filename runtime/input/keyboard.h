// keyboard.h — the held-key set, the key-hit queue, the emulated BIOS
// keyboard area and the keyboard data port.
//
// Every key event reaches the runtime as one 32-bit key code (key_codes.h)
// through key_press or key_release. Writers (the window and housekeeping
// threads) are serialised among themselves; the program thread reads
// without locking.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/frame/key_codes.h"

namespace basic_runtime {

struct lock_key_state;

// The single entries for key-down and key-up events.
void key_press(int32_t code);
void key_release(int32_t code);

// 1 when the code, or its keypad twin, is held; else 0.
int32_t key_is_down(int32_t code);

// Change the held-key set only: no event, no flags.
void held_keys_add(int32_t code);
void held_keys_remove(int32_t code);

// Recomputes the keyboard status bytes 0x417, 0x418 and 0x496 of low memory.
void update_keyboard_flags();

// The code a key event carries in the key-hit queue and to key traps: keypad
// codes become the characters or cursor codes they stand for.
int32_t translated_key_code(int32_t code);

// One row of the key translation table: the PC scan code and the value for
// each shift state (0 none, 1 Shift, 2 Ctrl, 3 Alt, 4 keypad with Num Lock,
// 5 and 6 unused, 7 keypad with Num Lock and Shift). A value below 256 is a
// character, one with bits 8–15 set an extended key (scan code = value / 256),
// 0 puts nothing into the buffer.
struct key_translation_row {
    int32_t scan = 0;
    int32_t values[8] = {};
};
constexpr int32_t key_translation_rows = 528;
extern const std::array<key_translation_row, key_translation_rows> key_translation_table;

// Row of the table for a key code (200013 counts as character 0), or -1 for
// codes outside the table.
int32_t key_translation_row_of(int32_t code);

// Scan code of a modifier or lock key (Shift, Ctrl, Alt, Num Lock, Caps
// Lock, the Scroll Lock key), 0 for every other code.
int32_t modifier_scan_code(int32_t code);

// Key codes of freeglut's callbacks. `modifiers` is glutGetModifiers().
// Character keys: Ctrl+letter becomes the letter, Ctrl+J Enter, 127 Delete.
int32_t glut_character_key_code(unsigned char key, int modifiers);
// Special keys: 0 for keys the runtime ignores.
int32_t glut_special_key_code(int key);

// The keyboard data port (0x60): the oldest waiting scan code, or the last
// one read when none is waiting (0x81 before any key).
uint8_t keyboard_port_read();
// Scan codes waiting at the port, oldest first (for inspection).
int32_t keyboard_port_waiting();
// Start-up: nothing waiting, the port answers 0x81.
void init_keyboard_port();

// Takes the oldest entry of the emulated BIOS type-ahead buffer: false when
// it is empty.
bool bios_keyboard_take(uint8_t& character, uint8_t& scan);

// Start-up from the lock and modifier keys that are on or held: Scroll Lock
// state, held modifiers pressed, Caps and Num Lock pressed, status bytes
// refreshed, and the key-hit queue emptied of those presses.
void keyboard_startup(const lock_key_state& state);

// Brings the Scroll, Caps and Num Lock states in step with the system's
// toggles: Scroll Lock silently, Caps and Num Lock as a press or a release.
// Does nothing when the state could not be read.
void watch_lock_keys(const lock_key_state& state);

// Full reset of the keyboard state (tests): nothing held or queued, no
// release to swallow, the port at 0x81, the status bytes clear and the BIOS
// buffer empty.
void reset_keyboard();

}  // namespace basic_runtime
