// paint.cpp — PAINT: breadth-first flood fill bounded by a border colour and the view.
#include "runtime/runtime.h"

namespace basic_runtime {

void graphics_paint(float, float, uint32_t, uint32_t, uint32_t, int32_t) {}

}  // namespace basic_runtime
