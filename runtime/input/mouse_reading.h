// mouse_reading.h — window positions of mouse messages as page coordinates.
#pragma once

#include <cstdint>

namespace basic_runtime {

// Through the presenter's current mapping back into the frame, limited to
// the frame shown and to the display page: a pixel on graphics pages, a
// 1-based column or row with a fraction on text pages.
float mouse_page_x(int32_t window_x);
float mouse_page_y(int32_t window_y);

}  // namespace basic_runtime
