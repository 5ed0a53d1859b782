// desktop_input — a compiled test program that types and clicks on the
// desktop, then waits for its close button:
//
//   screen_print("aB1" + CHR$(9) + CHR$(1) + CHR$(0) + CHR$(75))
//   screen_click(750, 650)
//   DO: k = exit_function(): LOOP UNTIL k
//   SYSTEM 40
#include "runtime/runtime.h"

using namespace basic_runtime;

void basic_runtime::main_routine() {
    static const char keys[] = {'a', 'B', '1', 9, 1, 0, 75};
    do { screen_print(string_from_bytes(keys, sizeof keys)); } while (after_statement(1));
    do { screen_click(750, 650); } while (after_statement(2));
    int32_t k = 0;
    do {
        do { k = exit_function(); } while (after_statement(3));
    } while (k == 0);
    runtime_exit(40);
}
