// memory_blocks.h — the kinds of block that memory blocks use, and the id
// no lock ever carries. The kinds of lock record (lock_kind) are public:
// areas and images are the memory blocks' own, scope locks the compiled
// program's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/frame/lock_pool.h"

namespace basic_runtime {

// Below the first id the lock pool hands out, so a block holding this one is
// never alive, whatever becomes of its lock record.
constexpr uint64_t dead_lock_id = 1073741821;
static_assert(dead_lock_id < static_cast<uint64_t>(first_lock_id));

// mem_block::type.
constexpr int32_t mem_type_failed = 0;
constexpr int32_t mem_type_area = 16384;
constexpr int32_t mem_type_image_base = 3200;  // plus bytes per pixel

// Extended values fill as 32-byte patterns.
constexpr int32_t extended_pattern_length = 32;
constexpr int32_t extended_value_bytes = 10;

}  // namespace basic_runtime
