// window.h — the window the screen shows in: its title, visibility, place,
// full screen and resizing, the order of its layers, the text console, and
// input sent to the desktop.
#pragma once

#include <cstdint>

#include "runtime/api/types.h"

namespace basic_runtime {

// --- Title and visibility ----------------------------------------------------

void set_window_title(rt_string* title);
// The window is hidden or shown; a program that starts hidden opens its
// window when it first shows the screen.
void hide_screen();
void show_screen();
int32_t screen_hidden_function();  // -1 while hidden

// --- Place and size ----------------------------------------------------------

// Top-left corner of the window's frame on the desktop.
int32_t window_x_function();
int32_t window_y_function();
// mode 1 centres the window on the desktop, 2 moves it to (x, y); 0 and 3
// raise error 5. Does nothing in full screen.
void move_window(int32_t x, int32_t y, int32_t mode);
// mode 0 or 2 full screen stretched, 1 windowed, 3 full screen with square
// pixels; options bit 0 smooths the picture.
void full_screen(int32_t mode, int32_t options);
int32_t full_screen_function();  // 0 windowed, 1 stretched, 2 square pixels
// mode 1 lets the user resize the window, 2 makes it follow the screen's size
// again; scaling 0 off, 1 stretch, 2 smooth stretch.
enum resize_passed : int32_t { resize_mode_given = 1, resize_scaling_given = 2 };
void resize_setting(int32_t mode, int32_t scaling, int32_t passed);
// -1 once after each resize by the user (only while resizing is allowed),
// and the size the user gave the window.
int32_t resize_event_function();
int32_t resize_width_function();
int32_t resize_height_function();
// Size of the window area the screen is drawn in.
int32_t view_width_function();
int32_t view_height_function();

// --- Layers ------------------------------------------------------------------

// Layers by position, back to front: 1 software screen, 2 hardware layer,
// 3 second hardware layer, 4 OpenGL layer, 0 none (error 5 for another value
// or a layer named twice). The preset form takes 1 (OpenGL layer behind),
// 2 (OpenGL layer on top), 3 (OpenGL layer only).
void set_display_order(int32_t first, int32_t second, int32_t third, int32_t fourth);
void set_display_order_preset(int32_t preset);

// --- The text console --------------------------------------------------------

// Title and visibility (1 show, other values hide) of the text console of a
// program translated with one; nothing otherwise.
void set_console_title(rt_string* title);
void console_visibility(int32_t mode);

// --- The desktop -------------------------------------------------------------

// A left click at the desktop pixel (x, y), and typing on the desktop.
void screen_click(int32_t x, int32_t y);
void screen_print(rt_string* text);

}  // namespace basic_runtime
