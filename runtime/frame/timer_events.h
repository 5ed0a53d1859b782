// timer_events.h — timer event slots and the timer thread that marks them due.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/frame/event_slots.h"

namespace basic_runtime {

// A timer slot's occurrence: none, one due (marked by the timer thread), or
// its handler running (on the program thread).
enum class timer_pending : uint8_t { none = 0, due = 1, running = 2 };

struct timer_event_slot {
    std::atomic<uint8_t> in_use{0};
    std::atomic<int32_t> handler{0};
    int64_t value = 0;  // passed to the handler (program thread only)
    std::atomic<event_state> state{event_state::off};
    std::atomic<timer_pending> pending{timer_pending::none};
    std::atomic<double> interval{0};   // seconds
    std::atomic<double> last_fire{0};  // seconds, 0 = not started
};

// The slot table. Slots never move; the table of them grows one slot at a
// time in new_timer, only while the timer thread is paused.
int32_t timer_slot_count();
timer_event_slot& timer_slot(int32_t n);

// What the timer thread shares with the program thread, beside the slots.
struct timer_state {
    // Set by a key press and by each handled timer event; ends SLEEP.
    std::atomic<int32_t> sleep_wake_flag{0};
    // The timer thread's last clock reading, in seconds.
    std::atomic<double> now{0};
    // Pause handshake: 0 running, 1 pause requested (program thread),
    // 2 paused (timer thread's acknowledgement).
    std::atomic<int32_t> pause{0};
};
extern timer_state timers;

// Start-up: one slot (slot 0) in use, no handler, off, nothing pending, and no
// released slots. Not for use while the timer thread runs.
void init_timer_slots();

// One step of a running timer at `now` (seconds) whose last occurrence was at
// `last`: true when an occurrence is due now. `last` becomes the new last
// occurrence time: `now` when the timer starts (last = 0), or when it fell a
// whole interval behind, so that it never fires a burst.
bool timer_step(double now, double interval, double& last);

// One pass of the timer thread at the current clock: marks every due slot.
// False when a pause was requested during the pass (the thread then
// acknowledges it before touching the table again).
bool mark_due_timers();

// Thread entry: marks due timer slots every millisecond until the runtime is
// stopping, then sets timer_thread_ended in thread_end_bits.
void timer_thread();

}  // namespace basic_runtime
