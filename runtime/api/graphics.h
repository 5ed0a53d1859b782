// graphics.h — the drawing statements on the destination image: the view
// and the window of coordinates, points, lines, circles, CLS, PAINT, DRAW,
// and GET and PUT of pixel blocks.
//
// Each statement's `passed` says which of its optional parts were given, and
// whether a point is a STEP relative to the graphics cursor.
#pragma once

#include <cstdint>

#include "runtime/api/types.h"

namespace basic_runtime {

// --- Coordinates -------------------------------------------------------------

// VIEW [SCREEN] (x1, y1)-(x2, y2), fill, border; without coordinates the whole image.
enum view_passed : int32_t {
    view_coordinates_given = 1,
    view_screen_form = 2,  // VIEW SCREEN: coordinates stay absolute
    view_fill_given = 4,
    view_border_given = 8,
};
void graphics_view(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill_colour,
                   uint32_t border_colour, int32_t passed);
// WINDOW [SCREEN] (x1, y1)-(x2, y2): the logical coordinates of the view;
// without coordinates, pixels again.
enum window_passed : int32_t { window_coordinates_given = 1, window_screen_form = 2 };
void graphics_window(float x1, float y1, float x2, float y2, int32_t passed);

// --- Points, lines, circles --------------------------------------------------

// PSET and PRESET (x, y) [, colour]: the foreground (PSET) or background
// (PRESET) colour without one; the cursor moves to the point.
enum point_passed : int32_t { point_step = 1, point_colour_given = 2 };
void graphics_pset(float x, float y, uint32_t colour, int32_t passed);
void graphics_preset(float x, float y, uint32_t colour, int32_t passed);
// POINT. form 1: the colour of the pixel at (a, b) of the source image, -1
// outside the view; form 0: cursor coordinate a (0-3: physical x, y, logical
// x, y). Error 5 on a text image.
double point_function(float a, float b, int32_t form);
// LINE [(x1, y1)]-(x2, y2), colour, box, style: from the cursor without a
// start; the style is a 16-bit pattern; the cursor moves to the end.
// box: what LINE draws between the corners.
enum line_form : int32_t { line_segment = 0, line_box = 1, line_filled_box = 2 };
enum line_passed : int32_t {
    line_start_given = 1,
    line_end_step = 2,
    line_start_step = 4,
    line_colour_given = 8,
    line_style_given = 16,
};
void graphics_line(float x1, float y1, float x2, float y2, uint32_t colour, int32_t box,
                   int32_t style, int32_t passed);
// CIRCLE (x, y), radius, colour, start, end, aspect: an ellipse or an arc
// (angles in radians, a negative angle also draws its radius).
enum circle_passed : int32_t {
    circle_step = 1,
    circle_colour_given = 2,
    circle_start_given = 4,
    circle_end_given = 8,
    circle_aspect_given = 16,
};
void graphics_circle(double x, double y, double radius, uint32_t colour, double start, double end,
                     double aspect, int32_t passed);

// --- Areas -------------------------------------------------------------------

// CLS [method] [, colour]: 0 the whole image, 1 the graphics view, 2 the text
// view, with the colour given or the background; the text cursor goes home.
// Error 5 for another method or a colour beyond the image's.
enum clear_passed : int32_t { clear_method_given = 1, clear_colour_given = 2 };
void clear_screen(int32_t method, uint32_t colour, int32_t passed);
// PAINT: flood fill of the 4-connected region around the point, bounded by the
// border colour and the view.
enum paint_passed : int32_t {
    paint_step = 1,
    paint_colour_given = 2,
    paint_border_given = 4,
    paint_background_given = 8,  // not supported: error 5
};
void graphics_paint(float x, float y, uint32_t paint_colour, uint32_t border_colour,
                    uint32_t background, int32_t passed);
// PAINT with a tile pattern string (1-64 bytes) in place of the paint colour;
// the border defaults to the foreground colour. Indexed graphics images only.
void graphics_paint_tile(float x, float y, rt_string* tile, uint32_t border_colour,
                         uint32_t background, int32_t passed);

// --- The drawing language ----------------------------------------------------

// DRAW: runs the drawing-language commands of the string on the destination
// image. Error 5 for a malformed command, 6 when X substrings nest deeper than
// 8192 or run too long; lines drawn before an error stay, the cursor does not move.
void graphics_draw(rt_string* commands);

// --- Pixel blocks ------------------------------------------------------------

// GET (x1, y1)-(x2, y2), array: the rectangle of the source image into the
// program array, with its width and height in front. The array is passed as
// its first byte to use and the number of bytes available from there; nothing
// beyond them is read or written. Error 5 on a text image, for corners off the
// image (unless allowed) and for an array too small.
enum get_flags : int32_t {
    get_first_step = 1,
    get_second_step = 2,
    get_outside_allowed = 4,  // corners may lie off the image: those pixels take the outside colour
};
void graphics_get(float x1, float y1, float x2, float y2, void* array, int64_t array_bytes,
                  uint32_t outside_colour, int32_t flags);
// PUT (x, y), array, action: the block onto the destination image, combined
// with its pixels by the action. Error 5 on a text image, for a block that
// does not fit on the image (unless clipped) and for an array too short.
enum put_action : int32_t {
    put_xor = 0,
    put_pset = 1,
    put_preset = 2,
    put_and = 3,
    put_or = 4,
    put_xor_too = 5,
};
// Any flag bit above put_clip says that colour is a transparent colour.
enum put_flags : int32_t { put_step = 1, put_clip = 2, put_transparent = ~3 };
void graphics_put(float x, float y, const void* array, int64_t array_bytes, int32_t action,
                  uint32_t colour, int32_t flags);

}  // namespace basic_runtime
