// lock_pool.h — what the lock pool (new_lock and free_lock in runtime.h)
// promises about the ids it hands out.
#pragma once

#include <cstdint>

namespace basic_runtime {

// Ids are handed out from this one upwards and never repeat, so an id below
// it (memory_blocks.h's dead_lock_id) is never a live record's.
constexpr int64_t first_lock_id = 1073741824;

}  // namespace basic_runtime
