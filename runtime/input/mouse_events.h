// mouse_events.h — the mouse as the window reports it: buttons, wheel steps,
// pointer positions and raw movement. Each appends messages to the current
// mouse queue and changes the mouse device. Called on the window thread and
// by the housekeeping thread's scripted input.
#pragma once

#include <cstdint>

namespace basic_runtime {

// Buttons 1 left, 2 middle, 3 right, 4 wheel up, 5 wheel down, at window
// position (x, y).
void mouse_press(int32_t button, int32_t x, int32_t y);
void mouse_release(int32_t button, int32_t x, int32_t y);
// The pointer is at window position (x, y).
void mouse_motion(int32_t x, int32_t y);
// Raw relative movement of the pointing device (dx, dy), not both 0.
void mouse_raw_motion(int32_t dx, int32_t dy);

}  // namespace basic_runtime
