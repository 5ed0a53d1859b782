// memory_blocks.cpp — memory blocks over fresh areas, address ranges and
// variables, and every access through them checked against the guarding
// lock's id and the block's range. Blocks over image pixels are made by the
// image module (image_memory_block.cpp).
#include "runtime/core/memory_blocks.h"
#include "runtime/api/errors.h"
#include "runtime/api/memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/frame/error_codes.h"
#include "runtime/frame/scratch_areas.h"

namespace basic_runtime {

namespace {

// A block of one byte elements under a new lock that guards nothing yet.
mem_block area_block() {
    lock_record* lock = new_lock();
    lock->type = lock_guards_nothing;  // a reused record keeps its old type
    lock->pointer = nullptr;
    return mem_block{nullptr, 0, static_cast<uint64_t>(lock->id), lock, mem_type_area, 1, -1};
}

bool alive(const mem_block& block) {
    return block.lock != nullptr && static_cast<uint64_t>(block.lock->id) == block.lock_id;
}

// True when the length bytes from address lie inside the block. Worked in
// distances from the block's first byte, so no sum can wrap around.
bool inside(const mem_block& block, const void* address, int64_t length) {
    if (length < 0 || block.size < 0) return false;
    const uintptr_t start = reinterpret_cast<uintptr_t>(block.offset);
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    if (at < start) return false;
    const uint64_t into = at - start;
    const auto size = static_cast<uint64_t>(block.size);
    return into <= size && static_cast<uint64_t>(length) <= size - into;
}

template <typename T>
void fill_with(const mem_block& block, void* address, int64_t length, T value) {
    mem_fill(block, address, length, &value, sizeof value);
}

template <typename T>
void fill_raw_with(void* address, int64_t length, T value) {
    mem_fill_raw(address, length, &value, sizeof value);
}

// The 10 bytes of an extended value followed by zeros.
struct extended_pattern {
    uint8_t bytes[extended_pattern_length] = {};
    explicit extended_pattern(long double value) {
        std::memcpy(bytes, &value, extended_value_bytes);
    }
};

}  // namespace

mem_block mem_new(int32_t size) {
    mem_block block = area_block();
    if (error_pending()) {
        block.type = mem_type_failed;
        return block;
    }
    if (size < 0) {
        raise_error(error_code::illegal_function_call);
        return block;
    }
    if (size == 0) {
        // Not null, so the program sees a made block; never dereferenced.
        block.offset = reinterpret_cast<uint8_t*>(uintptr_t{1});
        return block;
    }
    void* area = std::malloc(static_cast<size_t>(size));
    if (area == nullptr) return block;  // size 0 tells the program
    block.offset = static_cast<uint8_t*>(area);
    block.size = size;
    block.lock->type = lock_owns_area;
    block.lock->pointer = area;
    return block;
}

mem_block mem_over(void* address, int32_t size) {
    mem_block block = area_block();
    if (size < 0 || error_pending()) {
        block.type = mem_type_failed;
        if (size < 0) raise_error(error_code::invalid_memory_size);
        return block;
    }
    block.offset = static_cast<uint8_t*>(address);
    block.size = size;
    return block;
}

mem_block mem_of_variable(void* address, int32_t size, int32_t type, int32_t element_size,
                          lock_record* lock) {
    // Without a lock the block counts as never initialised.
    const uint64_t lock_id = lock != nullptr ? static_cast<uint64_t>(lock->id) : 0;
    return mem_block{static_cast<uint8_t*>(address), size, lock_id, lock, type, element_size, -1};
}

void mem_free(mem_block& block) {
    if (error_pending()) return;
    if (block.lock == nullptr) {
        raise_error(error_code::memory_not_initialized);
        return;
    }
    if (!alive(block)) {
        raise_error(error_code::memory_already_freed);
        return;
    }
    // Image and scope locks live as long as what they guard.
    if (block.lock->type == lock_guards_nothing || block.lock->type == lock_owns_area)
        free_lock(block.lock);
    // This copy stays dead even when the record is handed out again.
    block.lock_id = dead_lock_id;
}

int32_t mem_alive(mem_block block) {
    if (error_pending()) return 0;
    return alive(block) ? -1 : 0;
}

void* mem_access(mem_block block, void* address, int64_t length) {
    // No early return while an error is pending: the caller dereferences what
    // comes back, so it is always the checked address or a scratch area.
    if (alive(block) && inside(block, address, length)) return address;
    if (block.lock == nullptr) {
        raise_error(error_code::memory_not_initialized);
    } else if (!alive(block)) {
        raise_error(error_code::memory_freed);
    } else {
        raise_error(error_code::memory_region_out_of_range);
    }
    return scratch_area(length);
}

void mem_fill(mem_block block, void* address, int64_t length, const void* pattern,
              int64_t pattern_length) {
    if (error_pending()) return;
    if (block.lock == nullptr) {
        raise_error(error_code::memory_not_initialized);
    } else if (!alive(block)) {
        raise_error(error_code::memory_freed);
    } else if (length < 0 || pattern_length <= 0) {
        raise_error(error_code::invalid_memory_size);
    } else if (!inside(block, address, length)) {
        raise_error(error_code::memory_region_out_of_range);
    } else {
        mem_fill_raw(address, length, pattern, pattern_length);
    }
}

void mem_fill_raw(void* address, int64_t length, const void* pattern, int64_t pattern_length) {
    if (error_pending() || length <= 0 || pattern_length <= 0) return;
    auto* out = static_cast<uint8_t*>(address);
    const auto total = static_cast<size_t>(length);
    if (pattern_length == 1) {
        std::memset(out, *static_cast<const uint8_t*>(pattern), total);
        return;
    }
    // One copy of the pattern, then the filled part doubles: it always holds
    // whole patterns, so the repetition continues seamlessly.
    size_t done = std::min(total, static_cast<size_t>(pattern_length));
    std::memmove(out, pattern, done);
    while (done < total) {
        const size_t chunk = std::min(done, total - done);
        std::memcpy(out + done, out, chunk);
        done += chunk;
    }
}

void mem_copy(mem_block source, void* source_address, int64_t length, mem_block destination,
              void* destination_address) {
    if (error_pending()) return;
    if (source.lock == nullptr || destination.lock == nullptr) {
        if (source.lock == nullptr && destination.lock == nullptr) {
            raise_error(error_code::both_memories_not_initialized);
        } else if (destination.lock == nullptr) {
            raise_error(error_code::destination_memory_not_initialized);
        } else {
            raise_error(error_code::source_memory_not_initialized);
        }
        return;
    }
    const bool source_alive = alive(source), destination_alive = alive(destination);
    const bool source_inside = inside(source, source_address, length);
    const bool destination_inside = inside(destination, destination_address, length);
    if (source_alive && destination_alive && source_inside && destination_inside) {
        if (length > 0)
            std::memmove(destination_address, source_address, static_cast<size_t>(length));
        return;
    }
    if (!source_alive && !destination_alive) {
        raise_error(error_code::both_memories_freed);
    } else if (!source_alive) {
        raise_error(error_code::source_memory_freed);
    } else if (!destination_alive) {
        raise_error(error_code::destination_memory_freed);
    } else if (length < 0) {
        raise_error(error_code::invalid_memory_size);
    } else if (!source_inside) {
        raise_error(destination_inside ? error_code::source_region_out_of_range
                                       : error_code::both_regions_out_of_range);
    } else {
        raise_error(error_code::destination_region_out_of_range);
    }
}

void mem_fill_byte(mem_block block, void* address, int64_t length, int8_t value) {
    fill_with(block, address, length, value);
}
void mem_fill_integer(mem_block block, void* address, int64_t length, int16_t value) {
    fill_with(block, address, length, value);
}
void mem_fill_long(mem_block block, void* address, int64_t length, int32_t value) {
    fill_with(block, address, length, value);
}
void mem_fill_integer64(mem_block block, void* address, int64_t length, int64_t value) {
    fill_with(block, address, length, value);
}
void mem_fill_single(mem_block block, void* address, int64_t length, float value) {
    fill_with(block, address, length, value);
}
void mem_fill_double(mem_block block, void* address, int64_t length, double value) {
    fill_with(block, address, length, value);
}
void mem_fill_extended(mem_block block, void* address, int64_t length, long double value) {
    const extended_pattern pattern(value);
    mem_fill(block, address, length, pattern.bytes, extended_pattern_length);
}
void mem_fill_offset(mem_block block, void* address, int64_t length, intptr_t value) {
    fill_with(block, address, length, value);
}

void mem_fill_raw_byte(void* address, int64_t length, int8_t value) {
    fill_raw_with(address, length, value);
}
void mem_fill_raw_integer(void* address, int64_t length, int16_t value) {
    fill_raw_with(address, length, value);
}
void mem_fill_raw_long(void* address, int64_t length, int32_t value) {
    fill_raw_with(address, length, value);
}
void mem_fill_raw_integer64(void* address, int64_t length, int64_t value) {
    fill_raw_with(address, length, value);
}
void mem_fill_raw_single(void* address, int64_t length, float value) {
    fill_raw_with(address, length, value);
}
void mem_fill_raw_double(void* address, int64_t length, double value) {
    fill_raw_with(address, length, value);
}
void mem_fill_raw_extended(void* address, int64_t length, long double value) {
    const extended_pattern pattern(value);
    mem_fill_raw(address, length, pattern.bytes, extended_pattern_length);
}
void mem_fill_raw_offset(void* address, int64_t length, intptr_t value) {
    fill_raw_with(address, length, value);
}

}  // namespace basic_runtime
