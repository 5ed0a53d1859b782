// printer_width.h — characters per printer line (1-255), set by the width statement.
#pragma once

#include <cstdint>

extern int32_t printer_width;
