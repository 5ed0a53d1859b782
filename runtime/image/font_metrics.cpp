// font_metrics.cpp — the font metric tables and the built-in fonts' entries.
#include "runtime/image/font_metrics.h"

#include <cstddef>

namespace basic_runtime {

namespace {
// Any handle outside the table reads as 0, so an unknown or negative font gets zero width, height
// and flags instead of an out-of-range read.
int32_t entry(const std::vector<int32_t>& table, int32_t handle) {
    if (handle < 0 || static_cast<std::size_t>(handle) >= table.size()) return 0;
    return table[static_cast<std::size_t>(handle)];
}
}  // namespace

// Shared by the getters below and by whatever grows the tables for loaded fonts; each table starts
// with 49 zeroed entries.
font_metrics_state font_metrics;

void init_font_metrics() {
    // assign replaces the whole contents, so tables grown for loaded fonts shrink back to 49
    // entries and every back-end handle is cleared.
    font_metrics.font_width_table.assign(initial_font_handles, 0);
    font_metrics.font_height_table.assign(initial_font_handles, 0);
    font_metrics.font_flags_table.assign(initial_font_handles, 0);
    font_metrics.font_backend_table.assign(initial_font_handles, 0);
    const struct {
        int32_t handle, width, height;
    } built_in[] = {{8, 8, 8}, {14, 8, 14}, {16, 8, 16}, {9, 16, 8}, {15, 16, 14}, {17, 16, 16}};
    // Each row is handle, width, height; for example handle 15 becomes 16 wide and 14 tall. All
    // six get only the monospace flag.
    for (const auto& font : built_in) {
        const auto h = static_cast<std::size_t>(font.handle);
        font_metrics.font_width_table[h] = font.width;
        font_metrics.font_height_table[h] = font.height;
        font_metrics.font_flags_table[h] = font_flag_monospace;
    }
}

int32_t font_width(int32_t handle) { return entry(font_metrics.font_width_table, handle); }
int32_t font_height(int32_t handle) { return entry(font_metrics.font_height_table, handle); }
int32_t font_flags(int32_t handle) { return entry(font_metrics.font_flags_table, handle); }

bool is_loaded_font(int32_t handle) {
    // The size check runs before the index. A handle below 32 never counts as loaded, even if its
    // back-end entry is set.
    return handle >= first_loaded_font &&
           static_cast<std::size_t>(handle) < font_metrics.font_backend_table.size() &&
           font_metrics.font_backend_table[static_cast<std::size_t>(handle)] != 0;
}

}  // namespace basic_runtime
