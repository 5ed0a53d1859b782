// input.h — reading the user: INKEY$ and the key-hit queue, INPUT and LINE
// INPUT, KEY assignments, the mouse and its message queues, input devices,
// STICK and STRIG, the emulated ports (INP, WAIT); and READ from DATA.
#pragma once

#include <cstdint>

#include "runtime/api/types.h"

namespace basic_runtime {

// --- Keyboard ----------------------------------------------------------------

// INKEY$: one key from the type-ahead buffer, "" when none, CHR$(0) + scan
// code for extended keys.
rt_string* inkey_string();
// The next value of the key-hit queue: a press gives its key code, a release
// the negated code; 0 when the queue is empty. Never raises an error.
int32_t read_key_code();
// -1 while the key with this code is held, else 0; error 5 for a code below 1.
int32_t query_key_down(int32_t code);

// KEY n, text$. n = 1-10, 30, 31 (F1-F10, F11, F12): the soft key's text,
// which the key then types (shorter than 16 characters, else error 5).
// n = 15-29: a user-defined key for ON KEY(n): the last character is the PC
// scan code, the OR of the others the shift flags (1-3 Shift, 4 Ctrl, 8 Alt,
// 32 Num Lock on, 64 Caps Lock on, 128 an extended key); an empty text
// clears the key. Any other n: error 5, nothing changes.
void key_assign(int32_t n, rt_string* text);

// --- INPUT -------------------------------------------------------------------

// Targets of INPUT, filled by the compiled statement in entries 1 to n before
// it calls input_statement. type: bits 0-8 size in bits; 0x1000000 validate
// only; 0x10000000 unsigned; 0x20000000 floating point; 0x40000000 string
// (address of an rt_string), with 0x200 on target 1 for LINE INPUT.
struct input_target {
    int32_t type;
    void* address;
};
// A line holds at most 255 characters, so at most 256 fields.
constexpr int32_t input_target_limit = 256;
extern input_target input_targets[input_target_limit + 1];
constexpr int32_t input_type_validate_only = 0x1000000;
constexpr int32_t input_type_unsigned = 0x10000000;
constexpr int32_t input_type_float = 0x20000000;
constexpr int32_t input_type_string = 0x40000000;
constexpr int32_t input_type_line = 0x200;

// INPUT / LINE INPUT of n targets from the keyboard (the prompt is already
// printed): edits a line, asks again ("Redo from start") until it fits the
// targets, then stores them; new_line 1 moves to the next line after it.
void input_statement(int32_t n, int32_t new_line);
// Set by a compiled program that runs its own code while INPUT waits.
extern void (*input_wait_hook)();

// --- READ from DATA ----------------------------------------------------------

// READ from the program's DATA text; position is the byte offset of the next
// item, advanced past it and its comma. An item that cannot be read leaves
// the position at its start.
void read_data_number(const uint8_t* text, int32_t length, int32_t* position, void* address,
                      int32_t type);
void read_data_string(const uint8_t* text, int32_t length, int32_t* position, rt_string* variable);

// --- Ports -------------------------------------------------------------------

// INP and WAIT on the emulated ports 0x60 (the last scan code), 0x3C9 (the
// palette data) and 0x3DA (the vertical retrace).
int32_t read_port(int32_t port);
void wait_port(int32_t port, int32_t and_mask, int32_t xor_mask, int32_t xor_given);

// --- Mouse -------------------------------------------------------------------

// Mouse-message queues. The reading functions use the queue given (`given`
// non-zero) or else the default queue; an invalid handle is error 258. They
// read the current message, which mouse_input steps forward (-1 when it
// moved, 0 when no newer message waits).
int32_t mouse_input(int32_t queue, int32_t given);
// Page coordinates: a pixel on graphics pages, a 1-based column or row with
// a fraction on text pages.
float mouse_x(int32_t queue, int32_t given);
float mouse_y(int32_t queue, int32_t given);
// n: 1 left, 2 right, 3 middle; -1 while down.
int32_t mouse_button(int32_t n, int32_t queue, int32_t given);
// -1 a step up, 1 a step down, else 0.
int32_t mouse_wheel(int32_t queue, int32_t given);
// The movement of a relative message, in page units.
float mouse_movement_x(int32_t queue, int32_t given);
float mouse_movement_y(int32_t queue, int32_t given);
// A new queue that receives the mouse's messages from now on; its messages
// can be passed on to the queue that received them before.
int32_t mouse_queue_open();
void mouse_queue_pass(int32_t queue);
void mouse_queue_close(int32_t queue);

// The pointer: shown with a shape ("DEFAULT", "LINK", "TEXT", "CROSSHAIR",
// "VERTICAL", "HORIZONTAL", "TOPLEFT_BOTTOMRIGHT", "TOPRIGHT_BOTTOMLEFT", in
// any case; the last one chosen when none is given), hidden, or moved to a
// page position.
void mouse_show(rt_string* shape, int32_t given);
void mouse_hide();
void mouse_move(float x, float y);
// The mouse driver's interrupt 0x33 on the emulated registers AX to DX.
void mouse_interrupt(int32_t number);

// --- Input devices, STICK and STRIG ------------------------------------------

// Input devices, numbered from 1 (1 the keyboard, 2 the mouse): how many, and
// the name of one.
int32_t devices_function();
rt_string* device_name(int32_t device, int32_t given);
// Without a device: selects the device with the oldest unread change, makes
// that change current and answers its number (0 when none). With one:
// selects it and answers -1 when a change was made current, else 0.
int32_t device_input(int32_t device, int32_t given);
// Element n (1 when not given) of the selected device's current state.
int32_t device_button(int32_t n, int32_t given);
int32_t device_button_change(int32_t n, int32_t given);  // -1 went down, 1 went up
float device_axis(int32_t n, int32_t given);
float device_wheel(int32_t n, int32_t given);
// The device's number of buttons, axes and wheels (the selected one when not given).
int32_t device_last_button(int32_t device, int32_t given);
int32_t device_last_axis(int32_t device, int32_t given);
int32_t device_last_wheel(int32_t device, int32_t given);

// STICK(n) and STRIG(n) of game controllers; `given` says the controller was passed.
int32_t stick_function(int32_t n, int32_t controller, int32_t given);
int32_t strig_function(int32_t n, int32_t controller, int32_t given);

}  // namespace basic_runtime
