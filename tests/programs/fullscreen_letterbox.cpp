// fullscreen_letterbox — a compiled test program that fills screen 12 with
// red and asks for full screen with square pixels:
//
//   SCREEN 12
//   LINE (0, 0)-(639, 479), 4, BF
//   full_screen(square pixels)
//   DO: frame_limit(30): LOOP
#include "runtime/runtime.h"

using namespace basic_runtime;

void basic_runtime::main_routine() {
    do { screen_mode(12, 0, 0, 0, 0, 1); } while (after_statement(1));
    do { graphics_line(0, 0, 639, 479, 4, 2, 0, 9); } while (after_statement(2));
    do { full_screen(3, 0); } while (after_statement(3));
    for (;;) {
        if (after_statement(4)) continue;
        do { frame_limit(30); } while (after_statement(4));
    }
}
