// pipe_log — a compiled test program that writes to the FIFO named on its
// command line, says so in its title, and then keeps writing a line every
// 50 ms:
//
//   OPEN COMMAND$ FOR OUTPUT AS #1
//   PRINT #1, "hello"
//   set_window_title("Opened")
//   DO
//     PRINT #1, "tick"
//     delay_seconds(.05)
//   LOOP
#include "runtime/frame/process_context.h"
#include "runtime/runtime.h"

using namespace basic_runtime;

void basic_runtime::main_routine() {
    do { file_open(process_context.command_line, 4, 0, 0, 1, -1); } while (after_statement(1));
    do {
        file_print(1, string_from_text("hello"), file_print_new_line);
    } while (after_statement(2));
    do { set_window_title(string_from_text("Opened")); } while (after_statement(3));
    for (;;) {
        do {
            file_print(1, string_from_text("tick"), file_print_new_line);
        } while (after_statement(5));
        do { delay_seconds(0.05); } while (after_statement(6));
    }
}
