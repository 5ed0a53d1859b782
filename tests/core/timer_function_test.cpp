// TIMER: seconds since local midnight in ticks of 1/18.2 s or at a given accuracy.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "runtime/core/clock.h"
#include "runtime/core/timing.h"
#include "runtime/runtime.h"

namespace {

class TimerFunction : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_start_ = start_ms;
        saved_midnight_ = midnight_ms_at_start;
        pending_error = 0;
    }
    void TearDown() override {
        start_ms = saved_start_;
        midnight_ms_at_start = saved_midnight_;
        pending_error = 0;
    }
    int64_t saved_start_ = 0, saved_midnight_ = 0;
};

// Multiple of 1/18.2 s, as a single-precision value.
bool on_a_tick(double t) {
    const double ticks = std::nearbyint(t * 18.2);
    return static_cast<float>(ticks / 18.2) == static_cast<float>(t);
}

TEST_F(TimerFunction, RightAfterStartUpItIsOnATickAndGivesTheLocalTimeOfDay) {
    // Seconds since local midnight by the calendar, read around the call.
    auto local_seconds = [] {
        std::tm local{};
        const std::time_t now = std::time(nullptr);
        localtime_r(&now, &local);
        return local.tm_hour * 3600.0 + local.tm_min * 60 + local.tm_sec;
    };
    init_time_base();
    const double before = local_seconds();
    const double t = timer_function(0, 0);
    const double after = local_seconds();
    EXPECT_TRUE(on_a_tick(t)) << t;
    EXPECT_EQ(static_cast<double>(static_cast<float>(t)), t) << "single precision";
    if (after < before) return;  // midnight passed meanwhile
    // The time base starts on a whole second before `before`; a tick is 55 ms.
    EXPECT_GE(t, before - 1 - 0.06);
    EXPECT_LE(t, after + 1);
}

TEST_F(TimerFunction, ValuesAtClockReadingsRoundHalvesToEven) {
    start_ms = 1000;
    midnight_ms_at_start = 0;
    const struct {
        int64_t now_ms;
        double accuracy;
        int32_t given;
        double expected;
    } cases[] = {
        {1000, 0, 0, 0},
        {1000 + 2500, 1, 1, 2},            // 2.5 -> 2
        {1000 + 3500, 1, 1, 4},            // 3.5 -> 4
        {1000 + 3499, 1, 1, 3},
        {1000 + 1234, 0.001, 1, 1.234},
        {1000 + 7777, 0.5, 1, 8},          // nearest half second
        {1000 + 86400000 + 1500, 1, 1, 2},  // wraps at midnight
        {1000 + 86399999, 0.001, 1, 86399.999},
        // Ticks: nearest 1/18.2 s, narrowed to single precision.
        {1000 + 1000, 0, 0, static_cast<float>(18 / 18.2)},
        {1000 + 3600000, 0, 0, static_cast<float>(65520 / 18.2)},
        {1000 + 55, 0, 0, static_cast<float>(1 / 18.2)},
        {1000 + 27, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timer_at(c.now_ms, c.accuracy, c.given), c.expected)
            << c.now_ms << " ms, accuracy " << c.accuracy;
    }
    EXPECT_EQ(pending_error.load(), 0u);
}

TEST_F(TimerFunction, MillisecondAccuracyFollowsTheClock) {
    start_ms = clock_ms();
    midnight_ms_at_start = 3600000 + 567;  // 01:00:00.567
    const int64_t before = clock_ms();
    const double t = timer_function(0.001, 1);
    const int64_t after = clock_ms();
    const double ms = t * 1000;
    EXPECT_NEAR(ms, std::nearbyint(ms), 1e-6) << "whole milliseconds";
    EXPECT_GE(std::nearbyint(ms), static_cast<double>(before - start_ms + 3600567));
    EXPECT_LE(std::nearbyint(ms), static_cast<double>(after - start_ms + 3600567));
}

TEST_F(TimerFunction, AnAccuracyNotAboveZeroRaisesIllegalFunctionCall) {
    for (double accuracy : {0.0, -0.001, -5.0, std::nan("")}) {
        pending_error = 0;
        EXPECT_EQ(timer_function(accuracy, 1), 0.0) << accuracy;
        EXPECT_EQ(pending_error.load(), 5u) << accuracy;
    }
}

TEST_F(TimerFunction, GivesZeroWhileAnErrorIsPending) {
    start_ms = clock_ms();
    midnight_ms_at_start = 40000000;
    pending_error = 6;
    EXPECT_EQ(timer_function(0, 0), 0.0);
    EXPECT_EQ(timer_function(0, 1), 0.0);
    EXPECT_EQ(pending_error.load(), 6u);
}

}  // namespace
