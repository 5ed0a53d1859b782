// The server's lock and modifier state as the keyboard start-up reads it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/platform/x11_key_state.h"

namespace {

TEST(KeyStatePlatform, NothingIsOnOrHeldWithoutADisplay) {
    const char* display = std::getenv("DISPLAY");
    if (display && *display) GTEST_SKIP() << "an X display is present";
    const lock_key_state state = read_lock_key_state();
    EXPECT_FALSE(state.available);
    EXPECT_FALSE(state.caps_lock_on || state.num_lock_on || state.scroll_lock_on);
    EXPECT_FALSE(state.scroll_lock_held || state.left_shift_held || state.right_shift_held ||
                 state.left_ctrl_held || state.right_ctrl_held || state.left_alt_held ||
                 state.right_alt_held);
}

}  // namespace
