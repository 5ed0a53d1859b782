// texture_triangle.h — a triangle of one software image drawn, linearly
// stretched, onto a triangle of another: rasterised in 16.16 fixed point,
// sampling the nearest source pixel and tiling the source when the source
// triangle reaches outside it.
#pragma once

#include <cstdint>

#include "runtime/image/image_record.h"

namespace basic_runtime {

// The three source points (u, v) and the three destination points (x, y),
// both in pixels of their images.
struct texture_triangle {
    float su[3], sv[3];
    float dx[3], dy[3];
};

// Draws the triangle. Destination points are absolute pixels: the views and
// windows of the destination do not apply. Seamless leaves out the pixels on
// the right-hand edges and the last row, so that triangles sharing an edge
// write it once. One-byte images skip the source's transparent colour;
// 32-bit images blend unless either image has blending off. Raises error 5
// for a text image, images of different pixel sizes, and points out of range;
// draws nothing then.
void draw_texture_triangle(const image_record& source, image_record& destination,
                           const texture_triangle& triangle, bool seamless);

}  // namespace basic_runtime
