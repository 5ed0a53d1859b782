// break_key — a compiled test program that polls for exit and tells which
// request bits it received in its exit status:
//
//   DO: k = exit_function(): LOOP UNTIL k
//   SYSTEM 40 + k
#include "runtime/runtime.h"

using namespace basic_runtime;

void basic_runtime::main_routine() {
    int32_t k = 0;
    do {
        do { k = exit_function(); } while (after_statement(1));
    } while (k == 0);
    runtime_exit(40 + k);
}
