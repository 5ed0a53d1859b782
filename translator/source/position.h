// position.h — a place in the source text: line and column, both from 1.
#pragma once

#include <cstdint>

namespace basic_translator {

struct position {
    uint32_t line = 0;
    uint32_t column = 0;  // byte column within the physical line
};

}  // namespace basic_translator
