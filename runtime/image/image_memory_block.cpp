// image_memory_block.cpp — the memory block over an image's pixels, guarded
// by one lock per image that the image table releases with the image.
#include <algorithm>

#include "runtime/api/errors.h"
#include "runtime/api/memory.h"
#include "runtime/core/memory_blocks.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/image_record.h"

namespace basic_runtime {

namespace {

// The lock of blocks that could not be made. It stays out of the pool and its
// id never equals dead_lock_id, so such blocks are never alive.
lock_record failed_block_lock{0, lock_guards_nothing, nullptr};

mem_block failed_block() {
    return mem_block{nullptr, 0, dead_lock_id, &failed_block_lock, mem_type_failed, 0, -1};
}

}  // namespace

mem_block mem_of_image(int32_t handle, int32_t given) {
    if (error_pending()) return failed_block();
    int32_t slot = image_table.destination_slot;
    int32_t image = -image_table.destination_slot;
    if (given) {
        slot = resolve_handle(handle);
        if (slot == 0) return failed_block();
        image = handle < 0 ? handle : -slot;
    }
    image_record* record = image_at(slot);
    if (record == nullptr || !record->in_use || record->pixels == nullptr) {
        raise_error(error_code::invalid_handle);
        return failed_block();
    }
    // One lock per image, shared by all its blocks; the image table releases
    // it with the image.
    if (record->image_lock_id == 0) {
        lock_record* lock = new_lock();
        lock->type = lock_guards_image;
        lock->pointer = record->pixels;
        record->image_lock = lock;
        record->image_lock_id = static_cast<uint64_t>(lock->id);
    }
    const int32_t bytes_per_pixel = record->bytes_per_pixel;
    // Up to 4 x 65535 x 65535 bytes: a larger image is reachable up to the
    // longest block there is.
    const int64_t bytes = int64_t{bytes_per_pixel} * record->width * record->height;
    return mem_block{record->pixels,
                     static_cast<int32_t>(std::min<int64_t>(bytes, INT32_MAX)),
                     record->image_lock_id,
                     record->image_lock,
                     mem_type_image_base + bytes_per_pixel,
                     bytes_per_pixel,
                     image};
}

}  // namespace basic_runtime
