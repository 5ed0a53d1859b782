// The delay statement, the frame limit and SLEEP: argument checks, how long
// they wait, and that events keep running while they wait.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "runtime/core/timer_events.h"
#include "runtime/core/timing.h"
#include "runtime/runtime.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

int handled_count = 0;
void count_handler(int32_t, int64_t) { ++handled_count; }

double ms_since(steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(steady_clock::now() - start).count();
}

class Waits : public ::testing::Test {
  protected:
    void SetUp() override {
        pending_error = 0;
        event_flag = 0;
        in_error_handler = 0;
        sleep_wake_flag = 0;
        init_timer_slots();
        reset_frame_limit();
        handled_count = 0;
        set_event_handler_runner(count_handler);
    }
    void TearDown() override {
        set_event_handler_runner(nullptr);
        init_timer_slots();
        reset_frame_limit();
        pending_error = 0;
    }
    // Slot 0 on, with an occurrence due for the next checkpoint.
    static void timer_event_due() {
        arm_timer(0, 100, 1, 0);
        switch_timer(0, 1, 1);
        timer_slot(0).pending = 1;
    }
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
        const auto start = steady_clock::now();
        delay_seconds(c.seconds);
        EXPECT_EQ(pending_error.load(), c.error) << c.seconds;
        EXPECT_LT(ms_since(start), 100.0) << c.seconds;
    }
}

TEST_F(DelaySeconds, WaitsAboutTheTimeAsked) {
    for (double seconds : {0.005, 0.25}) {
        const auto start = steady_clock::now();
        delay_seconds(seconds);
        const double waited = ms_since(start);
        EXPECT_GE(waited, seconds * 1000 - 1) << seconds;
        EXPECT_LT(waited, seconds * 1000 + 250) << seconds;
    }
}

TEST_F(DelaySeconds, RunsDueEventsWhileWaiting) {
    timer_event_due();
    delay_seconds(0.05);
    EXPECT_EQ(handled_count, 1);
}

TEST_F(DelaySeconds, DoesNothingWhileAnErrorIsPending) {
    pending_error = 6;
    const auto start = steady_clock::now();
    delay_seconds(1);
    EXPECT_LT(ms_since(start), 100.0);
    EXPECT_EQ(pending_error.load(), 6u);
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

TEST_F(FrameLimit, SixtyPassesASecondSettleAtSixteenToSeventeenMilliseconds) {
    for (int i = 0; i < 10; ++i) frame_limit(60);
    const int passes = 60;
    const auto start = steady_clock::now();
    for (int i = 0; i < passes; ++i) frame_limit(60);
    const double average = ms_since(start) / passes;
    EXPECT_GT(average, 15.0);
    EXPECT_LT(average, 20.0);
}

TEST_F(FrameLimit, APauseLongerThanThirtyTwoMillisecondsBeyondThePeriodRestartsTheCadence) {
    frame_limit(60);
    frame_limit(60);
    std::this_thread::sleep_for(milliseconds(120));
    auto start = steady_clock::now();
    frame_limit(60);
    EXPECT_LT(ms_since(start), 5.0) << "a late pass returns at once";
    // Catching up would return at once again; a new cadence waits a period.
    start = steady_clock::now();
    frame_limit(60);
    EXPECT_GT(ms_since(start), 10.0);
}

TEST_F(FrameLimit, RunsDueEventsWhileWaiting) {
    frame_limit(10);
    timer_event_due();
    frame_limit(10);
    EXPECT_EQ(handled_count, 1);
}

TEST_F(SleepStatement, TimedSleepReturnsAfterItsSeconds) {
    const auto start = steady_clock::now();
    sleep_statement(1, 1);
    const double waited = ms_since(start);
    EXPECT_GE(waited, 999.0);
    EXPECT_LT(waited, 1500.0);
}

// SLEEP without a time, SLEEP 0 and SLEEP with a negative time wait for a key
// press (which sets the wake flag); a timed SLEEP also returns at one.
TEST_F(SleepStatement, ReturnsAtAKeyPress) {
    const struct {
        int32_t seconds;
        int32_t given;
    } cases[] = {{0, 0}, {0, 1}, {-3, 1}, {30, 1}};
    for (const auto& c : cases) {
        sleep_wake_flag = 1;  // an earlier key press does not count
        std::thread key([] {
            std::this_thread::sleep_for(milliseconds(150));
            sleep_wake_flag.store(1);
        });
        const auto start = steady_clock::now();
        sleep_statement(c.seconds, c.given);
        const double waited = ms_since(start);
        key.join();
        EXPECT_GE(waited, 140.0) << c.seconds << " given " << c.given;
        EXPECT_LT(waited, 1000.0) << c.seconds << " given " << c.given;
    }
}

TEST_F(SleepStatement, ReturnsAfterAHandledTimerEvent) {
    timer_event_due();
    const auto start = steady_clock::now();
    sleep_statement(0, 0);
    EXPECT_EQ(handled_count, 1);
    EXPECT_LT(ms_since(start), 100.0);
}

TEST_F(SleepStatement, DoesNothingWhileAnErrorIsPending) {
    pending_error = 6;
    const auto start = steady_clock::now();
    sleep_statement(0, 0);
    EXPECT_LT(ms_since(start), 100.0);
}

}  // namespace
