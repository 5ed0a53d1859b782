// timer_events.h — timer event slots and the timer thread that marks them due.
#pragma once

#include <atomic>
#include <cstdint>

struct timer_event_slot {
    std::atomic<uint8_t> in_use{0};
    std::atomic<int32_t> handler{0};
    int64_t value = 0;                 // passed to the handler
    std::atomic<uint8_t> state{0};     // 0 off, 1 on, 2 stopped
    std::atomic<uint8_t> pending{0};   // 0 idle, 1 due, 2 handler running
    std::atomic<double> interval{0};   // seconds
    std::atomic<double> last_fire{0};  // seconds, 0 = not started
};

// The slot table; the count only grows (while the timer thread is paused).
int32_t timer_slot_count();
timer_event_slot& timer_slot(int32_t n);

// Set by a key press and by each handled timer event; ends SLEEP.
extern std::atomic<int32_t> sleep_wake_flag;

// Start-up: slot 0 in use, no handler, off, nothing pending.
void init_timer_slots();

// Thread entry: runs until the runtime is stopping, then reports its end.
void timer_thread();
