// window_moves — a compiled test program that titles and moves its window and
// reads its position back:
//
//   k = _EXIT
//   _TITLE "Moved window"
//   _SCREENMOVE 50, 60
//   t = TIMER(.001)
//   DO: LOOP UNTIL (_SCREENX = 50 AND _SCREENY = 60) OR TIMER(.001) - t > 10
//   ok = _SCREENX = 50 AND _SCREENY = 60
//   DO WHILE k = 0: k = _EXIT: LOOP
//   SYSTEM 40 + (ok = 0)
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
