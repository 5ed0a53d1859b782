// window_moves — a compiled test program that titles and moves its window and
// reads its position back:
//
//   k = exit_function()
//   set_window_title("Moved window")
//   move_window(50, 60)
//   t = TIMER
//   DO: LOOP UNTIL (window_x_function() = 50 AND window_y_function() = 60) OR TIMER - t > 10
//   ok = window_x_function() = 50 AND window_y_function() = 60
//   DO WHILE k = 0: k = exit_function(): LOOP
//   SYSTEM 40 - (ok = 0)
#include "runtime/runtime.h"

using namespace basic_runtime;

void basic_runtime::main_routine() {
    static const char title[] = "Moved window";
    int32_t k = 0;
    // Polling once at the start leaves every close request to the program.
    do { k = exit_function(); } while (after_statement(1));
    do { set_window_title(string_from_bytes(title, sizeof title - 1)); } while (after_statement(1));
    do { move_window(50, 60, 2); } while (after_statement(2));
    const int64_t t = clock_ms();
    bool placed = false;
    while (loop_condition(!placed && clock_ms() - t <= 10000)) {
        if (after_statement(3)) continue;
        placed = window_x_function() == 50 && window_y_function() == 60;
    }
    while (k == 0) {
        do { k = exit_function(); } while (after_statement(5));
    }
    runtime_exit(placed ? 40 : 41);
}
