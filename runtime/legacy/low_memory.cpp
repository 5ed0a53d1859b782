// low_memory.cpp — storage of the emulated real-mode memory.
#include "runtime/legacy/low_memory.h"

uint8_t low_memory[low_memory_size];
