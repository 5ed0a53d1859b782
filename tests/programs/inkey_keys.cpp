// inkey_keys — a compiled test program that collects the keys typed into its
// window with INKEY$ and compares them with what the test types:
//
//   e$ = "a" + CHR$(0) + ";" + CHR$(0) + "K" + CHR$(0) + "H" + CHR$(3) + "Z"
//   t = TIMER
//   DO
//     k$ = INKEY$
//     g$ = g$ + k$
//   LOOP UNTIL LEN(g$) >= LEN(e$) OR TIMER - t > 30
//   IF g$ = e$ THEN SYSTEM 40
//   n = 0
//   DO WHILE MID$(g$, n + 1, 1) = MID$(e$, n + 1, 1) AND n < LEN(e$): n = n + 1: LOOP
//   SYSTEM 50 + n
#include "runtime/runtime.h"

using namespace basic_runtime;

void basic_runtime::main_routine() {
    // a, F1, Left, Up, Ctrl+C, Shift+Z
    static const char keys[] = {'a', 0, ';', 0, 'K', 0, 'H', 3, 'Z'};
    rt_string* expected = string_new(0, 0);
    rt_string* got = string_new(0, 0);
    rt_string* key = string_new(0, 0);
    do {
        string_assign(expected, string_from_bytes(keys, sizeof keys));
    } while (after_statement(1));
    const int64_t t = clock_ms();
    do {
        do { string_assign(key, inkey_string()); } while (after_statement(4));
        do { string_assign(got, string_concat(got, key)); } while (after_statement(5));
    } while (got->length < expected->length && clock_ms() - t <= 30000);
    if (string_equal(got, expected)) runtime_exit(40);
    int32_t n = 0;
    while (n < expected->length && n < got->length && got->characters[n] == expected->characters[n])
        ++n;
    runtime_exit(50 + n);
}
