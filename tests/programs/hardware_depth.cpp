// hardware_depth — a compiled test program that draws 3D triangles on the
// hardware layer, tested against its depth buffer. The camera looks down
// -z with y up; each triangle reaches far past the window on its long sides:
//
//   SCREEN 12
//   four 2 x 2 32-bit images filled red, green, blue and yellow, made
//   hardware images r&, g&, b&, y&
//   depth_buffer(1)
//   DO
//     depth_buffer(4)
//     ' top half: the nearer (z -5) top-left quarter first, then the farther
//     ' (z -10) top half, which the depth test keeps off the red
//     map_triangle(r&, (0, 0, -5)-(-100, 0, -5)-(0, 100, -5))
//     map_triangle(g&, (-200, 0, -10)-(200, 0, -10)-(0, 200, -10))
//     ' bottom half: the farther bottom half first, then the nearer
//     ' bottom-right quarter over it
//     map_triangle(y&, (-200, 0, -10)-(200, 0, -10)-(0, -200, -10))
//     map_triangle(b&, (0, 0, -5)-(100, 0, -5)-(0, -100, -5))
//     frame_limit(200)
//   LOOP
#include "runtime/runtime.h"

using namespace basic_runtime;

namespace {

// The whole of a 2 x 2 source onto the 3D triangle, on the hardware layer.
void triangle(int32_t source, float x1, float y1, float x2, float y2, float x3, float y3, float z) {
    map_triangle(0, 0, 0, 1, 0, 0, 1, source, x1, y1, x2, y2, x3, y3, z, z, z, 0, 0,
                 triangle_source_given | triangle_3d | triangle_destination_given);
}

}  // namespace

void basic_runtime::main_routine() {
    const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    int32_t hardware[4] = {};
    do { screen_mode(12, 0, 0, 0, 0, 1); } while (after_statement(1));
    for (int i = 0; i < 4; ++i) {
        int32_t image = 0;
        do { image = new_image(2, 2, 32, 1); } while (after_statement(2));
        do { set_destination(image); } while (after_statement(3));
        do { graphics_line(0, 0, 1, 1, colours[i], 2, 0, 9); } while (after_statement(3));
        do { set_destination(0); } while (after_statement(3));
        do { hardware[i] = hardware_image_copy(image); } while (after_statement(4));
    }
    const int32_t red = hardware[0], green = hardware[1], blue = hardware[2], yellow = hardware[3];
    do { depth_buffer(depth_buffer_on, 0, 0); } while (after_statement(5));
    for (;;) {
        if (after_statement(6)) continue;
        do { depth_buffer(depth_buffer_clear, 0, 0); } while (after_statement(7));
        do { triangle(red, 0, 0, -100, 0, 0, 100, -5); } while (after_statement(9));
        do { triangle(green, -200, 0, 200, 0, 0, 200, -10); } while (after_statement(10));
        do { triangle(yellow, -200, 0, 200, 0, 0, -200, -10); } while (after_statement(13));
        do { triangle(blue, 0, 0, 100, 0, 0, -100, -5); } while (after_statement(14));
        do { frame_limit(200); } while (after_statement(15));
    }
}
