// error_dialog — a compiled test program whose first statement fails, so the
// error dialog shows; answered Yes, it polls for exit:
//
//   ERROR 53
//   DO: k = exit_function(): LOOP UNTIL k
//   SYSTEM 40 + k
#include "runtime/frame/error_codes.h"
#include "runtime/runtime.h"

using namespace basic_runtime;

void basic_runtime::main_routine() {
    do { raise_error(error_code::file_not_found); } while (after_statement(1));
    int32_t k = 0;
    do {
        do { k = exit_function(); } while (after_statement(2));
    } while (k == 0);
    runtime_exit(40 + k);
}
