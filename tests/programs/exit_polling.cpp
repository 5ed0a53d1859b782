// exit_polling — a compiled test program that polls for exit:
//
//   DO: k = _EXIT: LOOP UNTIL k
//   t = TIMER(.001): DO: LOOP UNTIL TIMER(.001) - t > 1
//   SYSTEM 40 + k
#include "runtime/runtime.h"

void main_routine() {
    int32_t k = 0;
    do {
        do { k = exit_function(); } while (after_statement(1));
    } while (k == 0);
    const int64_t t = clock_ms();
    while (loop_condition(clock_ms() - t <= 1000)) {
        if (after_statement(2)) continue;
    }
    runtime_exit(40 + k);
}
