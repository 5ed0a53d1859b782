// hidden_position — a compiled test program translated to start with its
// screen hidden, which asks for its window's position and so waits for a
// window that never comes:
//
//   (translated with the hidden-start option)
//   x = window_x_function()
//   SYSTEM 40
#include "runtime/frame/process_context.h"
#include "runtime/runtime.h"

using namespace basic_runtime;

namespace {
// The translation options, constants of the compiled program, are in place
// before the process entry runs.
struct translation_options {
    translation_options() { process_context.start_hidden_option = 1; }
} options;
}  // namespace

void basic_runtime::main_routine() {
    do { (void)window_x_function(); } while (after_statement(1));
    runtime_exit(40);
}
