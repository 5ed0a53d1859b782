// images.h — images as values: making and freeing them, the source and
// destination of the drawing statements, blending and transparency, their
// attributes, palettes and colours (PALETTE too), and hardware images.
//
// Image handles: -s names the image in slot s, 0 and up name screen pages
// (created on first use). `given` says whether the optional handle was passed;
// without one an operation works on the destination image. A handle that
// names no image is error 258.
#pragma once

#include <cstdint>

#include "runtime/api/types.h"

namespace basic_runtime {

// --- Images ------------------------------------------------------------------

// A new image (-1 when it cannot be made); without a mode it takes the
// destination's mode, palette, font and colours.
int32_t new_image(int32_t width, int32_t height, int32_t mode, int32_t mode_given);
// A copy of an image (of the destination without a handle), optionally in
// another mode; -1 when it cannot be made.
int32_t copy_image(int32_t handle, int32_t mode, int32_t mode_given);
// Frees an image (the destination without a handle); error 5 for a screen
// page or an image the runtime keeps.
void free_image(int32_t handle, int32_t given);
// Frees every image that is not a screen page.
void free_user_images();
// The images read (POINT, GET, the SCREEN function) and drawn on (everything
// else), and their handles.
void set_source(int32_t handle);
void set_destination(int32_t handle);
int32_t source_handle();
int32_t destination_handle();

// --- Blending and transparency -----------------------------------------------

// Blending of 32-bit images (error 5 for other images); blend_state -1 when blending.
void blend_on(int32_t handle, int32_t given);
void blend_off(int32_t handle, int32_t given);
int32_t blend_state(int32_t handle, int32_t given);
// The transparent ("clear") colour of an image: set it, or clear it with the
// form without a colour. clear_colour_of answers it (-1 on a text image, 0 on
// a 32-bit one, whose transparency is its alpha).
enum clear_colour_flags : int32_t {
    transparent_none_form = 1,  // the form without a colour: no transparent colour
    transparent_colour_given = 2,
    transparent_handle_given = 4,
};
void set_clear_colour(uint32_t colour, int32_t handle, int32_t flags);
int32_t clear_colour_of(int32_t handle, int32_t given);
// Sets the alpha (0-255) of the pixels of a 32-bit image: those of colour1,
// those whose channels lie between colour1's and colour2's, or every pixel.
// Error 5 for another image or an alpha out of range.
enum alpha_flags : int32_t {
    alpha_colour1_given = 1,
    alpha_handle_given = 2,
    alpha_colour2_given = 4,
};
void set_alpha(int32_t alpha, uint32_t colour1, uint32_t colour2, int32_t handle, int32_t flags);

// --- Attributes --------------------------------------------------------------

// Width and height in pixels (in characters for text images).
int32_t image_width(int32_t handle, int32_t given);
int32_t image_height(int32_t handle, int32_t given);
int32_t pixel_size(int32_t handle, int32_t given);  // 0 text, 1 indexed, 4 32-bit
// The foreground and background colours COLOR set.
uint32_t default_colour(int32_t handle, int32_t given);
uint32_t background_colour(int32_t handle, int32_t given);
// The font handle the image prints with.
int32_t image_font(int32_t handle, int32_t given);
// How text is drawn: kind 1 fill the background, 2 keep it, 3 only the background.
void set_text_fill_mode(int32_t kind, int32_t handle, int32_t given);
int32_t text_fill_mode_of(int32_t handle, int32_t given);

// --- Palettes and colours ----------------------------------------------------

// An entry of an indexed image's palette as a 32-bit colour, and setting it;
// error 5 for an index outside the palette or a 32-bit image.
uint32_t palette_colour(int32_t index, int32_t handle, int32_t given);
void set_palette_colour(int32_t index, uint32_t colour, int32_t handle, int32_t given);
// Copies one image's palette to another. Without a source the source image,
// without a destination the destination image.
enum copy_palette_flags : int32_t { palette_source_given = 1, palette_destination_given = 2 };
void copy_palette(int32_t source, int32_t destination, int32_t flags);
// The colour value of red, green, blue (and alpha) on the image: the 32-bit
// colour on a 32-bit image, the nearest palette index on an indexed one.
uint32_t rgb_colour(int32_t red, int32_t green, int32_t blue, int32_t handle, int32_t given);
uint32_t rgba_colour(int32_t red, int32_t green, int32_t blue, int32_t alpha, int32_t handle,
                     int32_t given);
// The parts of a colour value of the image (an index reads its palette entry).
int32_t alpha_of(uint32_t colour, int32_t handle, int32_t given);
int32_t red_of(uint32_t colour, int32_t handle, int32_t given);
int32_t green_of(uint32_t colour, int32_t handle, int32_t given);
int32_t blue_of(uint32_t colour, int32_t handle, int32_t given);

// PALETTE attribute, colour on the destination image, the colour in the terms
// of its screen mode's adapter; without arguments (given 0) the mode's default
// palette comes back. Error 5 for an attribute or colour outside the mode's range.
void palette_set(int32_t attribute, int32_t colour, int32_t given);
// PALETTE USING: one colour per attribute from the array elements at
// `elements` (byte_count bytes of the array from there on), each 16 or 32
// bits wide; -1 leaves an attribute as it is. Error 5 on a 32-bit image or
// an array too short for the palette.
void palette_using(const void* elements, int64_t byte_count, int32_t element_bits);

// --- Image transfer ----------------------------------------------------------

// put_image: copies the source rectangle (sx1, sy1)-(sx2, sy2) onto the
// destination rectangle (dx1, dy1)-(dx2, dy2), one to one or stretched,
// mirrored on an axis whose corners run in opposite orders, clipped to both
// images; a missing corner 2 takes the other rectangle's size, missing
// rectangles are the whole images. Coordinates are in each image's own
// system; the cursors move past the rectangles. A hardware source is drawn on
// the hardware layer (destination 0), the second layer (1) or a hardware
// image with the next frame. Error 5 for a text image, a 32-bit source on an
// indexed destination, the same image on both sides, a source corner 1
// without a corner 2, or a hardware target of 2 and up; 258 for a dead handle.
enum put_image_flags : int32_t {
    put_destination1_given = 1,
    put_destination1_step = 2,  // relative to the destination's cursor
    put_destination2_given = 4,
    put_source_handle_given = 8,        // else the source image
    put_destination2_step = 16,         // relative to destination corner 1
    put_destination_handle_given = 32,  // else the destination image
    put_source1_given = 64,
    put_smooth = 128,        // linear filtering (hardware sources)
    put_source1_step = 256,  // relative to the source's cursor
    put_source2_given = 512,
    put_source2_step = 1024,  // relative to source corner 1
};
void put_image(double dx1, double dy1, double dx2, double dy2, int32_t source, int32_t destination,
               double sx1, double sy1, double sx2, double sy2, int32_t flags);

// --- Hardware images ---------------------------------------------------------

// A hardware image made from a 32-bit image's pixels; its handle, or -1.
int32_t hardware_image_copy(int32_t handle);
// Releases a hardware image; the graphics card keeps it until no frame
// still being shown can draw it.
void hardware_image_free(int32_t handle);
// Queues a draw of the source rectangle of a hardware image onto the
// destination rectangle (inclusive pixels; reversed corners mirror) of the
// hardware layer (destination 0), the second hardware layer (1) or another
// hardware image. smooth: linear filtering. Drawn with the next frame.
void hardware_image_put(int32_t source, int32_t destination, float dx1, float dy1, float dx2,
                        float dy2, float sx1, float sy1, float sx2, float sy2, int32_t smooth);

}  // namespace basic_runtime
