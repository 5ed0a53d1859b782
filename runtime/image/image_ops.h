// image_ops.h — helpers shared by the image statements and functions.
#pragma once

#include <cstdint>

#include "runtime/frame/error_codes.h"
#include "runtime/image/image_record.h"

namespace basic_runtime {

// The slot an operation with an optional image handle works on: the handle's
// image when one was given, else image_table.destination_image. 0 (error raised) for a
// bad handle.
inline int32_t target_slot(int32_t handle, int32_t given) {
    return given ? resolve_handle(handle) : image_table.destination_slot;
}

// The record of target_slot, or null after an error.
inline image_record* target_image(int32_t handle, int32_t given) {
    const int32_t slot = target_slot(handle, given);
    return slot == 0 ? nullptr : image_at(slot);
}

inline bool is_32_bit(const image_record& r) { return r.bytes_per_pixel == 4; }

// Text grid of an image: rows (height for text images, height ÷ font height
// otherwise, an unknown font counting as one pixel high) and columns (width,
// width ÷ font width, or width pixels for a proportional font).
int32_t text_grid_rows(const image_record& image);
int32_t text_grid_columns(const image_record& image);

}  // namespace basic_runtime
