// box_fill.cpp — the box fill in the destination's coordinate system, clipped
// to its view (the pixel rectangle fill itself is a pixel helper, pixels.cpp).
#include <algorithm>

#include "runtime/graphics/graphics.h"
#include "runtime/image/image_record.h"

namespace basic_runtime {

void fill_box(float x1, float y1, float x2, float y2, uint32_t colour) {
    const image_record* image = image_table.destination_image;
    const pixel_point a = map_point(image, x1, y1);
    const pixel_point b = map_point(image, x2, y2);
    const int32_t left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const int32_t top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    const graphics_state& g = image->gfx;
    if (right < g.view_x1 || left > g.view_x2 || bottom < g.view_y1 || top > g.view_y2) return;
    fill_pixel_rect(std::max(left, g.view_x1), std::max(top, g.view_y1), std::min(right, g.view_x2),
                    std::min(bottom, g.view_y2), colour);
}

}  // namespace basic_runtime
