// transparency.cpp — blending switches, the transparent colour and alpha
// changes over whole images.
#include "runtime/api/errors.h"
#include "runtime/api/images.h"
#include "runtime/display/hardware_images.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/image_ops.h"

namespace basic_runtime {

namespace {

uint32_t* pixels32(image_record& r) { return reinterpret_cast<uint32_t*>(r.pixels); }
size_t pixel_count(const image_record& r) { return static_cast<size_t>(r.width) * r.height; }

// Compares one byte, picked by shift, inclusively between the same bytes of a and b in either
// order. For example a = 0x10 and b = 0x05 at shift 0 accept low bytes 0x05 to 0x10.
bool byte_in_range(uint32_t value, uint32_t a, uint32_t b, int shift) {
    const uint32_t v = (value >> shift) & 0xFF, x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    return v >= (x < y ? x : y) && v <= (x < y ? y : x);
}

}  // namespace

void blend_on(int32_t handle, int32_t given) {
    if (error_pending()) return;
    // A given hardware handle changes the hardware image's own flag and skips the image table.
    if (given && is_hardware_handle(handle)) {
        hardware_image_set_no_blend(handle, 0);
        return;
    }
    image_record* r = target_image(handle, given);
    if (r == nullptr) return;
    // Only 32-bit images blend, so switching blending on elsewhere is an error.
    if (!is_32_bit(*r)) {
        raise_error(error_code::illegal_function_call);
        return;
    }
    r->no_blend = 0;
}

void blend_off(int32_t handle, int32_t given) {
    if (error_pending()) return;
    if (given && is_hardware_handle(handle)) {
        hardware_image_set_no_blend(handle, 1);
        return;
    }
    image_record* r = target_image(handle, given);
    // Unlike blend_on, a non-32-bit image is passed over without an error.
    if (r != nullptr && is_32_bit(*r)) r->no_blend = 1;
}

int32_t blend_state(int32_t handle, int32_t given) {
    if (error_pending()) return 0;
    const image_record* r = target_image(handle, given);
    // -1 means blending is on for a 32-bit image. A missing image or any other kind gives 0.
    return r != nullptr && is_32_bit(*r) && r->no_blend == 0 ? -1 : 0;
}

void set_clear_colour(uint32_t colour, int32_t handle, int32_t flags) {
    if (error_pending()) return;
    image_record* r = target_image(handle, flags & transparent_handle_given);
    if (r == nullptr) return;
    // The none form alone clears the transparent colour and the colour form alone sets it; any
    // other flag mix is refused below.
    const bool no_colour_form =
        (flags & (transparent_none_form | transparent_colour_given)) == transparent_none_form;
    const bool colour_form =
        (flags & (transparent_none_form | transparent_colour_given)) == transparent_colour_given;
    if (r->is_text) {
        if (!no_colour_form) raise_error(error_code::illegal_function_call);
    } else if (r->palette != nullptr) {
        // Palette images store an index of 0-255, or -1 for none.
        if (colour_form && colour <= 255)
            r->clear_colour = static_cast<int32_t>(colour);
        else if (no_colour_form)
            r->clear_colour = -1;
        else
            raise_error(error_code::illegal_function_call);
    } else if (colour_form) {
        // Pixels of the colour's red, green and blue become fully transparent.
        const uint32_t rgb = colour & 0xFFFFFF;
        uint32_t* p = pixels32(*r);
        for (size_t i = 0, n = pixel_count(*r); i < n; ++i) {
            // Writing the bare RGB value keeps the colour and sets the alpha byte to 0.
            if ((p[i] & 0xFFFFFF) == rgb) p[i] = rgb;
        }
    } else if (!no_colour_form) {
        raise_error(error_code::illegal_function_call);
    }
}

int32_t clear_colour_of(int32_t handle, int32_t given) {
    if (error_pending()) return 0;
    const image_record* r = target_image(handle, given);
    if (r == nullptr) return 0;
    // Text images report -1 and 32-bit images 0, since they keep no index; palette images give the
    // stored index, -1 when none is set.
    if (r->is_text) return -1;
    if (is_32_bit(*r)) return 0;
    return r->clear_colour;
}

void set_alpha(int32_t alpha, uint32_t colour1, uint32_t colour2, int32_t handle, int32_t flags) {
    if (error_pending()) return;
    image_record* r = target_image(handle, flags & alpha_handle_given);
    if (r == nullptr) return;
    if (!is_32_bit(*r) || alpha < 0 || alpha > 255) {
        raise_error(error_code::illegal_function_call);
        return;
    }
    const uint32_t new_alpha = static_cast<uint32_t>(alpha) << 24;
    const bool first = flags & alpha_colour1_given,
               range = first && (flags & alpha_colour2_given) && colour2 != colour1;
    uint32_t* p = pixels32(*r);
    for (size_t i = 0, n = pixel_count(*r); i < n; ++i) {
        bool change;
        if (range) {
            // All four bytes must fall within range; for example 0xFF000000 to 0xFF0000FF selects
            // opaque pixels whose upper two colour bytes are 0, with any lowest byte.
            change = byte_in_range(p[i], colour1, colour2, 0) &&
                     byte_in_range(p[i], colour1, colour2, 8) &&
                     byte_in_range(p[i], colour1, colour2, 16) &&
                     byte_in_range(p[i], colour1, colour2, 24);
        } else {
            change = !first || p[i] == colour1;
        }
        // Only the alpha byte is replaced; the colour bytes stay.
        if (change) p[i] = (p[i] & 0xFFFFFF) | new_alpha;
    }
}

}  // namespace basic_runtime
