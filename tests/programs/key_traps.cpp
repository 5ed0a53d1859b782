// key_traps — a compiled test program with a key trap on F2 and a soft key
// on F1; it tells in its window title that the trap's handler ran, and in
// its exit status what it got:
//
//   ON KEY(2) GOSUB trapped: KEY(2) ON
//   KEY 1, "DIR" + CHR$(13)
//   t = TIMER
//   DO: LOOP UNTIL hits >= 1 OR TIMER - t > 30
//   DO: g$ = g$ + INKEY$: LOOP UNTIL LEN(g$) >= 4 OR TIMER - t > 60
//   INPUT a$
//   IF hits <> 1 THEN SYSTEM 41
//   IF g$ <> "DIR" + CHR$(13) THEN SYSTEM 42
//   IF a$ <> "DIR" THEN SYSTEM 43
//   SYSTEM 40
//   trapped: hits = hits + 1: set_window_title("F2 trapped"): RETURN
//
// The test presses F2, waits for the title, then presses F1 twice: the first
// text goes to INKEY$, the second to INPUT.
#include <cstdint>

#include "runtime/runtime.h"

using namespace basic_runtime;

namespace {

constexpr int32_t trapped_handler = 1;
int32_t hits = 0;

void run_handler(int32_t handler, int64_t) {
    if (handler != trapped_handler) return;
    ++hits;
    do { set_window_title(string_from_text("F2 trapped")); } while (after_statement(15));
}

}  // namespace

void basic_runtime::main_routine() {
    set_event_handler_runner(run_handler);
    rt_string* got = string_new(0, 0);
    rt_string* answer = string_new(0, 0);
    do { arm_key_event(2, trapped_handler, 0); } while (after_statement(1));
    do { switch_key_event(2, 1); } while (after_statement(1));
    do {
        key_assign(1, string_concat(string_from_text("DIR"), string_from_text("\r")));
    } while (after_statement(2));
    const int64_t t = clock_ms();
    while (hits < 1 && clock_ms() - t <= 30000) do {
            delay_seconds(0.01);
        } while (after_statement(4));
    while (got->length < 4 && clock_ms() - t <= 60000) do {
            string_assign(got, string_concat(got, inkey_string()));
        } while (after_statement(5));
    do {
        input_targets[1] = {input_type_string, answer};
        input_statement(1, 1);
    } while (after_statement(6));
    if (hits != 1) runtime_exit(41);
    if (!string_equal(got, string_from_text("DIR\r"))) runtime_exit(42);
    if (!string_equal(answer, string_from_text("DIR"))) runtime_exit(43);
    runtime_exit(40);
}
