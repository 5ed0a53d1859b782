// device_feeds.h — what the window's events change in the keyboard and
// mouse devices of the device table. Called on the window thread (and the
// housekeeping thread's scripted input); each change is pushed and committed
// under devices.device_state_lock.
#pragma once

#include <cstdint>

namespace basic_runtime {

// A key of the keyboard device went down or up: scan is the PC scan code
// with 0x100 for extended keys (0-511). A key already down gives no new
// state (auto-repeat), nor does releasing a key that is up.
void keyboard_device_key(int32_t scan, bool pressed);

// The mouse device: button 0 left, 1 middle, 2 right; the wheel's one step
// (-1 up, +1 down) followed by its return to 0; the two axes (-1 to 1).
void mouse_device_button(int32_t button, bool down);
void mouse_device_wheel_step(float step);
void mouse_device_axes(float x, float y);

}  // namespace basic_runtime
