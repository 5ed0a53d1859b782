// hardware_statements.cpp — the program thread's side of hardware images:
// making one from a 32-bit image, freeing it, and queuing puts. Nothing here
// calls OpenGL; the presenter does the drawing on the window thread.
#include <mutex>

#include "runtime/api/errors.h"
#include "runtime/api/images.h"
#include "runtime/display/hardware_images.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/image_record.h"

namespace basic_runtime {

namespace {}  // namespace

// Gives a hardware handle for a copy of a 32-bit software image. It returns -1 when an error is
// already pending, when the handle resolves to no slot, or after raising illegal_function_call for
// any other pixel size.
int32_t hardware_image_copy(int32_t handle) {
    if (error_pending()) return -1;
    const int32_t slot = resolve_handle(handle);
    if (slot == 0) return -1;
    const image_record* image = image_at(slot);
    if (image->bytes_per_pixel != 4) {
        raise_error(error_code::illegal_function_call);
        return -1;
    }
    std::lock_guard lock(hardware_images.hardware_lock);
    // Deferred with copy: there is no GL call on the program thread, and the record gets its own
    // pixels, so later changes to the software image do not reach it.
    const int32_t index =
        create_hardware_img(image->width, image->height, reinterpret_cast<uint32_t*>(image->pixels),
                            create_deferred | create_copy_pixels);
    if (index == 0) return -1;
    // A handle is the record index plus hardware_handle_base, which hardware_index_of subtracts
    // again.
    return hardware_handle_base + index;
}

void hardware_image_free(int32_t handle) {
    if (error_pending()) return;
    std::lock_guard lock(hardware_images.hardware_lock);
    const int32_t index = hardware_index_of(handle);
    if (index == 0) {
        raise_error(error_code::invalid_handle);
        return;
    }
    // The record stays in the list with valid 0, so handle lookups treat it as dead at once, while
    // deletion of its GL objects is left to the queued free request.
    hardware_img_at(index)->valid = 0;
    hgc_record request{};
    request.kind = hgc_free_request;
    request.source = index;
    enqueue_hgc(request);
}

// 0 and 1 name the two layers, and 2 and up raise illegal_function_call. Any other value must be a
// live hardware image handle, or invalid_handle is raised.
bool hardware_target_of(int32_t destination, int32_t& target) {
    if (destination == 0) {
        target = hardware_layer;
    } else if (destination == 1) {
        target = second_hardware_layer;
    } else if (destination >= 2) {
        raise_error(error_code::illegal_function_call);
        return false;
    } else {
        target = hardware_index_of(destination);
        if (target == 0) {
            raise_error(error_code::invalid_handle);
            return false;
        }
    }
    return true;
}

void queue_hardware_put(int32_t source_index, int32_t target, const float destination[4],
                        const float source[4], int32_t smooth) {
    // Blending is dropped when the source has no_blend set, or when the destination is an image
    // (target > 0) that has it; the layers have no flag of their own.
    const bool no_blend = hardware_img_at(source_index)->no_blend != 0 ||
                          (target > 0 && hardware_img_at(target)->no_blend != 0);
    hgc_record put{};
    put.kind = hgc_put_image;
    put.source = source_index;
    put.destination = target;
    put.source_points[0] = source[0];
    put.source_points[1] = source[1];
    put.source_points[2] = source[2];
    put.source_points[3] = source[3];
    // The corners go in as x and y of two points at a stride of three floats (slots 0-1 and 3-4),
    // leaving the z slots at zero.
    put.destination_points[0] = destination[0];
    put.destination_points[1] = destination[1];
    put.destination_points[3] = destination[2];
    put.destination_points[4] = destination[3];
    // Any nonzero smooth selects linear filtering.
    put.filter = smooth ? 1 : 0;
    put.blend = no_blend ? 0 : 1;
    enqueue_hgc(put);
}

void hardware_image_put(int32_t source, int32_t destination, float dx1, float dy1, float dx2,
                        float dy2, float sx1, float sy1, float sx2, float sy2, int32_t smooth) {
    if (error_pending()) return;
    // The lock covers the lookups and the enqueue together, so no record can be freed or changed
    // between them.
    std::lock_guard lock(hardware_images.hardware_lock);
    const int32_t source_index = hardware_index_of(source);
    if (source_index == 0) {
        raise_error(error_code::invalid_handle);
        return;
    }
    int32_t target = 0;
    if (!hardware_target_of(destination, target)) return;
    const float destination_rect[4] = {dx1, dy1, dx2, dy2};
    const float source_rect[4] = {sx1, sy1, sx2, sy2};
    queue_hardware_put(source_index, target, destination_rect, source_rect, smooth);
}

namespace {
// The live hardware image of a handle, with hardware_images.hardware_lock held; error 258
// and null for any other handle.
hardware_img* live_hardware_image(int32_t handle) {
    const int32_t index = hardware_index_of(handle);
    if (index == 0) {
        raise_error(error_code::invalid_handle);
        return nullptr;
    }
    return hardware_img_at(index);
}
}  // namespace

void hardware_image_set_no_blend(int32_t handle, int32_t no_blend) {
    std::lock_guard lock(hardware_images.hardware_lock);
    // The flag is stored as given; queue_hardware_put treats any nonzero value as no blending.
    if (hardware_img* image = live_hardware_image(handle)) image->no_blend = no_blend;
}

int32_t hardware_image_width(int32_t handle) {
    std::lock_guard lock(hardware_images.hardware_lock);
    // A dead handle raises invalid_handle here, and the caller then gets 0.
    const hardware_img* image = live_hardware_image(handle);
    return image == nullptr ? 0 : image->width;
}

int32_t hardware_image_height(int32_t handle) {
    std::lock_guard lock(hardware_images.hardware_lock);
    const hardware_img* image = live_hardware_image(handle);
    return image == nullptr ? 0 : image->height;
}

}  // namespace basic_runtime
