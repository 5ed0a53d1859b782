// lifecycle.h — the program's life between start and the end of the process:
// the requests that end it, the orderly stop every thread takes part in, and
// the status the process then ends with.
#pragma once

#include <atomic>
#include <cstdint>

namespace basic_runtime {

// Requests to end the program, the orderly stop, and the status it ends with.
struct lifecycle_state {
    std::atomic<uint8_t> stop_requested{0};   // any stop: END, fatal answers, break key
    std::atomic<uint8_t> stopping{0};         // set by the stop: threads must finish
    std::atomic<int32_t> thread_end_bits{0};  // the threads that have stopped (bits below)
    std::atomic<int32_t> close_request{0};    // requests the program polls for (bits below)
    std::atomic<int32_t> exit_polled{0};      // the program polls close requests itself
    // Exit status of the orderly stop: 0 unless something outside the program
    // ended it (the first such reason is kept).
    std::atomic<int32_t> shutdown_status{0};
};
extern lifecycle_state lifecycle;

// Bits of thread_end_bits; the orderly stop waits for both.
constexpr int32_t program_thread_parked = 1;
constexpr int32_t timer_thread_ended = 2;
constexpr int32_t all_threads_ended = program_thread_parked | timer_thread_ended;

// Bits of close_request, as exit_function answers them: the close button,
// and the break key while the program polls for exit.
constexpr int32_t close_button_bit = 1;
constexpr int32_t break_key_bit = 2;

// The break key (Ctrl+Break, or Ctrl+C at the terminal): a close request
// (break_key_bit) while the program polls for exit, else a stop.
void request_break();

// Stop signals from outside, as the window would bring them: SIGINT is the
// break key; SIGTERM and SIGHUP are the close button, which ends the program
// unless it polls for exit. The housekeeping loop takes them every cycle.
void take_signal_requests();

// The orderly stop itself (stops the threads, flushes and closes, ends the
// process with shutdown_status) belongs to the housekeeping loop, which
// registers it at start-up.
void set_orderly_stop(void (*stop)());
[[noreturn]] void run_orderly_stop();

// Ends the program through the orderly stop with the status, from whichever
// thread finds it must; never returns. The housekeeping thread stops the
// runtime itself, the program thread parks, and any other thread waits for
// the process to end around it. Before the worker threads run there is
// nothing to stop, and the process ends at once.
[[noreturn]] void stop_in_order(int32_t status);

}  // namespace basic_runtime
