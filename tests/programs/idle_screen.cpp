// idle_screen — a compiled test program whose screen stops changing: it draws
// once and then waits for its close button, sleeping.
//
//   SCREEN 12
//   LINE (100, 100)-(500, 400), 14, BF
//   DO: SLEEP 1: k = exit_function(): LOOP UNTIL k
//   SYSTEM
#include "runtime/runtime.h"

using namespace basic_runtime;

void basic_runtime::main_routine() {
    do { screen_mode(12, 0, 0, 0, 0, 1); } while (after_statement(1));
    do { graphics_line(100, 100, 500, 400, 14, 2, 0, 1 | 8); } while (after_statement(2));
    int32_t k = 0;
    do {
        do { sleep_statement(1, 1); } while (after_statement(3));
        do { k = exit_function(); } while (after_statement(3));
    } while (k == 0);
    runtime_exit(0);
}
