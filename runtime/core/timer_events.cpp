// timer_events.cpp — timer event slots and the timer thread.
//
// The thread only marks occurrences due; their handlers run on the program
// thread inside the checkpoint.
#include "runtime/core/timer_events.h"

#include <memory>
#include <vector>

#include "runtime/display/housekeeping.h"
#include "runtime/platform/process.h"

std::atomic<int32_t> sleep_wake_flag{0};

namespace {
std::vector<std::unique_ptr<timer_event_slot>> slots;
}  // namespace

int32_t timer_slot_count() { return static_cast<int32_t>(slots.size()); }
timer_event_slot& timer_slot(int32_t n) { return *slots[static_cast<size_t>(n)]; }

void init_timer_slots() {
    slots.clear();
    slots.push_back(std::make_unique<timer_event_slot>());
    timer_event_slot& slot0 = *slots[0];
    slot0.in_use = 1;
    slot0.handler = 0;
    slot0.state = 0;
    slot0.pending = 0;
}

void timer_thread() {
    // Marking ON TIMER occurrences due arrives with the timer statements.
    while (!stopping.load(std::memory_order_acquire)) sleep_ms(1);
    thread_end_bits.fetch_or(2, std::memory_order_release);
}
