// font_metrics.h — width, height and option bits of every font, by font handle.
//
// The built-in fonts 8, 14 and 16 are 8 pixels wide; 9, 15 and 17 are their
// 16-pixel-wide forms for text screens. Loaded fonts take handles from 32 up.
#pragma once

#include <cstdint>
#include <vector>

namespace basic_runtime {

// Entries of each table until fonts are loaded (handles 0-48).
constexpr int32_t initial_font_handles = 49;

// The metric tables, indexed by font handle.
struct font_metrics_state {
    // Pixels; 0 = proportional.
    std::vector<int32_t> font_width_table = std::vector<int32_t>(initial_font_handles, 0);
    // Pixels.
    std::vector<int32_t> font_height_table = std::vector<int32_t>(initial_font_handles, 0);
    // 1 bold, 2 italic, 4 underline, 8 no blending, 16 monospace, 32 unicode.
    std::vector<int32_t> font_flags_table = std::vector<int32_t>(initial_font_handles, 0);
    // Handle of a loaded font in the font back-end; 0 = none (a free handle).
    std::vector<int64_t> font_backend_table = std::vector<int64_t>(initial_font_handles, 0);
};
extern font_metrics_state font_metrics;

constexpr int32_t font_flag_bold = 1;
constexpr int32_t font_flag_italic = 2;
constexpr int32_t font_flag_underline = 4;
constexpr int32_t font_flag_dont_blend = 8;
constexpr int32_t font_flag_monospace = 16;
constexpr int32_t font_flag_unicode = 32;

// Lowest handle a loaded font can have.
constexpr int32_t first_loaded_font = 32;

// All four tables back to handles 0-48, zeroed, with the six built-in fonts.
void init_font_metrics();

// A handle from 32 up whose back-end entry is set.
bool is_loaded_font(int32_t handle);
// Option bits of a font; 0 for a handle outside the tables.
int32_t font_flags(int32_t handle);

// Width and height of a font; 0 for a handle outside the tables.
int32_t font_width(int32_t handle);
int32_t font_height(int32_t handle);

}  // namespace basic_runtime
