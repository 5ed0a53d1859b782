// memory_blocks.h — the kinds of lock record and block that memory blocks
// use, and the id no lock ever carries.
#pragma once

#include <cstddef>
#include <cstdint>

namespace basic_runtime {

// lock_record::type. Only areas and images are the memory blocks' own; the
// frame owns scope locks.
constexpr int32_t lock_guards_nothing = 0;
constexpr int32_t lock_owns_area = 1;  // the area is freed with the record
constexpr int32_t lock_guards_image = 2;
constexpr int32_t lock_guards_scope = 3;

// Ids are issued from 1,073,741,824 upwards, so a block holding this one is
// never alive, whatever becomes of its lock record.
constexpr uint64_t dead_lock_id = 1073741821;

// mem_block::type.
constexpr int32_t mem_type_failed = 0;
constexpr int32_t mem_type_area = 16384;
constexpr int32_t mem_type_image_base = 3200;  // plus bytes per pixel

// Extended values fill as 32-byte patterns.
constexpr int32_t extended_pattern_length = 32;
constexpr int32_t extended_value_bytes = 10;

}  // namespace basic_runtime
