// The server's lock and modifier state as the keyboard start-up reads it:
// nothing without a display, and with one what the server's keyboard holds.
// GoogleTest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

#include <cstdlib>
#include <optional>
#include <string>

#include "runtime/platform/key_state.h"

using namespace basic_runtime;

namespace {

bool nothing_on_or_held(const lock_key_state& state) {
    return !state.caps_lock_on && !state.num_lock_on && !state.scroll_lock_on &&
           !state.scroll_lock_held && !state.left_shift_held && !state.right_shift_held &&
           !state.left_ctrl_held && !state.right_ctrl_held && !state.left_alt_held &&
           !state.right_alt_held;
}

// The layer opens its connection once per process, so the case without a
// display runs in a process of its own, started without DISPLAY.
TEST(KeyStatePlatform, NothingIsOnOrHeldWithoutADisplay) {
    std::optional<std::string> display;
    if (const char* name = std::getenv("DISPLAY")) display = name;
    unsetenv("DISPLAY");
    EXPECT_EXIT(
        {
            const lock_key_state state = read_lock_key_state();
            std::_Exit(!state.available && nothing_on_or_held(state) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    if (display) setenv("DISPLAY", display->c_str(), 1);
}

// Keys pressed and locks toggled through the server's input devices (XTest),
// then read back through the layer's own connection.
class KeyStateOnTheServer : public ::testing::Test {
  protected:
    void SetUp() override {
        display_ = XOpenDisplay(nullptr);
        if (!display_) GTEST_SKIP() << "no X display";
        int event_base, error_base, major, minor;
        ASSERT_TRUE(XTestQueryExtension(display_, &event_base, &error_base, &major, &minor));
        ASSERT_TRUE(nothing_on_or_held(read_lock_key_state())) << "the server starts with keys on";
    }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
    }

    void key(KeySym symbol, bool down) {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, symbol), down, CurrentTime);
        // Processed by the server before the layer's connection asks.
        XSync(display_, False);
    }

    Display* display_ = nullptr;
};

struct key_case {
    KeySym symbol;
    const char* name;
    bool lock_key_state::*reported;
};

TEST_F(KeyStateOnTheServer, HeldKeysAreReportedWhileHeld) {
    const key_case cases[] = {
        {XK_Shift_L, "left Shift", &lock_key_state::left_shift_held},
        {XK_Shift_R, "right Shift", &lock_key_state::right_shift_held},
        {XK_Control_L, "left Ctrl", &lock_key_state::left_ctrl_held},
        {XK_Control_R, "right Ctrl", &lock_key_state::right_ctrl_held},
        {XK_Alt_L, "left Alt", &lock_key_state::left_alt_held},
        {XK_Alt_R, "right Alt", &lock_key_state::right_alt_held},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.name);
        key(c.symbol, true);
        const lock_key_state held = read_lock_key_state();
        key(c.symbol, false);
        EXPECT_TRUE(held.available);
        EXPECT_TRUE(held.*c.reported);
        lock_key_state others = held;
        others.*c.reported = false;
        EXPECT_TRUE(nothing_on_or_held(others)) << "another key reported as well";
        EXPECT_TRUE(nothing_on_or_held(read_lock_key_state())) << "still reported after release";
    }
}

// Scroll Lock is left out: its light follows the key only where the keymap
// makes the key a lock, and Xvfb's default keymap does not.
TEST_F(KeyStateOnTheServer, LockTogglesAreReportedUntilToggledBack) {
    const key_case cases[] = {
        {XK_Caps_Lock, "Caps Lock", &lock_key_state::caps_lock_on},
        {XK_Num_Lock, "Num Lock", &lock_key_state::num_lock_on},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.name);
        key(c.symbol, true);
        key(c.symbol, false);
        const lock_key_state on = read_lock_key_state();
        key(c.symbol, true);
        key(c.symbol, false);
        EXPECT_TRUE(on.*c.reported);
        EXPECT_TRUE(nothing_on_or_held(read_lock_key_state())) << "still on after the second press";
    }
    // The toggles alone, as the lock-key watch reads them.
    key(XK_Caps_Lock, true);
    key(XK_Caps_Lock, false);
    const lock_key_state toggles = read_lock_toggles();
    key(XK_Caps_Lock, true);
    key(XK_Caps_Lock, false);
    EXPECT_TRUE(toggles.available);
    EXPECT_TRUE(toggles.caps_lock_on);
}

}  // namespace
