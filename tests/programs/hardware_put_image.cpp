// hardware_put_image — a compiled test program that draws a hardware image
// on the hardware layer through put_image:
//
//   SCREEN 12
//   img& = new_image(8, 4, 32)
//   set_destination(img&): LINE (0, 0)-(3, 3), &HFFFF0000, BF
//   LINE (4, 0)-(7, 3), &HFF0000FF, BF: set_destination(0)
//   hw& = hardware_image_copy(img&)
//   DO
//     put_image (100, 100), hw&, 0                    ' the whole image at its size
//     put_image (215, 100)-(200, 107), hw&, 0         ' twice the size, mirrored
//     put_image (300, 100), hw&, 0, (4, 0)-(7, 3)     ' its right half
//     frame_limit(200)
//   LOOP
#include "runtime/runtime.h"

using namespace basic_runtime;

void basic_runtime::main_routine() {
    int32_t image = 0;
    int32_t hardware = 0;
    constexpr int32_t handles = put_source_handle_given | put_destination_handle_given;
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
            put_image(100, 100, 0, 0, hardware, 0, 0, 0, 0, 0, handles | put_destination1_given);
        } while (after_statement(7));
        do {
            put_image(215, 100, 200, 107, hardware, 0, 0, 0, 0, 0,
                      handles | put_destination1_given | put_destination2_given);
        } while (after_statement(8));
        do {
            put_image(300, 100, 0, 0, hardware, 0, 4, 0, 7, 3,
                      handles | put_destination1_given | put_source1_given | put_source2_given);
        } while (after_statement(9));
        do { frame_limit(200); } while (after_statement(10));
    }
}
