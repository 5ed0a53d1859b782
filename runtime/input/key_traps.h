// key_traps.h — matching each key press against the ON KEY slots: traps on
// the function and cursor keys, user-defined keys (KEY 15-29), and soft keys
// that type their text.
//
// The stage runs inside key_press (window thread, housekeeping thread for the
// lock keys), under the keyboard's writer lock. It reads the slots that the
// program thread arms and switches, and adds to their pending counts, which
// the checkpoint takes down on the program thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace basic_runtime {

// 1 while the characters of a soft key are fed through key_press and
// key_release: those presses skip the trap stage.
extern std::atomic<uint8_t> soft_key_injecting;

// Called by key_press with the key's code and its translated code; true when
// the press was consumed (a trap fired or a soft key typed its text): it then
// goes neither into the key-hit queue nor into the BIOS buffer, and its
// release is swallowed.
bool key_trap_stage(int32_t code, int32_t translated);

}  // namespace basic_runtime
