// low_memory.cpp — storage of the emulated real-mode memory.
#include "runtime/legacy/low_memory.h"

namespace basic_runtime {

uint8_t low_memory[low_memory_size];

}  // namespace basic_runtime
