// hardware_targets — a compiled test program that draws one hardware image
// into another, frees the first at once, and shows the second:
//
//   SCREEN 12
//   a& = new_image(8, 4, 32): b& = new_image(16, 16, 32)
//   set_destination(a&): LINE (0, 0)-(3, 3), &HFFFF0000, BF
//   LINE (4, 0)-(7, 3), &HFF0000FF, BF
//   set_destination(b&): LINE (0, 0)-(15, 15), &HFF00FF00, BF: set_destination(0)
//   ha& = hardware_image_copy(a&): hb& = hardware_image_copy(b&)
//   hardware_image_put(ha&, hb&, (0, 0)-(7, 3), (0, 0)-(7, 3))
//   hardware_image_free(ha&)
//   DO
//     hardware_image_put(hb&, 0, (400, 300)-(415, 315), (0, 0)-(15, 15))
//     frame_limit(200)
//   LOOP
#include "runtime/runtime.h"

using namespace basic_runtime;

void basic_runtime::main_routine() {
    int32_t a = 0, b = 0, ha = 0, hb = 0;
    do { screen_mode(12, 0, 0, 0, 0, 1); } while (after_statement(1));
    do { a = new_image(8, 4, 32, 1); } while (after_statement(2));
    do { b = new_image(16, 16, 32, 1); } while (after_statement(2));
    do { set_destination(a); } while (after_statement(3));
    do { graphics_line(0, 0, 3, 3, 0xFFFF0000u, 2, 0, 9); } while (after_statement(3));
    do { graphics_line(4, 0, 7, 3, 0xFF0000FFu, 2, 0, 9); } while (after_statement(4));
    do { set_destination(b); } while (after_statement(5));
    do { graphics_line(0, 0, 15, 15, 0xFF00FF00u, 2, 0, 9); } while (after_statement(5));
    do { set_destination(0); } while (after_statement(5));
    do { ha = hardware_image_copy(a); } while (after_statement(6));
    do { hb = hardware_image_copy(b); } while (after_statement(6));
    do { hardware_image_put(ha, hb, 0, 0, 7, 3, 0, 0, 7, 3, 0); } while (after_statement(7));
    do { hardware_image_free(ha); } while (after_statement(8));
    for (;;) {
        if (after_statement(9)) continue;
        do {
            hardware_image_put(hb, 0, 400, 300, 415, 315, 0, 0, 15, 15, 0);
        } while (after_statement(10));
        do { frame_limit(200); } while (after_statement(11));
    }
}
