// loaded_font — a compiled test program that prints with a font found by its
// family name, then waits for its close button, sleeping:
//
//   SCREEN 12
//   f& = load_font("DejaVu Sans", 32)
//   IF f& > 0 THEN set_font f&: print_at 100, 100, "Hello"
//   DO: SLEEP 1: k = exit_function(): LOOP UNTIL k
//   SYSTEM
#include "runtime/runtime.h"

using namespace basic_runtime;

void basic_runtime::main_routine() {
    int32_t font = 0;
    do { screen_mode(12, 0, 0, 0, 0, 1); } while (after_statement(1));
    do {
        font = load_font(string_from_text("DejaVu Sans"), 32, nullptr, 0);
    } while (after_statement(2));
    if (font > 0) {
        do { set_font(font, 0, 0); } while (after_statement(3));
        do { print_at(100, 100, string_from_text("Hello"), 0, 0); } while (after_statement(3));
    }
    int32_t k = 0;
    do {
        do { sleep_statement(1, 1); } while (after_statement(4));
        do { k = exit_function(); } while (after_statement(4));
    } while (k == 0);
    runtime_exit(0);
}
