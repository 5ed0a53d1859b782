// tab_keys — a compiled test program that reads Shift+Tab and Ctrl+Shift+Tab
// typed into its window: INKEY$ gives CHR$(0) + CHR$(15) and CHR$(0) +
// CHR$(148) (the BIOS entries of Tab with Shift and with Ctrl), and the key-hit
// function gives 9 for each press:
//
//   e$ = CHR$(0) + CHR$(15) + CHR$(0) + CHR$(148)
//   t = TIMER
//   DO
//     g$ = g$ + INKEY$
//     h = read_key_code(): IF h = 9 THEN n = n + 1
//   LOOP UNTIL (LEN(g$) >= LEN(e$) AND n >= 2) OR TIMER - t > 30
//   IF g$ <> e$ THEN SYSTEM 41
//   IF n <> 2 THEN SYSTEM 42
//   SYSTEM 40
#include "runtime/runtime.h"

using namespace basic_runtime;

void basic_runtime::main_routine() {
    static const char keys[] = {0, 15, 0, static_cast<char>(148)};
    rt_string* expected = string_new(0, 0);
    rt_string* got = string_new(0, 0);
    int32_t tabs = 0;
    do {
        string_assign(expected, string_from_bytes(keys, sizeof keys));
    } while (after_statement(1));
    const int64_t t = clock_ms();
    do {
        do { string_assign(got, string_concat(got, inkey_string())); } while (after_statement(4));
        int32_t hit = 0;
        do { hit = read_key_code(); } while (after_statement(5));
        if (hit == 9) ++tabs;
    } while ((got->length < expected->length || tabs < 2) && clock_ms() - t <= 30000);
    if (!string_equal(got, expected)) runtime_exit(41);
    if (tabs != 2) runtime_exit(42);
    runtime_exit(40);
}
