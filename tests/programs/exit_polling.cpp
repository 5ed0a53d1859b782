// exit_polling — a compiled test program that polls for exit. It takes the
// first close request itself, says so in its title, and ends at the second:
//
//   DO: k = exit_function(): LOOP UNTIL k
//   set_window_title("Close seen")
//   DO: LOOP UNTIL exit_function()
//   SYSTEM 40 + k
#include "runtime/runtime.h"

using namespace basic_runtime;

void basic_runtime::main_routine() {
    int32_t k = 0;
    do {
        do { k = exit_function(); } while (after_statement(1));
    } while (k == 0);
    do { set_window_title(string_from_text("Close seen")); } while (after_statement(2));
    int32_t again = 0;
    do {
        do { again = exit_function(); } while (after_statement(3));
    } while (again == 0);
    runtime_exit(40 + k);
}
