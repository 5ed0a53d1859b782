// The display-rate setting.
#include "runtime/core/display_rate.h"
#include "runtime/frame/error_codes.h"

#include <gtest/gtest.h>

#include "runtime/runtime.h"

using namespace basic_runtime;

namespace {

class TimingDisplayRate : public ::testing::Test {
  protected:
    // Each test starts at 60 per second with automatic mode off, and TearDown puts that back for
    // the tests after it.
    void SetUp() override {
        pending_error = 0;
        display_rate.per_second = 60;
        display_rate.automatic = 0;
    }
    void TearDown() override { SetUp(); }
};

// Action 2 sets the rate and turns automatic mode off, capping the rate at 200 (500 gives 200). A
// rate under 1 (0.99, -5) raises error 5 and changes nothing. Action 1 keeps automatic mode on and
// ignores the rate, and actions 0 and 3 raise error 5.
TEST_F(TimingDisplayRate, ActionsSetTheRateOrTheAutomaticMode) {
    const struct {
        int32_t action;
        double rate;
        uint32_t error;
        double expected_rate;
        int32_t expected_automatic;
    } cases[] = {
        {2, 30, 0, 30, 0},     {2, 1, 0, 1, 0},     {2, 200, 0, 200, 0}, {2, 500, 0, 200, 0},
        {2, 75.5, 0, 75.5, 0}, {2, 0.99, 5, 60, 1}, {2, -5, 5, 60, 1},   {1, 0, 0, 60, 1},
        {1, 500, 0, 60, 1},    {0, 30, 5, 60, 1},   {3, 30, 5, 60, 1},
    };
    for (const auto& c : cases) {
        pending_error = 0;
        display_rate.per_second = 60;
        // Automatic mode starts on here, so an expected 0 shows that action 2 turned it off, and a
        // failed case shows that it was kept.
        display_rate.automatic = 1;
        display_rate_setting(c.action, c.rate);
        EXPECT_EQ(pending_error.load(), c.error) << c.action << " " << c.rate;
        EXPECT_EQ(display_rate.per_second.load(), c.expected_rate) << c.action << " " << c.rate;
        EXPECT_EQ(display_rate.automatic.load(), c.expected_automatic) << c.action << " " << c.rate;
    }
}

TEST_F(TimingDisplayRate, NothingChangesWhileAnErrorIsPending) {
    // With an error pending, neither action touches the rate or the mode left by SetUp.
    pending_error = number(error_code::overflow);
    display_rate_setting(2, 30);
    display_rate_setting(1, 0);
    EXPECT_EQ(display_rate.per_second.load(), 60.0);
    EXPECT_EQ(display_rate.automatic.load(), 0);
}

}  // namespace
