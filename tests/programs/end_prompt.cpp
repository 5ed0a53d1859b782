// end_prompt — a compiled test program that ends on the mode-12 screen:
//
//   SCREEN 12
//   PRINT "Done"
//   END
#include "runtime/runtime.h"

using namespace basic_runtime;

void basic_runtime::main_routine() {
    do { screen_mode(12, 0, 0, 0, 0, 1); } while (after_statement(1));
    do { print_string(string_from_text("Done"), 1); } while (after_statement(2));
    end_statement();
}
