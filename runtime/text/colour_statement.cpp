// colour_statement.cpp — COLOR (text and drawing colours, or palette entries
// on the modes whose background is a palette colour) and the statement that
// makes control characters print as symbols.
#include "runtime/api/errors.h"
#include "runtime/api/text.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/image_ops.h"
#include "runtime/text/text_output.h"

namespace basic_runtime {

namespace {

// Checks COLOR values against the destination image's mode and stores them. set_colours gets the
// mode's limits from limits_of and raises an illegal function call for an unlisted mode, a value
// over its limit or a border off mode 0. It then writes the foreground and passes the background
// to set_background, which sets a field or a palette entry per mode. Used as a limit, any lets
// every value through the > checks.
constexpr uint32_t any = UINT32_MAX;

// Highest accepted foreground and background per mode.
struct colour_limits {
    uint32_t foreground, background;
};

// False sends set_colours to an illegal function call, so modes not listed here accept no COLOR at
// all.
bool limits_of(int32_t mode, colour_limits& out) {
    switch (mode) {
        case 0: out = {31, 15}; return true;
        case 1: out = {15, any}; return true;
        case 2: out = {1, 15}; return true;
        case 7:
        case 8:
        case 12: out = {15, 15}; return true;
        case 9: out = {15, 63}; return true;
        case 10: out = {3, 8}; return true;
        case 11: out = {1, 1}; return true;
        case 13:
        case 256: out = {255, 255}; return true;
        case 32: out = {any, any}; return true;
        default: return false;
    }
}

void set_background(image_record& image, uint32_t b) {
    uint32_t* palette = image.palette;
    switch (image.mode) {
        // Only the low three bits are kept, so background 12 on mode 0 becomes 4.
        case 0: image.background = b & 7; break;
        case 1:
            // Only bit 0 is read, which is why mode 1's background limit is any: 5 selects VGA
            // entries 3, 5 and 7, while 4 selects 2, 4 and 6.
            if (b & 1) {
                palette[1] = default_palettes.vga_palette_256[3];
                palette[2] = default_palettes.vga_palette_256[5];
                palette[3] = default_palettes.vga_palette_256[7];
            } else {
                palette[1] = default_palettes.vga_palette_256[2];
                palette[2] = default_palettes.vga_palette_256[4];
                palette[3] = default_palettes.vga_palette_256[6];
            }
            break;
        case 2:
        case 7:
        // The background limit of 15 keeps b inside the VGA palette here.
        case 8: palette[0] = default_palettes.vga_palette_256[b]; break;
        case 9: palette[0] = default_palettes.ega_palette_64[b]; break;
        case 10: palette[4] = b; break;  // an attribute number (mode 10's colour table)
        default: image.background = b; break;
    }
}

}  // namespace

void set_colours(uint32_t foreground, uint32_t background, uint32_t border, int32_t flags) {
    (void)border;  // only mode 0 accepts it, and ignores it
    // Flags of 0 means no value was given, and nothing changes.
    if (error_pending() || flags == 0) return;
    image_record& image = *image_table.destination_image;
    colour_limits limits;
    if (!limits_of(image.mode, limits)) return raise_error(error_code::illegal_function_call);
    const bool f_given = flags & colour_foreground_given, b_given = flags & colour_background_given;
    if ((f_given && foreground > limits.foreground) ||
        (b_given && background > limits.background) ||
        ((flags & colour_border_given) && image.mode != 0)) {
        return raise_error(error_code::illegal_function_call);
    }
    if (f_given) {
        // On mode 1 the foreground replaces palette entry 0 instead of setting the foreground
        // field.
        if (image.mode == 1)
            image.palette[0] = default_palettes.vga_palette_256[foreground];
        else
            image.foreground = static_cast<int32_t>(foreground);
    }
    if (b_given) set_background(image, background);
}

// Only kind 2 sets the flag; every other kind clears it.
void control_chars_statement(int32_t kind) { text_output.control_chars_off = kind == 2 ? 1 : 0; }

}  // namespace basic_runtime
