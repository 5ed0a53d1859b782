// triangles.h — texture-mapped triangles: a triangle of one image drawn,
// stretched, onto a triangle of another, and the depth buffer that
// three-dimensional triangles on hardware images and layers test against.
#pragma once

#include <cstdint>

#include "runtime/api/types.h"

namespace basic_runtime {

// Bits of map_triangle's flags.
enum map_triangle_flags : int32_t {
    triangle_seamless = 1,  // shared edges: no right-hand pixels, no last row
    triangle_source_given = 2,
    triangle_3d = 4 | 8 | 16,  // any of these: the z values are given
    triangle_destination_given = 32,
};
// Draws the source triangle (su, sv) of the source image (the source image
// without a handle) onto the destination triangle (dx, dy) of the destination
// (the destination image without a handle), in image pixels: views and
// windows do not apply. Between software images of the same pixel size it
// samples the nearest source pixel, tiles the source when the source triangle
// reaches outside it and skips pixels of a one-byte source's transparent
// colour. A hardware source queues the triangle for the hardware layer
// (destination 0), the second hardware layer (1) or a hardware image, in 3D
// with the z values, cull (1 clockwise, 2 counter-clockwise front faces) and
// the target's depth buffer; filter 0 nearest, 1 linear, 2 linear when
// shrunk, 3 linear when enlarged. Error 5 for destination points outside
// -16383..16383, source points outside about the same range, text images,
// unequal pixel sizes, 3D between software images, seamless on a 2D hardware
// triangle, a hardware destination above 1; error 258 for a handle that names no
// image.
void map_triangle(int32_t cull, float su1, float sv1, float su2, float sv2, float su3, float sv3,
                  int32_t source, float dx1, float dy1, float dx2, float dy2, float dx3, float dy3,
                  float dz1, float dz2, float dz3, int32_t destination, int32_t filter,
                  int32_t flags);

// Kinds of depth_buffer.
enum depth_buffer_kind : int32_t {
    depth_buffer_on = 1,
    depth_buffer_off = 2,
    depth_buffer_locked = 3,  // tested against but not written
    depth_buffer_clear = 4,
};
// Bits of depth_buffer's flags.
enum depth_buffer_flags : int32_t { depth_target_given = 1 };
// Switches the depth buffer of the hardware layer (target 0, the default),
// the second hardware layer (1) or a hardware image on, off or locked, or
// clears it with the next frame. Error 5 for a target above 1, error 258 for
// a negative target that names no hardware image.
void depth_buffer(int32_t kind, int32_t target, int32_t flags);

}  // namespace basic_runtime
