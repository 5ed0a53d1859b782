// TIMER: seconds since local midnight in ticks of 1/18.2 s or at a given accuracy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "runtime/core/timing.h"
#include "runtime/frame/clock.h"
#include "runtime/frame/error_codes.h"
#include "runtime/runtime.h"

using namespace basic_runtime;

namespace {

class TimerFunction : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_start_ = process_clock.start_ms;
        saved_midnight_ = process_clock.midnight_ms_at_start;
        pending_error = 0;
    }
    void TearDown() override {
        process_clock.start_ms = saved_start_;
        process_clock.midnight_ms_at_start = saved_midnight_;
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

// The base is the start of the calendar second the clock was read in, so
// TIMER changes its second together with the calendar, at once.
TEST_F(TimerFunction, TimeBaseStartsAtTheBeginningOfTheCalendarSecond) {
    const char* saved = std::getenv("TZ");
    const std::string saved_zone = saved ? saved : "";
    setenv("TZ", "UTC", 1);
    tzset();
    const struct {
        int64_t now_ms;
        bool calendar;
        int64_t seconds;
        int32_t nanoseconds;
        int64_t start_ms, midnight_ms;
    } cases[] = {
        // 2026-12-15 09:30:15.750 UTC, read at clock 40 ms.
        {40, true, 1797327015, 750000000, -710, (9 * 3600 + 30 * 60 + 15) * 1000},
        {5000, true, 1797327015, 999999999, 4001, (9 * 3600 + 30 * 60 + 15) * 1000},
        {5000, true, 1797292800, 0, 5000, 0},  // midnight exactly
        {123, false, 0, 0, 123, 0},            // no calendar: TIMER counts from midnight
    };
    for (const auto& c : cases) {
        set_time_base(c.now_ms, c.calendar, c.seconds, c.nanoseconds);
        EXPECT_EQ(process_clock.start_ms, c.start_ms) << c.seconds << "." << c.nanoseconds;
        EXPECT_EQ(process_clock.midnight_ms_at_start, c.midnight_ms)
            << c.seconds << "." << c.nanoseconds;
    }
    // 250 ms after the read: a quarter past the second, as the calendar has it.
    set_time_base(40, true, 1797327015, 750000000);
    EXPECT_EQ(timer_at(40 + 250, 0.001, 1), 9 * 3600 + 30 * 60 + 16.0);
    if (saved != nullptr)
        setenv("TZ", saved_zone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(TimerFunction, ValuesAtClockReadingsRoundHalvesToEven) {
    process_clock.start_ms = 1000;
    process_clock.midnight_ms_at_start = 0;
    const struct {
        int64_t now_ms;
        double accuracy;
        int32_t given;
        double expected;
    } cases[] = {
        {1000, 0, 0, 0},
        {1000 + 2500, 1, 1, 2},  // 2.5 -> 2
        {1000 + 3500, 1, 1, 4},  // 3.5 -> 4
        {1000 + 3499, 1, 1, 3},
        {1000 + 1234, 0.001, 1, 1.234},
        {1000 + 7777, 0.5, 1, 8},           // nearest half second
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
    process_clock.start_ms = clock_ms();
    process_clock.midnight_ms_at_start = 3600000 + 567;  // 01:00:00.567
    const int64_t before = clock_ms();
    const double t = timer_function(0.001, 1);
    const int64_t after = clock_ms();
    const double ms = t * 1000;
    EXPECT_NEAR(ms, std::nearbyint(ms), 1e-6) << "whole milliseconds";
    EXPECT_GE(std::nearbyint(ms), static_cast<double>(before - process_clock.start_ms + 3600567));
    EXPECT_LE(std::nearbyint(ms), static_cast<double>(after - process_clock.start_ms + 3600567));
}

TEST_F(TimerFunction, AnAccuracyNotAboveZeroRaisesIllegalFunctionCall) {
    for (double accuracy : {0.0, -0.001, -5.0, std::nan("")}) {
        pending_error = 0;
        EXPECT_EQ(timer_function(accuracy, 1), 0.0) << accuracy;
        EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call)) << accuracy;
    }
}

TEST_F(TimerFunction, GivesZeroWhileAnErrorIsPending) {
    process_clock.start_ms = clock_ms();
    process_clock.midnight_ms_at_start = 40000000;
    pending_error = number(error_code::overflow);
    EXPECT_EQ(timer_function(0, 0), 0.0);
    EXPECT_EQ(timer_function(0, 1), 0.0);
    EXPECT_EQ(pending_error.load(), number(error_code::overflow));
}

}  // namespace
