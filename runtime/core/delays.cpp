// delays.cpp — waits of the program thread: the delay statement, the frame
// limit and SLEEP. They sleep in steps of at most 9 ms, passing through the
// checkpoint between steps so events keep running, and sleep the last few
// milliseconds in one piece for accuracy.
#include <algorithm>

#include "runtime/api/errors.h"
#include "runtime/api/program.h"
#include "runtime/api/timing.h"
#include "runtime/core/timing.h"
#include "runtime/frame/clock.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/frame/timer_events.h"

namespace basic_runtime {

namespace {

// Time of the last frame in ms (0 = none yet); program thread only.
double last_frame_ms = 0;

// Whole milliseconds left of a wait, at least 1.
int64_t remaining_ms(double left) { return std::max<int64_t>(1, static_cast<int64_t>(left)); }

}  // namespace

void reset_frame_limit() { last_frame_ms = 0; }

void delay_seconds(double seconds) {
    if (error_pending()) return;
    if (!(seconds >= 0) || seconds > 2147483.647)
        return raise_error(error_code::illegal_function_call);
    const double target = seconds * 1000;
    int64_t start = clock_ms();
    int64_t elapsed = 0;
    for (;;) {
        const int64_t now = clock_ms();
        // Should the clock ever go back, keep the time already waited.
        if (now - start < 0) start = now - elapsed;
        elapsed = now - start;
        if (static_cast<double>(elapsed) >= target) return;
        const int64_t remaining = remaining_ms(target - static_cast<double>(elapsed));
        if (remaining < 10) {
            wait_ms(static_cast<int>(remaining));
            return;
        }
        wait_ms(9);
        checkpoint(0, 0, nullptr);
    }
}

void frame_limit(double rate) {
    if (error_pending()) return;
    if (!(rate > 0)) return raise_error(error_code::illegal_function_call);
    const double period = 1000.0 / rate;
    if (period > 60000) return raise_error(error_code::illegal_function_call);
    double now, elapsed;
    for (;;) {
        now = static_cast<double>(clock_ms());
        if (last_frame_ms == 0 || now < last_frame_ms) {
            last_frame_ms = now;
            return;
        }
        elapsed = now - last_frame_ms;
        if (elapsed == period) {
            last_frame_ms += period;
            return;
        }
        if (elapsed > period) break;
        const int64_t remaining = remaining_ms(period - elapsed);
        if (remaining < 10) {
            wait_ms(static_cast<int>(remaining));
        } else {
            wait_ms(9);
            checkpoint(0, 0, nullptr);
        }
    }
    // Slightly late frames keep the cadence; after a longer pause the cadence
    // starts again from now instead of catching up with a burst of frames.
    if (elapsed <= period + 32)
        last_frame_ms += period;
    else
        last_frame_ms = now;
}

void sleep_statement(int32_t seconds, int32_t given) {
    if (error_pending()) return;
    timers.sleep_wake_flag.store(0, std::memory_order_relaxed);
    const int64_t wait = given ? int64_t{seconds} * 1000 : 0;
    const int64_t start = given ? clock_ms() : 0;
    const bool timed = wait > 0;  // otherwise only a key press or a timer event ends it
    for (;;) {
        checkpoint(0, 0, nullptr);
        if (timers.sleep_wake_flag.load(std::memory_order_relaxed) ||
            lifecycle.stopping.load(std::memory_order_acquire))
            return;
        if (timed) {
            const int64_t now = clock_ms();
            if (start > now) return;
            const int64_t elapsed = now - start;
            if (elapsed >= wait) return;
            const int64_t remaining = std::max<int64_t>(1, wait - elapsed);
            if (remaining < 10) {
                wait_ms(static_cast<int>(remaining));
                return;
            }
        }
        wait_ms(9);
    }
}

}  // namespace basic_runtime
