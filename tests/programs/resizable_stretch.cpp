// resizable_stretch — a compiled test program whose window may be resized,
// stretching the screen over it:
//
//   resize_setting(on, stretch)
//   SCREEN 12
//   LINE (0, 0)-(319, 479), 4, BF
//   LINE (320, 0)-(639, 479), 1, BF
//   DO: frame_limit(30): LOOP
#include "runtime/runtime.h"

using namespace basic_runtime;

void basic_runtime::main_routine() {
    do { resize_setting(1, 1, 3); } while (after_statement(1));
    do { screen_mode(12, 0, 0, 0, 0, 1); } while (after_statement(2));
    do { graphics_line(0, 0, 319, 479, 4, 2, 0, 9); } while (after_statement(3));
    do { graphics_line(320, 0, 639, 479, 1, 2, 0, 9); } while (after_statement(4));
    for (;;) {
        if (after_statement(5)) continue;
        do { frame_limit(30); } while (after_statement(5));
    }
}
