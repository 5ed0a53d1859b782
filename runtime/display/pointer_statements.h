// pointer_statements.h — the pointer's shape as the program last chose it.
#pragma once

#include <cstdint>

namespace basic_runtime {

// The window library's cursor id that showing the pointer uses (1, the arrow,
// until the program names a shape).
extern int32_t mouse_cursor_shape;

}  // namespace basic_runtime
