// image_statements.cpp — creating, copying and freeing images, choosing the
// source and destination, and copying whole pages.
#include <cstdlib>
#include <cstring>

#include "runtime/api/errors.h"
#include "runtime/api/images.h"
#include "runtime/api/screen.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/font_metrics.h"
#include "runtime/image/image_ops.h"

namespace basic_runtime {

namespace {

// Modes 3 to 6 and any number not in this list are refused.
bool valid_image_mode(int32_t mode) {
    return mode == 0 || mode == 1 || mode == 2 || (mode >= 7 && mode <= 13) || mode == 256 ||
           mode == 32;
}

// Frees a user image; the destination and source move to the display image first.
void discard_user_image(int32_t slot) {
    // The destination and source move to the display image before the release, so
    // image_table.destination_image and source_image never point at a record that release_slot
    // zeroes.
    if (slot == image_table.destination_slot) set_destination_slot(image_table.display_slot);
    if (slot == image_table.source_slot) set_source_slot(image_table.display_slot);
    release_image(slot);
}

// A negative handle for copy_page: out of range or unused is error 5 there.
int32_t page_copy_slot(int32_t handle) {
    // A negative handle that names no image raises an illegal function call here, where
    // resolve_handle would raise invalid handle. A non-negative value is a page number and goes
    // through resolve_handle, which creates the page on first use.
    if (handle < 0) {
        const int32_t slot = live_slot_of(handle);
        if (slot == 0) raise_error(error_code::illegal_function_call);
        return slot;
    }
    return resolve_handle(handle);
}

}  // namespace

// Returns the new image as -slot. It returns 0 after an error and -1 when create_image fails.
// Sizes of zero or less, and a given mode outside valid_image_mode, raise an illegal function
// call.
int32_t new_image(int32_t width, int32_t height, int32_t mode, int32_t mode_given) {
    if (error_pending()) return 0;
    if (width <= 0 || height <= 0 || (mode_given && !valid_image_mode(mode))) {
        raise_error(error_code::illegal_function_call);
        return 0;
    }
    // Without a mode, the destination's mode is used. Its palette, font, colours, blending switch
    // and text fill mode are copied once the image exists.
    if (!mode_given) mode = image_table.destination_image->mode;
    const int32_t slot = create_image(width, height, mode);
    if (slot == 0) return -1;
    if (!mode_given) {
        // Read after creation: the table may have moved.
        const image_record& from = *image_table.destination_image;
        image_record& to = *image_at(slot);
        if (from.palette != nullptr && to.palette != nullptr) {
            std::memcpy(to.palette, from.palette, 256 * sizeof(uint32_t));
        }
        // Every font an image can hold is one the new image accepts.
        if (font_height(from.font) > 0) apply_font(from.font, &to);
        to.foreground = from.foreground;
        to.background = from.background;
        to.clear_colour = from.clear_colour;
        to.no_blend = from.no_blend;
        to.text_fill_mode = from.text_fill_mode;
    }
    return -slot;
}

// With no mode, or the source's own mode, a plain copy is made. Mode 33 on a 32-bit image is
// passed to hardware_image_copy. Any other mode raises an illegal function call and returns -1.
int32_t copy_image(int32_t handle, int32_t mode, int32_t mode_given) {
    if (error_pending()) return 0;
    const int32_t from_slot = resolve_handle(handle);
    if (from_slot == 0) return 0;
    const image_record* from = image_at(from_slot);
    if (mode_given && mode != from->mode) {
        // Mode 33 on a 32-bit image asks for a hardware image.
        if (mode == 33 && from->mode == 32) return hardware_image_copy(handle);
        raise_error(error_code::illegal_function_call);
        return -1;
    }
    const int32_t slot = alloc_slot();
    from = image_at(from_slot);  // the table may have moved
    image_record& to = *image_at(slot);
    // The whole record is copied first. The lock, the screen-page flag and the ownership bits are
    // then cleared, and both buffer pointers are nulled, so releasing either record never frees
    // the other's buffers.
    to = *from;
    to.image_lock = nullptr;
    to.image_lock_id = 0;
    to.ownership_flags &= ~(is_screen_page | owns_pixels | owns_palette);
    to.pixels = nullptr;
    to.palette = nullptr;
    // For example, 640 x 480 at 4 bytes per pixel gives 1,228,800 bytes.
    const size_t bytes = static_cast<size_t>(from->width) * from->height * from->bytes_per_pixel;
    to.pixels = static_cast<uint8_t*>(std::malloc(bytes));
    if (to.pixels == nullptr) {
        release_slot(slot);
        return -1;
    }
    to.ownership_flags |= owns_pixels;
    // A source without pixels gives a zero-filled copy.
    if (from->pixels != nullptr)
        std::memcpy(to.pixels, from->pixels, bytes);
    else
        std::memset(to.pixels, 0, bytes);
    if (from->palette != nullptr) {
        to.palette = static_cast<uint32_t*>(std::malloc(256 * sizeof(uint32_t)));
        if (to.palette == nullptr) {
            // Here release_image is used rather than release_slot, because the copy already owns
            // its pixel buffer and that buffer must be freed.
            release_image(slot);
            return -1;
        }
        to.ownership_flags |= owns_palette;
        std::memcpy(to.palette, from->palette, 256 * sizeof(uint32_t));
    }
    return -slot;
}

// Non-negative handles are page numbers, and screen pages cannot be freed. Hardware handles go to
// the display. Without a handle, the destination image is freed.
void free_image(int32_t handle, int32_t given) {
    if (error_pending()) return;
    if (given && handle >= 0) {
        raise_error(error_code::illegal_function_call);
        return;
    }
    if (given && is_hardware_handle(handle)) {
        hardware_image_free(handle);
        return;
    }
    const int32_t slot = given ? resolve_handle(handle) : image_table.destination_slot;
    if (slot == 0) return;
    // Screen pages and the runtime's own image are refused, even when they are reached through a
    // negative handle.
    if (image_at(slot)->ownership_flags & (is_screen_page | kept_by_runtime)) {
        raise_error(error_code::illegal_function_call);
        return;
    }
    discard_user_image(slot);
}

void free_user_images() {
    // Slots 0 and 1 are reserved, so the scan starts at 2. Releasing a slot pushes it on the free
    // stack and does not lower next_unused_slot, so the bound stays fixed while the loop runs.
    for (int32_t slot = 2; slot < next_unused_slot(); ++slot) {
        const image_record& r = *image_at(slot);
        if (r.in_use && !(r.ownership_flags & (is_screen_page | kept_by_runtime)))
            discard_user_image(slot);
    }
}

void set_source(int32_t handle) {
    if (error_pending()) return;
    const int32_t slot = resolve_handle(handle);
    // If resolution fails, the current source stays as it was. A page number creates its page.
    if (slot != 0) set_source_slot(slot);
}

void set_destination(int32_t handle) {
    if (error_pending()) return;
    const int32_t slot = resolve_handle(handle);
    if (slot != 0) set_destination_slot(slot);
}

// Each handle is the negated slot number of the current image; 0 is returned after an error.
int32_t source_handle() { return error_pending() ? 0 : -image_table.source_slot; }
int32_t destination_handle() { return error_pending() ? 0 : -image_table.destination_slot; }
int32_t display_handle() { return error_pending() ? 0 : -image_table.display_slot; }

// Both images need the same bytes per pixel, width and height. For 1-byte images the destination's
// colour mask must cover the source's: mask 3 into mask 15 is accepted, and 15 into 3 is refused.
// Copying a page onto itself does nothing.
void copy_page(int32_t source, int32_t destination) {
    if (error_pending()) return;
    const int32_t from_slot = page_copy_slot(source);
    if (from_slot == 0) return;
    const int32_t to_slot = page_copy_slot(destination);
    if (to_slot == 0 || to_slot == from_slot) return;
    const image_record& from = *image_at(from_slot);
    const image_record& to = *image_at(to_slot);
    if (from.bytes_per_pixel != to.bytes_per_pixel || from.width != to.width ||
        from.height != to.height ||
        (from.bytes_per_pixel == 1 && to.colour_mask < from.colour_mask)) {
        raise_error(error_code::illegal_function_call);
        return;
    }
    const size_t bytes = static_cast<size_t>(from.width) * from.height * from.bytes_per_pixel;
    // Only the pixels are copied; the palette, cursor and graphics state of the destination stay
    // as they were.
    std::memmove(to.pixels, from.pixels, bytes);
}

}  // namespace basic_runtime
