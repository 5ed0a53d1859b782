// printer_width.cpp — characters per printer line; the printer output reads it.
#include "runtime/text/printer_width.h"

int32_t printer_width = 80;
