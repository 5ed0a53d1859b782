// key_codes.h — the runtime's key codes: the one 32-bit value a key event
// carries, which key traps compare, the key-hit queue holds and the held-key
// set keeps. A character key is its character (1–255); a key the PC gives a
// two-byte code is its scan code times 256; the others are named here.
#pragma once

#include <cstdint>

namespace basic_runtime::key_code {

constexpr int32_t character_zero = 200013;  // the character 0; code 0 is never stored

// Two-byte codes: the scan code times 256.
constexpr int32_t f1 = 0x3B00;  // F1–F10 follow one scan code apart
constexpr int32_t f11 = 0x8500;
constexpr int32_t f12 = 0x8600;
constexpr int32_t home = 0x4700;
constexpr int32_t up = 0x4800;
constexpr int32_t page_up = 0x4900;
constexpr int32_t left = 0x4B00;
constexpr int32_t keypad_centre = 0x4C00;
constexpr int32_t right = 0x4D00;
constexpr int32_t end = 0x4F00;
constexpr int32_t down = 0x5000;
constexpr int32_t page_down = 0x5100;
constexpr int32_t insert = 0x5200;
constexpr int32_t delete_key = 0x5300;

constexpr int32_t pause = 100019;
constexpr int32_t ctrl_break_key = 100296;  // acts as break while Ctrl is held
constexpr int32_t num_lock = 100300;        // held while Num Lock is on
constexpr int32_t caps_lock = 100301;       // held while Caps Lock is on
constexpr int32_t scroll_lock_key = 100302;
constexpr int32_t right_shift = 100303;
constexpr int32_t left_shift = 100304;
constexpr int32_t right_ctrl = 100305;
constexpr int32_t left_ctrl = 100306;
constexpr int32_t right_alt = 100307;
constexpr int32_t left_alt = 100308;
constexpr int32_t sys_req = 100317;
constexpr int32_t break_key = 100318;  // Ctrl+Pause

// The keypad with Num Lock on: the digits, then its symbol keys and Enter.
constexpr int32_t keypad_digit_0 = 100256;  // 100256 + digit
constexpr int32_t keypad_point = 100266;
constexpr int32_t keypad_divide = 100267;
constexpr int32_t keypad_multiply = 100268;
constexpr int32_t keypad_minus = 100269;
constexpr int32_t keypad_plus = 100270;
constexpr int32_t keypad_enter = 100271;
// The keypad with Num Lock off: 200000 + the digit key's position in
// Insert, End, Down, PgDn, Left, centre, Right, Home, Up, PgUp, Delete.
constexpr int32_t keypad_insert = 200000;
constexpr int32_t keypad_delete = 200010;

constexpr int32_t scroll_lock_state = 200011;  // held while Scroll Lock is on
constexpr int32_t insert_mode = 200012;        // held while insert mode is on

}  // namespace basic_runtime::key_code
