// lifecycle.cpp — stop requests and the orderly stop from any thread.
#include "runtime/frame/lifecycle.h"

#include "runtime/api/program.h"
#include "runtime/frame/threads.h"
#include "runtime/platform/process.h"

namespace basic_runtime {

lifecycle_state lifecycle;

namespace {
// The stop the housekeeping loop registers at start-up; while it is still null, run_orderly_stop
// just ends the process with shutdown_status.
std::atomic<void (*)()> orderly_stop{nullptr};
}  // namespace

void request_break() {
    // While the program polls exit_function, the break becomes a close request that the program
    // reads and clears, rather than a stop.
    if (lifecycle.exit_polled.load(std::memory_order_relaxed))
        lifecycle.close_request.fetch_or(break_key_bit, std::memory_order_relaxed);
    else
        lifecycle.stop_requested.store(1, std::memory_order_relaxed);
}

void take_signal_requests() {
    const int signals = take_stop_signals();
    if (signals & stop_signal_interrupt) request_break();
    if (signals & (stop_signal_terminate | stop_signal_hang_up))
        lifecycle.close_request.fetch_or(close_button_bit, std::memory_order_relaxed);
}

void set_orderly_stop(void (*stop)()) { orderly_stop.store(stop, std::memory_order_release); }

void run_orderly_stop() {
    if (const auto stop = orderly_stop.load(std::memory_order_acquire)) stop();
    // Without a housekeeping loop there is nothing to wait for.
    end_process(lifecycle.shutdown_status.load(std::memory_order_relaxed));
}

void stop_in_order(int32_t status) {
    int32_t none = 0;
    // This keeps only the first status: the exchange succeeds only while shutdown_status is still
    // 0, so a later call with another status leaves the first in place.
    lifecycle.shutdown_status.compare_exchange_strong(none, status, std::memory_order_relaxed);
    if (!worker_threads_started.load(std::memory_order_acquire)) end_process(status);
    lifecycle.stop_requested.store(1, std::memory_order_relaxed);
    switch (current_thread()) {
        // run_orderly_stop never returns, so the housekeeping thread never reaches the labels
        // below.
        case runtime_thread::housekeeping: run_orderly_stop();
        case runtime_thread::program: park_program_thread();
        case runtime_thread::timer:
            // The stop waits for this thread's end.
            lifecycle.thread_end_bits.fetch_or(timer_thread_ended, std::memory_order_release);
            break;
        default: break;
    }
    // Threads that reach this point wait here until the orderly stop ends the process.
    for (;;) sleep_ms(1000);
}

}  // namespace basic_runtime
