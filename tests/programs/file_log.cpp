// file_log — a compiled test program that writes 500 numbered lines to the
// file named on its command line, says so in its title and then waits at an
// INPUT prompt until it is stopped:
//
//   OPEN COMMAND$ FOR OUTPUT AS #1
//   FOR i& = 1 TO 500
//     PRINT #1, "line"; i&; "of the log, whole"
//   NEXT
//   set_window_title("Written 500")
//   INPUT a$
#include "runtime/frame/process_context.h"
#include "runtime/runtime.h"

using namespace basic_runtime;

void basic_runtime::main_routine() {
    do { file_open(process_context.command_line, 4, 0, 0, 1, -1); } while (after_statement(1));
    for (int32_t i = 1; i <= 500; ++i) {
        do {
            file_print(1, string_from_text("line"), 0);
            file_print(1, format_i32(i), file_print_space);
            file_print(1, string_from_text("of the log, whole"), file_print_new_line);
        } while (after_statement(3));
    }
    do { set_window_title(string_from_text("Written 500")); } while (after_statement(5));
    rt_string* answer = string_new(0, 0);
    do {
        input_targets[1] = {input_type_string, answer};
        input_statement(1, 1);
    } while (after_statement(6));
}
