// checkpoint.h — the statement contract's internal state.
#pragma once

#include <atomic>
#include <cstdint>

namespace basic_runtime {

using statement_observer_function = void (*)(int32_t line);

// What other threads and modules ask of the program thread's next checkpoint.
struct checkpoint_state {
    std::atomic<uint8_t> pause_requested{0};
    // Set (with event_flag) by the presenter while it draws the window's first
    // picture, cleared once that picture is on the screen: the program waits
    // at its next checkpoint meanwhile, up to a bound. What it would draw then
    // could not be seen before the next picture anyway, and on a machine short
    // of processors its drawing would slow the first picture down.
    std::atomic<uint8_t> first_picture_hold{0};
    // Called on the program thread at each checkpoint with the statement's
    // line, before pauses, stops and errors are dealt with; for tests and
    // tools that follow a program statement by statement (they keep
    // event_flag set to see every statement).
    std::atomic<statement_observer_function> statement_observer{nullptr};
    // Set (with event_flag) by the housekeeping loop when file output has
    // waited in memory long enough; the checkpoint then runs the file
    // statements' handler, which writes it out on the program thread.
    std::atomic<uint8_t> output_flush_due{0};
    std::atomic<void (*)()> output_flush_handler{nullptr};
};
extern checkpoint_state checkpoint_control;

// Runs due device, key and timer event handlers (skipped inside an error handler).
void event_dispatch();

// Runs the handler when a flush is due (program thread): the checkpoint, and
// waits that run no checkpoint.
void run_due_output_flush();

}  // namespace basic_runtime
