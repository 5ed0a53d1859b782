// hardware_puts — a compiled test program that draws with a hardware image:
//
//   SCREEN 12
//   img& = new_image(8, 4, 32)
//   set_destination(img&): LINE (0, 0)-(3, 3), &HFFFF0000, BF
//   LINE (4, 0)-(7, 3), &HFF0000FF, BF: set_destination(0)
//   hw& = hardware_image_copy(img&)
//   DO
//     hardware_image_put(hw&, 0, (100, 100)-(107, 103), (0, 0)-(7, 3))   ' one to one
//     hardware_image_put(hw&, 0, (200, 100)-(215, 107), (0, 0)-(7, 3))   ' twice the size
//     hardware_image_put(hw&, 0, (307, 100)-(300, 103), (0, 0)-(7, 3))   ' mirrored
//     frame_limit(200)
//   LOOP
#include "runtime/runtime.h"

using namespace basic_runtime;

void basic_runtime::main_routine() {
    int32_t image = 0;
    int32_t hardware = 0;
    do { screen_mode(12, 0, 0, 0, 0, 1); } while (after_statement(1));
    do { image = new_image(8, 4, 32, 1); } while (after_statement(2));
    do { set_destination(image); } while (after_statement(3));
    do { graphics_line(0, 0, 3, 3, 0xFFFF0000u, 2, 0, 9); } while (after_statement(3));
    do { graphics_line(4, 0, 7, 3, 0xFF0000FFu, 2, 0, 9); } while (after_statement(4));
    do { set_destination(0); } while (after_statement(4));
    do { hardware = hardware_image_copy(image); } while (after_statement(5));
    for (;;) {
        if (after_statement(6)) continue;
        do {
            hardware_image_put(hardware, 0, 100, 100, 107, 103, 0, 0, 7, 3, 0);
        } while (after_statement(7));
        do {
            hardware_image_put(hardware, 0, 200, 100, 215, 107, 0, 0, 7, 3, 0);
        } while (after_statement(8));
        do {
            hardware_image_put(hardware, 0, 307, 100, 300, 103, 0, 0, 7, 3, 0);
        } while (after_statement(9));
        do { frame_limit(200); } while (after_statement(10));
    }
}
