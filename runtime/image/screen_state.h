// screen_state.h — state of the emulated screen shared by the screen-mode and
// width statements, start-up and text output.
#pragma once

#include <cstdint>

namespace basic_runtime {

// Text grid requested by the width statement for the next text screen; -1 = none.
extern int32_t pending_text_cols, pending_text_rows, pending_text_font;
// Page number last made active; 0 after every mode change.
extern int32_t last_active_page;
// Set by start-up after its first screen-mode call; while set, text output may
// enlarge the screen. Cleared when the program changes the screen itself.
extern int32_t startup_screen;
// Page 0 is a user image that the screen-mode statement made the screen.
extern int32_t screen_from_image;

// The soft-key line on the screen's last text row (program thread): KEY ON is
// in force; the line is shown; the key texts or the screen changed and the
// line must be redrawn.
extern int32_t key_line_on;
extern int32_t key_line_shown;
extern int32_t key_line_dirty;

// The first text pages lie back to back in text_memory; the mode 13 screen's
// pixels are vga_memory. Images over them do not own their pixels.
constexpr int32_t text_memory_size = 65536;
constexpr int32_t vga_memory_size = 64000;
extern uint8_t text_memory[text_memory_size];
extern uint8_t vga_memory[vga_memory_size];

// Start-up: SCREEN 0 with only the mode given, then startup_screen is set.
void init_screen();
// The whole image state as start-up leaves it before its built-in images:
// font metrics, an empty image table, the palettes and the text screen.
void init_images();
// Start-up: the two built-in 32-bit images (16 x 16 and 32 x 32).
void create_builtin_images();
extern int32_t builtin_image_handles[2];

// Discards every screen page but page 0 (clearing their page_table entries);
// a discarded display image is replaced by page 0, a discarded source or
// destination by the display image.
void discard_other_pages();

}  // namespace basic_runtime
