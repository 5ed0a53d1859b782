// printer_width.cpp — characters per printer line; the printer output reads it.
#include "runtime/image/printer_width.h"

namespace basic_runtime {

int32_t printer_width = 80;

}  // namespace basic_runtime
