// input_number — a compiled test program that asks for a number and tells it
// in its exit status:
//
//   INPUT "Number"; n%
//   IF n% = 123 THEN SYSTEM 40 ELSE SYSTEM 41
#include "runtime/runtime.h"

using namespace basic_runtime;

void basic_runtime::main_routine() {
    int16_t n = 0;
    do {
        print_string(string_from_text("Number"), 0);
        print_string(string_from_text("? "), 0);
        input_targets[1] = {16, &n};
        input_statement(1, 1);
    } while (after_statement(1));
    runtime_exit(n == 123 ? 40 : 41);
}
