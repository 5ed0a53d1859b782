// The delay statement, the frame limit and SLEEP: argument checks, how long
// they wait, and that events keep running while they wait.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "runtime/core/timing.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/timer_events.h"
#include "runtime/runtime.h"
#include "support/simulated_clock.h"

using namespace basic_runtime;

namespace {

int handled_count = 0;
void count_handler(int32_t, int64_t) { ++handled_count; }

// The waits run on a simulated clock: a sleep moves time on by exactly what it
// asked for, so the time a wait took is exact.
class Waits : public ::testing::Test {
  protected:
    void SetUp() override {
        clock = std::make_unique<SimulatedClock>();
        pending_error = 0;
        event_flag = 0;
        in_error_handler = 0;
        timers.sleep_wake_flag = 0;
        init_timer_slots();
        reset_frame_limit();
        handled_count = 0;
        set_event_handler_runner(count_handler);
    }
    void TearDown() override {
        clock.reset();
        set_event_handler_runner(nullptr);
        init_timer_slots();
        reset_frame_limit();
        pending_error = 0;
    }
    // Slot 0 on, with an occurrence due for the next checkpoint.
    static void timer_event_due() {
        arm_timer(0, 100, 1, 0);
        switch_timer(0, 1, 1);
        timer_slot(0).pending = timer_pending::due;
    }
    int64_t elapsed_since(int64_t start) const { return clock->now() - start; }
    std::unique_ptr<SimulatedClock> clock;
};

using DelaySeconds = Waits;
using FrameLimit = Waits;
using SleepStatement = Waits;

TEST_F(DelaySeconds, ArgumentsOutsideZeroToTheLimitRaiseIllegalFunctionCall) {
    const struct {
        double seconds;
        uint32_t error;
    } cases[] = {
        {-0.001, 5}, {-1, 5}, {2147483.648, 5}, {1e300, 5}, {std::nan(""), 5}, {0, 0},
    };
    for (const auto& c : cases) {
        pending_error = 0;
        const int64_t start = clock->now();
        delay_seconds(c.seconds);
        EXPECT_EQ(pending_error.load(), c.error) << c.seconds;
        EXPECT_EQ(elapsed_since(start), 0) << c.seconds;
    }
}

TEST_F(DelaySeconds, WaitsTheTimeAsked) {
    for (const int64_t ms : {1, 5, 9, 10, 250, 1000, 60000}) {
        const int64_t start = clock->now();
        delay_seconds(static_cast<double>(ms) / 1000);
        EXPECT_EQ(elapsed_since(start), ms);
    }
}

TEST_F(DelaySeconds, RunsDueEventsWhileWaiting) {
    timer_event_due();
    delay_seconds(0.05);
    EXPECT_EQ(handled_count, 1);
}

TEST_F(DelaySeconds, DoesNothingWhileAnErrorIsPending) {
    pending_error = number(error_code::overflow);
    const int64_t start = clock->now();
    delay_seconds(1);
    EXPECT_EQ(elapsed_since(start), 0);
    EXPECT_EQ(pending_error.load(), number(error_code::overflow));
}

TEST_F(FrameLimit, RatesNotAboveZeroOrBelowOnePassAMinuteRaiseIllegalFunctionCall) {
    const struct {
        double rate;
        uint32_t error;
    } cases[] = {
        {0, 5}, {-60, 5}, {1.0 / 61, 5}, {std::nan(""), 5}, {1.0 / 60, 0}, {60, 0},
    };
    for (const auto& c : cases) {
        pending_error = 0;
        reset_frame_limit();
        frame_limit(c.rate);  // the first pass of a cadence returns at once
        EXPECT_EQ(pending_error.load(), c.error) << c.rate;
    }
}

TEST_F(FrameLimit, SixtyPassesASecondTakeOneSecond) {
    for (int i = 0; i < 10; ++i) frame_limit(60);
    const int64_t start = clock->now();
    for (int i = 0; i < 60; ++i) frame_limit(60);
    // Each pass ends at the first whole millisecond past its time: 16 or 17 ms.
    EXPECT_GE(elapsed_since(start), 999);
    EXPECT_LE(elapsed_since(start), 1001);
}

TEST_F(FrameLimit, ASlightlyLatePassKeepsTheCadence) {
    frame_limit(50);     // the cadence starts: a pass every 20 ms
    clock->advance(30);  // a pass 10 ms late returns at once...
    int64_t start = clock->now();
    frame_limit(50);
    EXPECT_EQ(elapsed_since(start), 0);
    start = clock->now();
    frame_limit(50);  // ...and the next comes at 40 ms of the cadence
    EXPECT_EQ(elapsed_since(start), 10);
}

TEST_F(FrameLimit, APauseLongerThanThirtyTwoMillisecondsBeyondThePeriodRestartsTheCadence) {
    frame_limit(60);
    frame_limit(60);
    clock->advance(120);
    int64_t start = clock->now();
    frame_limit(60);
    EXPECT_EQ(elapsed_since(start), 0) << "a late pass returns at once";
    // Catching up would return at once again; a new cadence waits a period.
    start = clock->now();
    frame_limit(60);
    EXPECT_EQ(elapsed_since(start), 17);
}

TEST_F(FrameLimit, RunsDueEventsWhileWaiting) {
    frame_limit(10);
    timer_event_due();
    frame_limit(10);
    EXPECT_EQ(handled_count, 1);
}

TEST_F(SleepStatement, TimedSleepReturnsAfterItsSeconds) {
    for (const int32_t seconds : {1, 3}) {
        const int64_t start = clock->now();
        sleep_statement(seconds, 1);
        EXPECT_EQ(elapsed_since(start), seconds * 1000);
    }
}

// SLEEP without a time, SLEEP 0 and SLEEP with a negative time wait for a key
// press (which sets the wake flag); a timed SLEEP also returns at one.
TEST_F(SleepStatement, ReturnsAtAKeyPress) {
    const struct {
        int32_t seconds;
        int32_t given;
    } cases[] = {{0, 0}, {0, 1}, {-3, 1}, {30, 1}};
    for (const auto& c : cases) {
        timers.sleep_wake_flag = 1;  // an earlier key press does not count
        const int64_t start = clock->now();
        clock->at(start + 150, [] { timers.sleep_wake_flag.store(1); });
        sleep_statement(c.seconds, c.given);
        // Noticed at the end of the 9 ms step the key came in.
        EXPECT_EQ(elapsed_since(start), 153) << c.seconds << " given " << c.given;
    }
}

TEST_F(SleepStatement, ReturnsAfterAHandledTimerEvent) {
    timer_event_due();
    const int64_t start = clock->now();
    sleep_statement(0, 0);
    EXPECT_EQ(handled_count, 1);
    EXPECT_EQ(elapsed_since(start), 0);
}

TEST_F(SleepStatement, DoesNothingWhileAnErrorIsPending) {
    pending_error = number(error_code::overflow);
    const int64_t start = clock->now();
    sleep_statement(0, 0);
    EXPECT_EQ(elapsed_since(start), 0);
}

}  // namespace
