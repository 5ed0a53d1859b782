// screen.h — the emulated screen: SCREEN and WIDTH, its pages, and how its
// frames reach the window (the display statement, automatic display, the
// display rate, the code page of loaded fonts).
#pragma once

#include <cstdint>

#include "runtime/api/types.h"

namespace basic_runtime {

// --- Screen mode and pages ---------------------------------------------------

enum screen_passed : int32_t {
    screen_mode_given = 1,
    screen_colour_switch_given = 2,
    screen_active_page_given = 4,
    screen_visual_page_given = 8,
};
// SCREEN mode, colour switch, active page, visual page: mode 0-2 and 7-13, or
// an image handle (below 0) that becomes the screen. Everything is checked
// before anything changes: error 5 for a mode or page out of range, 258 for a
// handle that names no image.
void screen_mode(int32_t mode, int32_t colour_switch, int32_t active_page, int32_t visual_page,
                 int32_t fifth, int32_t passed);
// WIDTH columns, rows on device 0 the screen (error 5 for a size the mode
// cannot take) or 2 the printer.
enum width_flags : int32_t { width_columns_given = 1, width_rows_given = 2 };
void text_width(int32_t device, int32_t columns, int32_t rows, int32_t flags);
// Restart from the top: text screen 80 x 25 on page 0, default palette, colours 7 on 0.
void reset_screen();

// The image handle of the visual page.
int32_t display_handle();
// PCOPY source, destination: one page's pixels onto another of the same
// size and pixel size (error 5 otherwise).
void copy_page(int32_t source, int32_t destination);

// --- Frames ------------------------------------------------------------------

// The display statement: with auto display on, waits until the next frame has
// been closed; otherwise makes the frame on the calling thread.
void display_now();
// Turns auto display off: shows the screen's last state once more, then the
// program makes its frames itself with display_now. Does nothing while the
// screen is hidden. Used before a fatal message too.
void stop_auto_display();
// Hands frame making back to the runtime, which redraws at the display rate.
void auto_display_on();
// action 1: automatic rate; action 2: `rate` redisplays per second (1 and up,
// at most 200 used; error 5 below 1).
void display_rate_setting(int32_t action, double rate);

// Unicode code point drawn for a character code (0-255) by loaded fonts;
// error 5 for a code point outside 0-65535 or a code outside 0-255.
void set_codepage_entry(int32_t code_point, int32_t character);
int32_t codepage_entry(int32_t character);

}  // namespace basic_runtime
