// checkpoint.cpp — the checkpoint after each statement, and parking the
// program thread at the end.
#include "runtime/frame/checkpoint.h"
#include "runtime/api/program.h"

#include "runtime/frame/error_codes.h"
#include "runtime/frame/errors.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/frame/scratch_areas.h"
#include "runtime/platform/process.h"

namespace basic_runtime {

std::atomic<int32_t> event_flag{0};
std::atomic<int32_t> retry_flag{0};
std::atomic<int32_t> retry_request{0};
std::atomic<int32_t> checkpoint_suppressed{0};
std::atomic<int32_t> gl_scope_active{0};
checkpoint_state checkpoint_control;

// The exchange clears the due mark before the handler runs, so one mark causes at most one flush.
// Nothing runs while no handler is installed.
void run_due_output_flush() {
    if (checkpoint_control.output_flush_due.exchange(0, std::memory_order_relaxed) != 0)
        if (const auto flush =
                checkpoint_control.output_flush_handler.load(std::memory_order_acquire))
            flush();
}

namespace {
// The program waits for the first picture at most this many looks.
constexpr int first_picture_looks = 250;
constexpr int first_picture_look_ms = 2;

// The wait lasts at most 250 × 2 ms, about half a second. It ends early once the hold is cleared
// or a stop begins.
void wait_for_first_picture() {
    for (int look = 0; look < first_picture_looks &&
                       checkpoint_control.first_picture_hold.load(std::memory_order_acquire) != 0 &&
                       lifecycle.stopping.load(std::memory_order_acquire) == 0;
         ++look)
        sleep_ms(first_picture_look_ms);
}
}  // namespace

// Each step follows a fixed order: the observer, releasing scratch areas, a due flush, the
// first-picture wait, the pause and stop loop, then either error handling or event dispatch.
// Suppression skips all of them, including clearing the flags.
void checkpoint(int32_t line, int32_t include_line, const char* include_file) {
    if (checkpoint_suppressed.load(std::memory_order_relaxed)) return;
    event_flag.store(0, std::memory_order_relaxed);
    retry_flag.store(0, std::memory_order_relaxed);
    if (const auto observe = checkpoint_control.statement_observer.load(std::memory_order_acquire))
        observe(line);
    // The statement that received scratch areas from refused memory-block
    // accesses has ended.
    release_scratch_areas();
    run_due_output_flush();
    wait_for_first_picture();

    // A stop parks the program, which never returns; a pause alone just sleeps in 10 ms steps
    // until it is lifted.
    while (checkpoint_control.pause_requested.load(std::memory_order_relaxed) ||
           lifecycle.stopping.load(std::memory_order_acquire)) {
        if (lifecycle.stopping.load(std::memory_order_acquire)) park_program_thread();
        sleep_ms(10);
    }

    // A statement with an error records its place and handles the error instead of dispatching
    // events. A pending retry request becomes retry_flag, which the next checkpoint clears again.
    if (error_pending()) {
        store_error_place(line, include_line, include_file);
        handle_pending_error();
        if (retry_request.load(std::memory_order_relaxed)) {
            retry_request.store(0, std::memory_order_relaxed);
            retry_flag.store(1, std::memory_order_relaxed);
        }
        return;
    }
    // No event handlers run while gl_scope_active is set.
    if (!gl_scope_active.load(std::memory_order_relaxed)) event_dispatch();
}

// The parked bit tells the stopping code that the program thread has reached a resting point. The
// thread then sleeps forever and never returns, even after the stop.
void park_program_thread() {
    lifecycle.thread_end_bits.fetch_or(program_thread_parked, std::memory_order_release);
    while (!lifecycle.stopping.load(std::memory_order_acquire)) sleep_ms(16);
    for (;;) sleep_ms(16);
}

}  // namespace basic_runtime
