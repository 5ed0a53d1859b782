// screen_state.h — state of the emulated screen shared by the screen-mode and
// width statements, start-up and text output.
#pragma once

#include <cstdint>

namespace basic_runtime {

// The first text pages lie back to back in text_memory; the mode 13 screen's
// pixels are vga_memory. Images over them do not own their pixels.
constexpr int32_t text_memory_size = 65536;
constexpr int32_t vga_memory_size = 64000;

// The emulated screen's state beyond its images, owned by the screen-mode
// statement.
struct screen_state {
    // Text grid requested by the width statement for the next text screen; -1 = none.
    int32_t pending_text_cols = -1, pending_text_rows = -1, pending_text_font = -1;
    // Page number last made active; 0 after every mode change.
    int32_t last_active_page = 0;
    // Set by start-up after its first screen-mode call; while set, text output may
    // enlarge the screen. Cleared when the program changes the screen itself.
    int32_t startup_screen = 0;
    // Page 0 is a user image that the screen-mode statement made the screen.
    int32_t screen_from_image = 0;

    // The soft-key line on the screen's last text row (program thread): KEY ON is
    // in force; the line is shown; the key texts or the screen changed and the
    // line must be redrawn.
    int32_t key_line_on = 0;
    int32_t key_line_shown = 0;
    int32_t key_line_dirty = 0;

    alignas(16) uint8_t text_memory[text_memory_size] = {};
    alignas(16) uint8_t vga_memory[vga_memory_size] = {};
};
extern screen_state emulated_screen;

// Start-up: SCREEN 0 with only the mode given, then emulated_screen.startup_screen is set.
void init_screen();
// The whole image state as start-up leaves it before its built-in images:
// font metrics, an empty image table, the palettes and the text screen.
void init_images();
// Start-up: the two built-in 32-bit images (16 x 16 and 32 x 32).
void create_builtin_images();
extern int32_t builtin_image_handles[2];

// Discards every screen page but page 0 (clearing their image_table.page_table entries);
// a discarded display image is replaced by page 0, a discarded source or
// destination by the display image.
void discard_other_pages();

}  // namespace basic_runtime
