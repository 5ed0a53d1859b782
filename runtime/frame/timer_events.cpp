// timer_events.cpp — timer event slots, ON TIMER's operations and the timer thread.
//
// The thread only marks occurrences due; their handlers run on the program
// thread inside the checkpoint. Arming and switching store single fields the
// thread reads; only growing the table needs the pause handshake, because
// growing moves the table of slot pointers the thread walks.
#include "runtime/frame/timer_events.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "runtime/api/errors.h"
#include "runtime/api/events.h"
#include "runtime/api/program.h"
#include "runtime/api/timing.h"
#include "runtime/frame/clock.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/platform/process.h"

namespace basic_runtime {

timer_state timers;

namespace {

// The table moves only while the timer thread is paused (or not running).
std::vector<std::unique_ptr<timer_event_slot>> table;
std::atomic<int32_t> slot_count{0};

// Released slot numbers, reused last-released first (program thread only).
std::vector<int32_t> released;

// The timer thread is between its start and its end. new_timer grows the table
// without waiting for an acknowledgement while no thread runs (before the
// thread has started, after it ended, and in tests).
std::atomic<bool> thread_active{false};

bool valid_slot(int32_t n) {
    return n >= 0 && n < timer_slot_count() &&
           timer_slot(n).in_use.load(std::memory_order_relaxed) != 0;
}

// A due occurrence not yet handled is dropped; one being handled is not touched.
void drop_due(timer_event_slot& slot) {
    timer_pending due = timer_pending::due;
    slot.pending.compare_exchange_strong(due, timer_pending::none, std::memory_order_relaxed);
}

// Waits until the timer thread has acknowledged a pause request. Both sides use
// sequentially consistent accesses on timers.pause and thread_active, so a
// thread that starts while we see none running finds the request still set.
void pause_timer_thread() {
    timers.pause.store(1, std::memory_order_seq_cst);
    while (timers.pause.load(std::memory_order_seq_cst) != 2 &&
           thread_active.load(std::memory_order_seq_cst))
        sleep_ms(0);
}

void resume_timer_thread() { timers.pause.store(0, std::memory_order_release); }

}  // namespace

bool mark_due_timers() {
    const double now = static_cast<double>(clock_ms()) * 0.001;
    timers.now.store(now, std::memory_order_relaxed);
    const int32_t count = slot_count.load(std::memory_order_acquire);
    for (int32_t n = 0; n < count; ++n) {
        if (timers.pause.load(std::memory_order_acquire) == 1) return false;
        timer_event_slot& slot = *table[static_cast<size_t>(n)];
        if (!slot.in_use.load(std::memory_order_relaxed) ||
            slot.handler.load(std::memory_order_relaxed) == 0 ||
            slot.state.load(std::memory_order_relaxed) == event_state::off ||
            slot.pending.load(std::memory_order_acquire) != timer_pending::none)
            continue;
        double last = slot.last_fire.load(std::memory_order_relaxed);
        const double seen = last;
        const bool due = timer_step(now, slot.interval.load(std::memory_order_relaxed), last);
        if (last == seen) continue;
        // The program thread may have re-armed or switched the slot meanwhile;
        // its new start wins over this reading.
        double expected = seen;
        if (!slot.last_fire.compare_exchange_strong(expected, last, std::memory_order_relaxed))
            continue;
        if (due) {
            slot.pending.store(timer_pending::due, std::memory_order_release);
            event_flag.store(1, std::memory_order_release);
        }
    }
    return true;
}

int32_t timer_slot_count() { return slot_count.load(std::memory_order_acquire); }
timer_event_slot& timer_slot(int32_t n) { return *table[static_cast<size_t>(n)]; }

void init_timer_slots() {
    table.clear();
    table.push_back(std::make_unique<timer_event_slot>());
    released.clear();
    released.reserve(8);
    timer_event_slot& slot0 = *table[0];
    slot0.in_use = 1;
    slot0.handler = 0;
    slot0.state = event_state::off;
    slot0.pending = timer_pending::none;
    slot_count.store(1, std::memory_order_release);
    timers.pause.store(0, std::memory_order_release);
}

bool timer_step(double now, double interval, double& last) {
    // Clock time 0 doubles as "not started": the first occurrence comes one
    // interval after the timer starts, however long the process has run.
    if (last == 0) {
        last = now;
        return false;
    }
    if (!(now - last > interval)) return false;
    last += interval;
    if (std::fabs(now - last) >= interval) last = now;
    return true;
}

void timer_thread() {
    thread_active.store(true, std::memory_order_seq_cst);
    while (!lifecycle.stopping.load(std::memory_order_acquire)) {
        int32_t requested = 1;
        timers.pause.compare_exchange_strong(requested, 2, std::memory_order_seq_cst);
        // A request made during the scan is acknowledged at once, without the sleep.
        if (timers.pause.load(std::memory_order_seq_cst) == 0 && !mark_due_timers()) continue;
        sleep_ms(1);
    }
    thread_active.store(false, std::memory_order_seq_cst);
    lifecycle.thread_end_bits.fetch_or(timer_thread_ended, std::memory_order_release);
}

int32_t new_timer() {
    if (error_pending()) return 0;
    int32_t n;
    if (!released.empty()) {
        n = released.back();
        released.pop_back();
    } else {
        pause_timer_thread();
        try {
            table.push_back(std::make_unique<timer_event_slot>());
        } catch (const std::bad_alloc&) {
            resume_timer_thread();
            raise_error(error_code::critical_out_of_memory);  // critical: ends the process
            return 0;
        }
        resume_timer_thread();
        n = static_cast<int32_t>(table.size()) - 1;
    }
    timer_event_slot& slot = timer_slot(n);
    slot.state.store(event_state::off, std::memory_order_relaxed);
    slot.handler.store(0, std::memory_order_relaxed);
    slot.in_use.store(1, std::memory_order_relaxed);
    if (n == slot_count.load(std::memory_order_relaxed))
        slot_count.store(n + 1, std::memory_order_release);
    return n;
}

void free_timer(int32_t slot) {
    if (error_pending()) return;
    // Slot 0 is the default timer; a slot freed twice would be handed out twice.
    if (slot == 0 || !valid_slot(slot)) return raise_error(error_code::illegal_function_call);
    timer_event_slot& s = timer_slot(slot);
    s.in_use.store(0, std::memory_order_relaxed);
    s.handler.store(0, std::memory_order_relaxed);
    released.push_back(slot);
}

void arm_timer(int32_t slot, double interval, int32_t handler, int64_t value) {
    if (error_pending()) return;
    if (!valid_slot(slot)) return raise_error(error_code::illegal_function_call);
    timer_event_slot& s = timer_slot(slot);
    drop_due(s);
    s.interval.store(interval, std::memory_order_relaxed);
    s.value = value;
    s.handler.store(handler, std::memory_order_relaxed);
    s.last_fire.store(0, std::memory_order_relaxed);
}

void switch_timer(int32_t slot, int32_t action, int32_t given) {
    if (error_pending()) return;
    if (!given) slot = 0;
    if (!valid_slot(slot)) return raise_error(error_code::illegal_function_call);
    timer_event_slot& s = timer_slot(slot);
    switch (action) {
        case event_on:
            s.state.store(event_state::on, std::memory_order_relaxed);
            if (s.pending.load(std::memory_order_relaxed) == timer_pending::due) {
                // The occurrence kept while stopped runs at the next checkpoint,
                // and the next one comes a whole interval after it.
                s.last_fire.store(static_cast<double>(clock_ms()) * 0.001,
                                  std::memory_order_relaxed);
                event_flag.store(1, std::memory_order_relaxed);
            }
            break;
        case event_off:
        case event_free:
            if (action == event_free && slot == 0)
                return raise_error(error_code::illegal_function_call);
            s.state.store(event_state::off, std::memory_order_relaxed);
            drop_due(s);
            s.last_fire.store(0, std::memory_order_relaxed);
            if (action == event_free) free_timer(slot);
            break;
        case event_stop: s.state.store(event_state::stopped, std::memory_order_relaxed); break;
        default: raise_error(error_code::illegal_function_call);
    }
}

}  // namespace basic_runtime
