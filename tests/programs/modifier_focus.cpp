// modifier_focus — a compiled test program that watches the left Alt key
// while the focus leaves its window and comes back, then reads two keys. Its
// title tells the test how far it got:
//
//   t = TIMER
//   DO: LOOP UNTIL query_key_down(100308) OR TIMER - t > 30
//   IF query_key_down(100308) = 0 THEN SYSTEM 41
//   set_window_title("Alt held")
//   DO: LOOP UNTIL query_key_down(100308) = 0 OR TIMER - t > 60
//   IF query_key_down(100308) THEN SYSTEM 42
//   set_window_title("Alt released")
//   DO: g$ = g$ + INKEY$: LOOP UNTIL LEN(g$) >= 2 OR TIMER - t > 90
//   IF g$ <> "a" + CHR$(13) THEN SYSTEM 43
//   IF full_screen_function() <> 0 THEN SYSTEM 44
//   SYSTEM 40
#include "runtime/runtime.h"

using namespace basic_runtime;

namespace {
constexpr int32_t left_alt = 100308;

void set_title(const char* text) {
    do { set_window_title(string_from_text(text)); } while (after_statement(1));
}
}  // namespace

void basic_runtime::main_routine() {
    const int64_t t = clock_ms();
    int32_t alt = 0;
    do {
        do { alt = query_key_down(left_alt); } while (after_statement(2));
    } while (alt == 0 && clock_ms() - t <= 30000);
    if (alt == 0) runtime_exit(41);
    set_title("Alt held");
    do {
        do { alt = query_key_down(left_alt); } while (after_statement(5));
    } while (alt != 0 && clock_ms() - t <= 60000);
    if (alt != 0) runtime_exit(42);
    set_title("Alt released");

    rt_string* got = string_new(0, 0);
    do {
        do { string_assign(got, string_concat(got, inkey_string())); } while (after_statement(8));
    } while (got->length < 2 && clock_ms() - t <= 90000);
    if (got->length != 2 || got->characters[0] != 'a' || got->characters[1] != 13) runtime_exit(43);
    if (full_screen_function() != 0) runtime_exit(44);
    runtime_exit(40);
}
