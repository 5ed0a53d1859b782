// mouse_click — a compiled test program that shows screen 12 full screen
// with square pixels (letterboxed), waits for a left click and puts the
// page position of the click into its title:
//
//   k = exit_function()
//   SCREEN 12
//   full_screen(square pixels)
//   DO
//     DO WHILE mouse_input()
//       IF mouse_button(1) AND clicked = 0 THEN
//         clicked = -1
//         set_window_title("Click" + STR$(mouse_x()) + STR$(mouse_y()))
//       END IF
//     LOOP
//     frame_limit(100)
//     k = exit_function()
//   LOOP UNTIL k
//   SYSTEM 40
#include <string>

#include "runtime/runtime.h"

using namespace basic_runtime;

void basic_runtime::main_routine() {
    int32_t k = 0;
    do { k = exit_function(); } while (after_statement(1));
    do { screen_mode(12, 0, 0, 0, 0, 1); } while (after_statement(2));
    do { full_screen(3, 0); } while (after_statement(3));
    bool clicked = false;
    do {
        while (loop_condition(mouse_input(0, 0) != 0)) {
            if (after_statement(5)) continue;
            if (mouse_button(1, 0, 0) && !clicked) {
                clicked = true;
                const std::string title = "Click " +
                                          std::to_string(static_cast<int>(mouse_x(0, 0))) + " " +
                                          std::to_string(static_cast<int>(mouse_y(0, 0)));
                do {
                    set_window_title(
                        string_from_bytes(title.data(), static_cast<int32_t>(title.size())));
                } while (after_statement(7));
            }
        }
        do { frame_limit(100); } while (after_statement(10));
        do { k = exit_function(); } while (after_statement(11));
    } while (k == 0);
    runtime_exit(40);
}
