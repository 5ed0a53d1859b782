// synthetic_input.h — clicks and keystrokes sent to the desktop through
// the XTest extension, on a display connection of this layer's own, so any
// thread may send them. Each returns false when no X display can be had.
#pragma once

#include <cstdint>

namespace basic_runtime {

// A left click (press, release) at the desktop pixel (x, y).
bool send_desktop_click(int32_t x, int32_t y);

// Keystrokes for the bytes: 9, 8, 13 as Tab, Backspace and Enter; other bytes
// 1-26 as Ctrl with the letter (byte + 64); 0 followed by a second byte as an
// extended key (15 Shift+Tab, 71 Home, 72 Up, 73 Page Up, 75 Left, 77 Right,
// 79 End, 80 Down, 81 Page Down, 82 Insert, 83 Delete; others ignored);
// 32-126 as the key the keyboard layout gives for the character, with Shift
// held around it when the layout needs it. Other bytes are ignored.
bool send_desktop_keys(const uint8_t* bytes, int32_t length);

}  // namespace basic_runtime
