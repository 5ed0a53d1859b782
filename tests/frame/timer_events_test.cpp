// ON TIMER: the slot table, arming and switching, and the timer thread marking
// occurrences that only the checkpoint runs.
#include "runtime/frame/timer_events.h"
#include "runtime/frame/error_codes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "runtime/frame/checkpoint.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/runtime.h"
#include "support/handler_log.h"
#include "support/simulated_clock.h"

using namespace basic_runtime;

namespace {

using std::chrono::milliseconds;

// Fixture that resets the timer table to slot 0 alone and the error and event flags, and records
// handler runs into runs.
class TimerSlots : public ::testing::Test {
  protected:
    void SetUp() override {
        init_timer_slots();
        runs.clear();
        pending_error = 0;
        event_flag = 0;
        in_error_handler = 0;
        set_event_handler_runner(record_handler);
    }
    void TearDown() override {
        set_event_handler_runner(nullptr);
        init_timer_slots();
        pending_error = 0;
        event_flag = 0;
    }
};

// Slot 0 always exists; new slots are appended, and released ones come back last-freed-first:
// after freeing 1 then 3, the next calls give 3, then 1, then a new 4.
TEST_F(TimerSlots, NewTimerGrowsTheTableAndReusesTheLastReleasedSlotFirst) {
    EXPECT_EQ(timer_slot_count(), 1);
    EXPECT_EQ(new_timer(), 1);
    EXPECT_EQ(new_timer(), 2);
    EXPECT_EQ(new_timer(), 3);
    EXPECT_EQ(timer_slot_count(), 4);
    free_timer(1);
    free_timer(3);
    EXPECT_EQ(timer_slot(3).in_use.load(), 0);
    EXPECT_EQ(new_timer(), 3);
    EXPECT_EQ(new_timer(), 1);
    EXPECT_EQ(new_timer(), 4);
    EXPECT_EQ(timer_slot_count(), 5);
    EXPECT_EQ(pending_error.load(), 0u);
}

// Forty releases go past the released stack's first capacity; taking them back in reverse order
// shows the stack order is kept, and the count 41 is slot 0 plus the forty.
TEST_F(TimerSlots, ReleasedStackGrowsBeyondItsFirstCapacity) {
    std::vector<int32_t> made;
    for (int i = 0; i < 40; ++i) made.push_back(new_timer());
    for (int32_t n : made) free_timer(n);
    for (auto it = made.rbegin(); it != made.rend(); ++it) EXPECT_EQ(new_timer(), *it);
    EXPECT_EQ(timer_slot_count(), 41);
}

// Action 4 releases the slot, and handing it out again resets it to off with no handler while
// marking it in use.
TEST_F(TimerSlots, AReusedSlotStartsOffWithoutHandler) {
    const int32_t n = new_timer();
    arm_timer(n, 1, 5, 0);
    switch_timer(n, 1, 1);
    switch_timer(n, 4, 1);
    EXPECT_EQ(new_timer(), n);
    EXPECT_EQ(timer_slot(n).state.load(), event_state::off);
    EXPECT_EQ(timer_slot(n).handler.load(), 0);
    EXPECT_EQ(timer_slot(n).in_use.load(), 1);
}

// Arming also resets last_fire, so the next interval is counted afresh; the negative 64-bit value
// is stored unchanged.
TEST_F(TimerSlots, ArmingStoresItsFieldsAndDropsADueOccurrence) {
    const int32_t n = new_timer();
    timer_slot(n).pending = timer_pending::due;
    timer_slot(n).last_fire = 12.5;
    arm_timer(n, 0.25, 9, -7000000000LL);
    timer_event_slot& s = timer_slot(n);
    EXPECT_EQ(s.pending.load(), timer_pending::none);
    EXPECT_EQ(s.interval.load(), 0.25);
    EXPECT_EQ(s.handler.load(), 9);
    EXPECT_EQ(s.value, -7000000000LL);
    EXPECT_EQ(s.last_fire.load(), 0.0);
    // A handler that is running keeps its mark.
    s.pending = timer_pending::running;
    arm_timer(n, 0.25, 9, 0);
    EXPECT_EQ(s.pending.load(), timer_pending::running);
}

// A third argument of 0 means no slot was given, so slot 0 is used; actions 1, 3 and 2 set on,
// stopped and off, and off also resets last_fire.
TEST_F(TimerSlots, SwitchingSetsTheStateAndOffDropsTheDueOccurrence) {
    timer_event_slot& s = timer_slot(0);
    arm_timer(0, 1, 3, 0);
    switch_timer(0, 1, 0);  // no slot given: slot 0
    EXPECT_EQ(s.state.load(), event_state::on);
    switch_timer(0, 3, 1);
    EXPECT_EQ(s.state.load(), event_state::stopped);
    s.pending = timer_pending::due;
    s.last_fire = 4.0;
    switch_timer(0, 2, 1);
    EXPECT_EQ(s.state.load(), event_state::off);
    EXPECT_EQ(s.pending.load(), timer_pending::none);
    EXPECT_EQ(s.last_fire.load(), 0.0);
    EXPECT_EQ(pending_error.load(), 0u);
}

// Valid calls need a slot inside the table and in use and an action from 1 to 4; slot 0 can never
// be released, even by default when the third argument is 0 and the 7 is ignored.
TEST_F(TimerSlots, InvalidSlotsAndActionsRaiseIllegalFunctionCall) {
    const int32_t freed = new_timer();
    free_timer(freed);
    const struct {
        const char* what;
        void (*call)(int32_t freed);
    } cases[] = {
        {"switch slot -1", [](int32_t) { switch_timer(-1, 1, 1); }},
        {"switch slot past the table", [](int32_t) { switch_timer(timer_slot_count(), 1, 1); }},
        {"switch a freed slot", [](int32_t f) { switch_timer(f, 1, 1); }},
        {"free slot 0 by switching", [](int32_t) { switch_timer(0, 4, 1); }},
        {"free slot 0 by default", [](int32_t) { switch_timer(7, 4, 0); }},
        {"switch action 0", [](int32_t) { switch_timer(0, 0, 1); }},
        {"switch action 5", [](int32_t) { switch_timer(0, 5, 1); }},
        {"arm a freed slot", [](int32_t f) { arm_timer(f, 1, 1, 0); }},
        {"arm slot past the table", [](int32_t) { arm_timer(99, 1, 1, 0); }},
        {"free a freed slot", [](int32_t f) { free_timer(f); }},
        {"free slot 0", [](int32_t) { free_timer(0); }},
    };
    for (const auto& c : cases) {
        pending_error = 0;
        c.call(freed);
        EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call)) << c.what;
    }
    pending_error = 0;
    // A slot freed twice was not handed out twice.
    EXPECT_EQ(new_timer(), freed);
    EXPECT_NE(new_timer(), freed);
}

// new_timer gives 0 without growing the table, nothing is stored, and the pending error is left as
// it was.
TEST_F(TimerSlots, NothingHappensWhileAnErrorIsPending) {
    pending_error = number(error_code::overflow);
    EXPECT_EQ(new_timer(), 0);
    EXPECT_EQ(timer_slot_count(), 1);
    arm_timer(0, 1, 4, 0);
    switch_timer(0, 1, 1);
    EXPECT_EQ(timer_slot(0).handler.load(), 0);
    EXPECT_EQ(timer_slot(0).state.load(), event_state::off);
    EXPECT_EQ(pending_error.load(), number(error_code::overflow));
}

// An occurrence marked while stopped is held back; switching on sets event_flag so the next
// checkpoint runs it with handler 6 and value 11.
TEST_F(TimerSlots, SwitchingOnAStoppedTimerWithAnOccurrenceAsksForTheCheckpoint) {
    arm_timer(0, 1, 6, 11);
    switch_timer(0, 3, 1);
    timer_slot(0).pending = timer_pending::due;  // occurred while stopped
    checkpoint(1, 0, nullptr);
    EXPECT_TRUE(runs.empty()) << "a stopped timer's occurrence waits";
    event_flag = 0;
    switch_timer(0, 1, 1);
    EXPECT_EQ(event_flag.load(), 1);
    checkpoint(1, 0, nullptr);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].handler, 6);
    EXPECT_EQ(runs[0].value, 11);
}

// The thread's step for one running slot, at clock times in seconds.
TEST(TimerStep, StartsOneIntervalLaterKeepsTheCadenceAndNeverBursts) {
    const struct {
        const char* what;
        double now, interval, last;
        bool due;
        double new_last;
    } cases[] = {
        {"not started, early in the process", 0.5, 10, 0, false, 0.5},
        {"not started, long after start-up", 5000, 1, 0, false, 5000},
        {"within the interval", 100.5, 1, 100, false, 100},
        {"exactly one interval", 101, 1, 100, false, 100},
        {"just past one interval", 101.001, 1, 100, true, 101},
        {"a little late keeps the cadence", 101.4, 1, 100, true, 101},
        {"a whole interval behind restarts from now", 102.2, 1, 100, true, 102.2},
        {"far behind restarts from now", 160, 1, 100, true, 160},
    };
    // Traced: a last of 0 only starts the timer at now; exactly one interval (101 after 100) is
    // not yet due; 101.4 is due and moves last up one interval to 101, keeping the cadence, while
    // 102.2, over two intervals past 100, restarts from now instead of owing another run.
    for (const auto& c : cases) {
        double last = c.last;
        EXPECT_EQ(timer_step(c.now, c.interval, last), c.due) << c.what;
        EXPECT_DOUBLE_EQ(last, c.new_last) << c.what;
    }
}

// The timer thread's passes, one every simulated millisecond, with the test
// thread playing the program thread: what fires when is exact.
class TimerPasses : public TimerSlots {
  protected:
    // Runs the thread's pass every millisecond for a while, and a statement
    // (a checkpoint whenever event_flag is set) after each when asked.
    void run_for(int64_t ms, bool statements = true) {
        // Each simulated millisecond: the clock moves, the thread's pass marks due slots, then a
        // statement ends on the program thread.
        for (int64_t i = 0; i < ms; ++i) {
            clock.advance(1);
            mark_due_timers();
            if (statements) after_statement(1);
        }
    }
    SimulatedClock clock{5000};
};

// Interval 0.1 s; for 350 ms no statement runs, so only the pass marks and no handler runs,
// whatever number of intervals go by.
TEST_F(TimerPasses, OccurrencesRunOnlyThroughTheCheckpointTenTimesASecond) {
    arm_timer(0, 0.1, 7, 42);
    switch_timer(0, 1, 0);
    run_for(350, false);
    EXPECT_TRUE(runs.empty()) << "the thread only marks occurrences";
    EXPECT_EQ(timer_slot(0).pending.load(), timer_pending::due);
    EXPECT_EQ(event_flag.load(), 1);

    // The kept occurrence at the first checkpoint, then the cadence from then on.
    runs.clear();
    // Two seconds at ten a second is 20 runs, plus possibly the occurrence kept from before, hence
    // 20 to 21.
    run_for(2000);
    EXPECT_GE(runs.size(), 20u);
    EXPECT_LE(runs.size(), 21u);
    for (const auto& r : runs) {
        EXPECT_EQ(r.handler, 7);
        EXPECT_EQ(r.value, 42);
    }
}

// Exactly one interval is not yet due, so 400 passes run nothing and the run needs the passes just
// beyond.
TEST_F(TimerPasses, TheFirstOccurrenceComesOneIntervalAfterSwitchingOn) {
    arm_timer(0, 0.4, 1, 0);
    switch_timer(0, 1, 1);
    run_for(400);
    EXPECT_TRUE(runs.empty());
    run_for(2);
    EXPECT_EQ(runs.size(), 1u);
}

// Interval 0.05 s: 60 ms is just past one interval, giving one run.
TEST_F(TimerPasses, AStoppedTimerRunsItsHandlerOnceWhenSwitchedOnAgain) {
    arm_timer(0, 0.05, 2, 0);
    switch_timer(0, 1, 1);
    run_for(60);
    ASSERT_EQ(runs.size(), 1u);
    switch_timer(0, 3, 1);
    runs.clear();
    run_for(500);  // ten intervals
    EXPECT_TRUE(runs.empty()) << "nothing runs while stopped";
    EXPECT_EQ(timer_slot(0).pending.load(), timer_pending::due) << "one occurrence is kept";

    switch_timer(0, 1, 1);
    after_statement(1);
    EXPECT_EQ(runs.size(), 1u) << "at the next checkpoint";
    // Then the usual cadence, counted from the switch: 20 a second.
    runs.clear();
    // The bounds allow for one fewer run depending on where in the interval the switch fell.
    run_for(1000);
    EXPECT_GE(runs.size(), 19u);
    EXPECT_LE(runs.size(), 20u);
}

// event_flag is forced on so checkpoints do run, yet nothing fires: off dropped the due mark and
// no further occurrence runs while off.
TEST_F(TimerPasses, AnOffTimerDropsItsOccurrences) {
    arm_timer(0, 0.05, 2, 0);
    switch_timer(0, 1, 1);
    run_for(200, false);  // an occurrence is due
    ASSERT_EQ(timer_slot(0).pending.load(), timer_pending::due);
    switch_timer(0, 2, 1);
    event_flag = 1;
    run_for(200);
    EXPECT_TRUE(runs.empty());
}

TEST_F(TimerPasses, ATimerThatFellBehindFiresNoBurst) {
    arm_timer(0, 0.02, 3, 0);
    switch_timer(0, 1, 1);
    // Interval 0.02 s; pending holds a single due mark, so the 30 missed intervals leave just one
    // occurrence.
    run_for(600, false);  // a long statement: 30 intervals
    run_for(100);
    // The kept occurrence, then the cadence from the time it was noticed: 6.
    EXPECT_GE(runs.size(), 5u);
    EXPECT_LE(runs.size(), 6u) << "no catching up on the missed intervals";
}

// The real timer thread; the test thread plays the program thread. What is
// checked here does not depend on timing: only that things happen at all.
class TimerThread : public TimerSlots {
  protected:
    // stopping and the end bits are cleared before the real timer_thread starts, because stopping
    // is what ends it.
    void SetUp() override {
        TimerSlots::SetUp();
        lifecycle.stopping = 0;
        lifecycle.thread_end_bits = 0;
        worker_ = std::thread(timer_thread);
    }
    void TearDown() override {
        stop_thread();
        TimerSlots::TearDown();
    }
    // Returns at once if no thread is running, so calling it from both a test and TearDown is
    // harmless; the flags are reset after the join so the next test starts clean.
    void stop_thread() {
        if (!worker_.joinable()) return;
        lifecycle.stopping.store(1);
        worker_.join();
        EXPECT_EQ(lifecycle.thread_end_bits.load() & 2, 2) << "the thread reports its end";
        lifecycle.stopping.store(0);
        lifecycle.thread_end_bits = 0;
    }
    std::thread worker_;
};

// Growing the table pauses the running thread; every slot made meanwhile is
// seen and fires.
TEST_F(TimerThread, SlotsMadeWhileTheThreadRunsAllFire) {
    std::vector<int32_t> made;
    for (int i = 0; i < 100; ++i) {
        const int32_t n = new_timer();
        // Handler 1000 + n with value n lets each recorded run be traced back to its slot.
        arm_timer(n, 0.05, 1000 + n, n);
        switch_timer(n, 1, 1);
        made.push_back(n);
    }
    // The hundred new slots plus slot 0.
    EXPECT_EQ(timer_slot_count(), 101);
    std::vector<int> per_slot(101, 0);
    auto all_fired = [&] {
        for (int32_t n : made)
            if (per_slot[static_cast<size_t>(n)] == 0) return false;
        return true;
    };
    // Keeps ending statements until every slot made has run at least once; the sleep gives the
    // thread time for its passes.
    while (!all_fired()) {
        runs.clear();
        after_statement(1);
        for (const auto& r : runs) {
            ASSERT_EQ(r.handler, 1000 + r.value);
            ++per_slot[static_cast<size_t>(r.value)];
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
}

// Once the thread has been joined, new_timer returns slot 1 without waiting for it.
TEST_F(TimerThread, StoppingEndsTheThreadAndSetsItsEndBit) {
    stop_thread();
    // With the thread gone, growing the table needs no acknowledgement.
    EXPECT_EQ(new_timer(), 1);
}

}  // namespace
