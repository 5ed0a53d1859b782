// view_mapping.cpp — placement of the frame in the window.
#include "runtime/display/view_mapping.h"

#include <cmath>

namespace basic_runtime {

// The mapping is chosen in three steps. First, the settings decide whether the frame is scaled,
// whether its aspect is kept and whether it is smoothed. Second, a window of exactly the frame's
// size short-cuts to one to one. Third, the frame is placed unscaled at the top left, letterboxed,
// or stretched over the whole window.
view_mapping compute_view_mapping(int32_t frame_width, int32_t frame_height, int32_t window_width,
                                  int32_t window_height, const view_settings& settings) {
    bool scaled = false;
    bool keep_aspect = false;
    int32_t smooth = 0;
    // Full-screen mode takes precedence over the resize mode. Only full-screen mode 2 keeps the
    // aspect; resizing always stretches.
    if (settings.fullscreen_mode > 0) {
        scaled = true;
        keep_aspect = settings.fullscreen_mode == 2;
        smooth = settings.fullscreen_smooth;
    } else if (settings.resize_mode > 0) {
        scaled = true;
        smooth = settings.resize_mode == 2 ? 1 : 0;
    }

    view_mapping m;
    m.letterbox = letterbox_none;
    m.smooth = smooth;
    m.frame_width = frame_width;
    m.frame_height = frame_height;
    // This holds even when the settings ask for scaling or smoothing, so an exact fit is never
    // filtered.
    if (window_width == frame_width && window_height == frame_height) {
        // Exactly the frame's size: one to one, never filtered.
        m.x1 = 0;
        m.y1 = 0;
        m.x2 = frame_width - 1;
        m.y2 = frame_height - 1;
        m.view_width = frame_width;
        m.view_height = frame_height;
        m.scale_x = 1.0f;
        m.scale_y = 1.0f;
        m.smooth = 0;
        return m;
    }

    const float window_aspect =
        static_cast<float>(window_width) / static_cast<float>(window_height);
    const float frame_aspect = static_cast<float>(frame_width) / static_cast<float>(frame_height);
    // Unscaled, the frame keeps its own size at the window's top left, so the scale stays 1.
    if (!scaled) {
        m.x1 = 0;
        m.y1 = 0;
        m.x2 = frame_width - 1;
        m.y2 = frame_height - 1;
    } else if (keep_aspect && window_aspect != frame_aspect) {
        // For example, a 640x400 frame (1.6) in a 1000x500 window (2.0) gives w = 800, x1 = 500 -
        // 400 = 100 and x2 = 899, with 100-pixel bars on each side and a scale of 1.25.
        if (window_aspect > frame_aspect) {
            const auto w = static_cast<int32_t>(static_cast<float>(window_height) * frame_aspect);
            m.x1 = window_width / 2 - w / 2;
            m.x2 = m.x1 + w - 1;
            m.y1 = 0;
            m.y2 = window_height - 1;
            m.letterbox = letterbox_left_right;
        } else {
            // For example, a 640x400 frame in an 800x800 window gives h = 500, y1 = 400 - 250 =
            // 150 and y2 = 649.
            const auto h = static_cast<int32_t>(static_cast<float>(window_width) / frame_aspect);
            m.y1 = window_height / 2 - h / 2;
            m.y2 = m.y1 + h - 1;
            m.x1 = 0;
            m.x2 = window_width - 1;
            m.letterbox = letterbox_top_bottom;
        }
    } else {
        m.x1 = 0;
        m.y1 = 0;
        m.x2 = window_width - 1;
        m.y2 = window_height - 1;
    }
    // The inclusive bounds give the size, so the scales are measured from the area actually
    // covered and not from the window.
    m.view_width = m.x2 - m.x1 + 1;
    m.view_height = m.y2 - m.y1 + 1;
    m.scale_x = static_cast<float>(m.view_width) / static_cast<float>(frame_width);
    m.scale_y = static_cast<float>(m.view_height) / static_cast<float>(frame_height);
    return m;
}

pixel_rect frame_to_window(const view_mapping& m, float x1, float y1, float x2, float y2) {
    pixel_rect r;
    // nearbyint rounds halves to even in the default rounding mode.
    r.x1 = static_cast<int32_t>(std::nearbyint(x1 * m.scale_x)) + m.x1;
    r.y1 = static_cast<int32_t>(std::nearbyint(y1 * m.scale_y)) + m.y1;
    // For example, at a scale of 1.25 the two frame pixels 0..1 give 2.5 + 0.99 = 3.49, so a width
    // of 3 (window x 0..2). The rectangle starting at frame x 2 begins at nearbyint(2.5) = 2, so
    // the two overlap and never leave a gap.
    const auto width = static_cast<int32_t>((std::fabs(x2 - x1) + 1.0f) * m.scale_x + 0.99f);
    const auto height = static_cast<int32_t>((std::fabs(y2 - y1) + 1.0f) * m.scale_y + 0.99f);
    r.x2 = r.x1 + width - 1;
    r.y2 = r.y1 + height - 1;
    return r;
}

}  // namespace basic_runtime
