// palette_statement.cpp — PALETTE and PALETTE USING in the terms of each mode's adapter.
#include <cmath>
#include <cstring>

#include "runtime/api/errors.h"
#include "runtime/api/images.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/image_record.h"

namespace basic_runtime {

namespace {

// How a screen mode's adapter names colours.
enum class colour_form {
    sixteen,    // a colour number 0-15 of the default 16-colour set
    ega,        // a 6-bit EGA colour number 0-63
    attribute,  // a mode 10 attribute number 0-8
    vga,        // 6-bit red, green and blue components
};

// For each mode, the highest attribute that PALETTE may set and the form its colour value takes.
struct adapter_rule {
    uint32_t last_attribute;
    colour_form form;
};

// Modes 0 and 9 take EGA numbers. Mode 2 allows attributes 0-1, mode 10 allows 0-3, and modes 13
// and 256 allow 0-255. Mode 32 and any unlisted mode return false.
bool rule_of(uint16_t mode, adapter_rule& rule) {
    switch (mode) {
        case 1: rule = {15, colour_form::sixteen}; return true;
        case 2: rule = {1, colour_form::sixteen}; return true;
        case 7:
        case 8: rule = {15, colour_form::sixteen}; return true;
        case 0:
        case 9: rule = {15, colour_form::ega}; return true;
        case 10: rule = {3, colour_form::attribute}; return true;
        case 11: rule = {1, colour_form::vga}; return true;
        case 12: rule = {15, colour_form::vga}; return true;
        case 13:
        case 256: rule = {255, colour_form::vga}; return true;
        default: return false;
    }
}

// One 6-bit DAC component as 8 bits: v * 266305 / 65536 - 16777213 / 33554432
// to the nearest integer, in extended precision (the constants are exact).
uint32_t scale_component(uint32_t v) {
    // For example, v = 63 gives 16777215 / 65536, about 255.99998; subtracting just under 0.5
    // leaves about 255.49998, which rounds to 255. v = 1 gives about 3.56, which rounds to 4.
    const long double x =
        static_cast<long double>(v) * (266305.0L / 65536.0L) - 16777213.0L / 33554432.0L;
    return static_cast<uint32_t>(std::lrint(x));
}

// 0x00RRGGBB of a VGA-form colour (red bits 0-5, green 8-13, blue 16-21).
uint32_t vga_form_colour(uint32_t colour) {
    // Red is read from the low byte but placed in bits 16-23 of the result, so the byte order is
    // reversed.
    const uint32_t red = scale_component(colour & 0x3F);
    const uint32_t green = scale_component(colour >> 8 & 0x3F);
    const uint32_t blue = scale_component(colour >> 16 & 0x3F);
    return red << 16 | green << 8 | blue;
}

}  // namespace

// With no colour given (given 0), the default palette is restored. The attribute is masked to its
// low 8 bits, so 257 becomes 1.
void palette_set(int32_t attribute, int32_t colour, int32_t given) {
    if (error_pending()) return;
    image_record* image = image_table.destination_image;
    if (image == nullptr) return;
    if (given == 0) {
        load_default_palette(image);
        return;
    }
    adapter_rule rule{};
    // 32-bit images, images without a palette and modes with no adapter rule raise an illegal
    // function call.
    if (image->bits_per_pixel == 32 || image->palette == nullptr || !rule_of(image->mode, rule)) {
        return raise_error(error_code::illegal_function_call);
    }
    const uint32_t index = static_cast<uint32_t>(attribute) & 0xFF;
    if (index > rule.last_attribute) return raise_error(error_code::illegal_function_call);
    const uint32_t value = static_cast<uint32_t>(colour);
    switch (rule.form) {
        case colour_form::sixteen:
            if (value > 15) return raise_error(error_code::illegal_function_call);
            image->palette[index] = default_palettes.vga_palette_256[value];
            return;
        case colour_form::ega:
            if (value > 63) return raise_error(error_code::illegal_function_call);
            image->palette[index] = default_palettes.ega_palette_64[value];
            return;
        case colour_form::attribute:
            // Entries 4-7 hold the attribute numbers of pixel values 0-3.
            if (value > 8) return raise_error(error_code::illegal_function_call);
            // An attribute index of 0-3 writes palette entries 4-7, and what it stores is an
            // attribute number 0-8, not a colour.
            image->palette[index + 4] = value;
            return;
        case colour_form::vga:
            // Each component byte must be at most 63 and bits 24-31 must be clear. 0x003F0000
            // (blue 63) is accepted, and 0x00000040 (red 64) is refused.
            if ((value & 0xFFC0C0C0u) != 0) return raise_error(error_code::illegal_function_call);
            image->palette[index] = vga_form_colour(value);
            return;
    }
}

void palette_using(const void* elements, int64_t byte_count, int32_t element_bits) {
    if (error_pending()) return;
    const image_record* image = image_table.destination_image;
    if (image == nullptr) return;
    if (image->bits_per_pixel == 32) return raise_error(error_code::illegal_function_call);
    if (element_bits != 16 && element_bits != 32) {
        return raise_error(error_code::illegal_function_call);
    }
    // One element is read per palette entry the mode uses, colour_mask + 1 of them: mask 15 needs
    // 16 elements. byte_count must cover them all.
    const int64_t count = static_cast<int64_t>(image->colour_mask) + 1;
    const int64_t element_bytes = element_bits / 8;
    if (elements == nullptr || byte_count < element_bytes * count) {
        return raise_error(error_code::illegal_function_call);
    }
    // VGA-form colours need more than 16 bits.
    const uint16_t mode = image->mode;
    // These modes use VGA-form colours, so only 32-bit elements are accepted.
    if (element_bits == 16 && (mode == 11 || mode == 12 || mode == 13 || mode == 256)) {
        return raise_error(error_code::illegal_function_call);
    }
    const auto* bytes = static_cast<const uint8_t*>(elements);
    for (int64_t i = 0; i < count; ++i) {
        int32_t value;
        if (element_bits == 16) {
            int16_t element;
            std::memcpy(&element, bytes + i * element_bytes, sizeof element);
            value = element;
        } else {
            std::memcpy(&value, bytes + i * element_bytes, sizeof value);
        }
        // An element of -1 leaves its entry unchanged. Any value below -1 stops the statement with
        // an error, and entries already set stay set.
        if (value == -1) continue;
        if (value < -1) return raise_error(error_code::illegal_function_call);
        // Each element goes through palette_set, so its range checks apply; the first failure ends
        // the loop.
        palette_set(static_cast<int32_t>(i), value, 1);
        if (error_pending()) return;
    }
}

}  // namespace basic_runtime
