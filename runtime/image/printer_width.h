// printer_width.h — characters per printer line (1-255), set by the width statement.
#pragma once

#include <cstdint>

namespace basic_runtime {

extern int32_t printer_width;

}  // namespace basic_runtime
