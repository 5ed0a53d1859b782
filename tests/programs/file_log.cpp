// file_log — a compiled test program that writes numbered lines to the file
// named on its command line until it is stopped, and says in its title when
// the first 500 are written:
//
//   OPEN COMMAND$ FOR OUTPUT AS #1
//   DO
//     i& = i& + 1
//     PRINT #1, "line"; i&; "of the log, whole"
//     IF i& = 500 THEN _TITLE "Written 500"
//     IF i& MOD 100 = 0 THEN _DELAY 0.001
//   LOOP
#include "runtime/runtime.h"
#include "runtime/session/startup.h"

using namespace basic_runtime;

void basic_runtime::main_routine() {
    do { file_open(command_line, 4, 0, 0, 1, -1); } while (after_statement(1));
    int32_t i = 0;
    for (;;) {
        do { i = i + 1; } while (after_statement(3));
        do {
            file_print(1, string_from_text("line"), 0);
            file_print(1, format_i32(i), file_print_space);
            file_print(1, string_from_text("of the log, whole"), file_print_new_line);
        } while (after_statement(4));
        if (i == 500) {
            do { set_window_title(string_from_text("Written 500")); } while (after_statement(5));
        }
        if (i % 100 == 0) {
            do { delay_seconds(0.001); } while (after_statement(6));
        }
    }
}
