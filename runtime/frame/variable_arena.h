// variable_arena.h — start-up and inspection of the variable arena.
#pragma once

#include <cstddef>

namespace basic_runtime {

constexpr size_t first_arena_block_size = 1048576;

// Start-up: the first block.
void init_variable_arena();

// Size of the current block.
size_t arena_block_size();

}  // namespace basic_runtime
