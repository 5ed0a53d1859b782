// hide_and_show — a compiled test program that hides its window for a second
// and shows it again, then waits for its close button:
//
//   x = window_x_function(): hide_screen(): hidden = screen_hidden_function()
//   delay_seconds(1): show_screen()
//   DO: k = exit_function(): LOOP UNTIL k
//   SYSTEM 40 - (hidden = 0) - 2 * (screen_hidden_function() <> 0)
#include "runtime/runtime.h"

using namespace basic_runtime;

void basic_runtime::main_routine() {
    int32_t hidden = 0;
    do { (void)window_x_function(); } while (after_statement(1));
    do { hide_screen(); } while (after_statement(1));
    do { hidden = screen_hidden_function(); } while (after_statement(1));
    do { delay_seconds(1); } while (after_statement(2));
    do { show_screen(); } while (after_statement(2));
    int32_t k = 0;
    do {
        do { k = exit_function(); } while (after_statement(3));
    } while (k == 0);
    runtime_exit(40 + (hidden == 0 ? 1 : 0) + 2 * (screen_hidden_function() != 0 ? 1 : 0));
}
