// image_queries.cpp — image attributes, palette entries, fonts and text fill.
#include <cstring>

#include "runtime/api/errors.h"
#include "runtime/api/images.h"
#include "runtime/display/hardware_images.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/image_ops.h"

namespace basic_runtime {

// Hardware handles are answered by the display before any table lookup, because they name no slot.
// Any other given handle goes through target_image, and a bad one returns 0 after resolve_handle
// has raised its error. Without a handle the destination image is measured.
int32_t image_width(int32_t handle, int32_t given) {
    if (error_pending()) return 0;
    if (given && is_hardware_handle(handle)) return hardware_image_width(handle);
    const image_record* r = target_image(handle, given);
    return r == nullptr ? 0 : r->width;
}

// Follows the same path as image_width; for a text image the height is counted in rows, not
// pixels.
int32_t image_height(int32_t handle, int32_t given) {
    if (error_pending()) return 0;
    if (given && is_hardware_handle(handle)) return hardware_image_height(handle);
    const image_record* r = target_image(handle, given);
    return r == nullptr ? 0 : r->height;
}

// Text images answer 0. A 32-bit image answers 4 and every other graphics image answers 1, so
// modes with 1, 2 or 4 bits per pixel also report 1.
int32_t pixel_size(int32_t handle, int32_t given) {
    if (error_pending()) return 0;
    const image_record* r = target_image(handle, given);
    if (r == nullptr) return 0;
    if (r->is_text) return 0;
    return is_32_bit(*r) ? 4 : 1;
}

// foreground is a signed field, and the cast keeps its bits, so a negative value comes back as a
// large unsigned colour.
uint32_t default_colour(int32_t handle, int32_t given) {
    if (error_pending()) return 0;
    const image_record* r = target_image(handle, given);
    return r == nullptr ? 0 : static_cast<uint32_t>(r->foreground);
}

uint32_t background_colour(int32_t handle, int32_t given) {
    if (error_pending()) return 0;
    const image_record* r = target_image(handle, given);
    return r == nullptr ? 0 : r->background;
}

// Indexes outside 0-255 raise an illegal function call, and so do 32-bit images, which have no
// palette. Alpha is forced to 0xFF on the way out, so 0x00123456 stored by set_palette_colour
// reads back as 0xFF123456.
uint32_t palette_colour(int32_t index, int32_t handle, int32_t given) {
    if (error_pending()) return 0;
    const image_record* r = target_image(handle, given);
    if (r == nullptr) return 0;
    if (r->palette == nullptr || index < 0 || index > 255) {
        raise_error(error_code::illegal_function_call);
        return 0;
    }
    return r->palette[index] | 0xFF000000u;
}

void set_palette_colour(int32_t index, uint32_t colour, int32_t handle, int32_t given) {
    if (error_pending()) return;
    image_record* r = target_image(handle, given);
    if (r == nullptr) return;
    if (r->palette == nullptr || index < 0 || index > 255) {
        raise_error(error_code::illegal_function_call);
        return;
    }
    // The colour is stored exactly as given, alpha included.
    r->palette[index] = colour;
}

void copy_palette(int32_t source, int32_t destination, int32_t flags) {
    if (error_pending()) return;
    // Each side is resolved only when its flag bit is set, otherwise the current source or
    // destination is used. The destination is not resolved once the source has failed, so at most
    // one error is raised.
    const int32_t from =
        (flags & palette_source_given) ? resolve_handle(source) : image_table.source_slot;
    if (from == 0) return;
    const int32_t to = (flags & palette_destination_given) ? resolve_handle(destination)
                                                           : image_table.destination_slot;
    if (to == 0) return;
    const image_record& a = *image_at(from);
    const image_record& b = *image_at(to);
    if (a.palette == nullptr || b.palette == nullptr) {
        raise_error(error_code::illegal_function_call);
        return;
    }
    // All 256 entries are copied; memmove also covers the case where both sides name the same
    // palette.
    std::memmove(b.palette, a.palette, 256 * sizeof(uint32_t));
}

int32_t image_font(int32_t handle, int32_t given) {
    if (error_pending()) return 0;
    const image_record* r = target_image(handle, given);
    return r == nullptr ? 0 : r->font;
}

void set_text_fill_mode(int32_t kind, int32_t handle, int32_t given) {
    if (error_pending()) return;
    image_record* r = target_image(handle, given);
    if (r == nullptr) return;
    // A text image accepts only kind 1.
    if (r->is_text && kind != 1) {
        raise_error(error_code::illegal_function_call);
        return;
    }
    // Kinds 1, 2 and 3: fill the background, keep it, draw only the background.
    switch (kind) {
        // The stored code is not the kind: kind 1 is stored as 3, kind 2 as 1 and kind 3 as 2. Any
        // other kind leaves the mode unchanged and raises no error.
        case 1: r->text_fill_mode = 3; break;
        case 2: r->text_fill_mode = 1; break;
        case 3: r->text_fill_mode = 2; break;
        default: break;
    }
}

// Returns the stored code 1-3, not the kind that set_text_fill_mode was given.
int32_t text_fill_mode_of(int32_t handle, int32_t given) {
    if (error_pending()) return 0;
    const image_record* r = target_image(handle, given);
    return r == nullptr ? 0 : r->text_fill_mode;
}

}  // namespace basic_runtime
