// The six modifier keys kept in step with the system: what a key event and
// the system's state make of the held keys, and how changes are reported.
#include "runtime/input/modifier_keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/runtime.h"

using namespace basic_runtime;

namespace {

// The six keys as bits, in the order of modifier_key_codes.
constexpr int LC = 1, RC = 2, LS = 4, RS = 8, LA = 16, RA = 32;

modifier_keys keys(int bits) {
    modifier_keys k{};
    for (int i = 0; i < 6; ++i) k[i] = (bits >> i) & 1;
    return k;
}

int bits_of(const modifier_keys& k) {
    int bits = 0;
    for (int i = 0; i < 6; ++i) bits |= k[i] << i;
    return bits;
}

std::vector<int32_t> drain_queue() {
    std::vector<int32_t> values;
    for (int32_t v = read_key_code(); v != 0; v = read_key_code()) values.push_back(v);
    return values;
}

constexpr auto unknown = modifier_pair::unknown;
constexpr auto up = modifier_pair::up;
constexpr auto down = modifier_pair::down;

TEST(ModifierKeys, WhatAKeyEventMakesOfTheHeldKeys) {
    const struct {
        const char* what;
        int held;
        key_event_modifiers event;  // ctrl, shift, alt
        int system;
        int expected;
        bool system_asked;
    } cases[] = {
        {"a pair the event shows up is let go", LA, {unknown, unknown, up}, 0, 0, false},
        {"both keys of the pair", LS | RS, {unknown, up, unknown}, LS | RS, 0, false},
        {"every pair shown up", LC | LS | LA, {up, up, up}, 0, 0, false},
        {"unknown changes nothing", LA, {unknown, unknown, unknown}, 0, LA, false},
        {"down and held stays", LA, {unknown, unknown, down}, 0, LA, false},
        {"down and held: the held key stays though the system has the other",
         RS,
         {unknown, down, unknown},
         LS,
         RS,
         false},
        {"down, none held: the system's key", 0, {down, unknown, unknown}, RC, RC, true},
        {"down, none held: both keys the system has",
         0,
         {unknown, down, unknown},
         LS | RS,
         LS | RS,
         true},
        {"down, none held, let go since: the left key", 0, {down, unknown, unknown}, 0, LC, true},
        {"pairs apart: Ctrl held stays, Alt taken from the system",
         LC,
         {down, up, down},
         RC | LA,
         LC | LA,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool asked = false;
        const modifier_keys wanted = modifiers_for_key_event(keys(c.held), c.event, [&] {
            asked = true;
            return keys(c.system);
        });
        EXPECT_EQ(bits_of(wanted), c.expected);
        EXPECT_EQ(asked, c.system_asked);
    }
}

class ModifierReports : public ::testing::Test {
  protected:
    void SetUp() override { reset_keyboard(); }
    void TearDown() override { reset_keyboard(); }
};

// Presses first, then releases, each in the order left Ctrl, right Ctrl, left
// Shift, right Shift, left Alt, right Alt; a change is reported once.
TEST_F(ModifierReports, PressesFirstThenReleasesEachOnce) {
    key_press(key_code::right_alt);
    key_press(key_code::left_shift);
    drain_queue();
    report_modifier_changes(keys(RS | LC));
    EXPECT_EQ(drain_queue(), (std::vector<int32_t>{key_code::left_ctrl, key_code::right_shift,
                                                   -key_code::left_shift, -key_code::right_alt}));
    EXPECT_EQ(bits_of(held_modifier_keys()), RS | LC);
    report_modifier_changes(keys(RS | LC));
    EXPECT_TRUE(drain_queue().empty());
}

// A modifier's own events: pressed once however often the press repeats,
// released when held; a pair the event shows up is let go first.
TEST_F(ModifierReports, AModifiersOwnEvents) {
    const key_event_modifiers before_press{unknown, up, unknown};
    modifier_key_event(key_code::left_shift, true, before_press);
    modifier_key_event(key_code::left_shift, true, {unknown, down, unknown});
    modifier_key_event(key_code::left_shift, false, {unknown, down, unknown});
    modifier_key_event(key_code::left_shift, false, {unknown, up, unknown});
    EXPECT_EQ(drain_queue(), (std::vector<int32_t>{key_code::left_shift, -key_code::left_shift}));

    // Right Alt held from outside: the left Alt's press without Alt in its
    // event lets it go.
    key_press(key_code::right_alt);
    drain_queue();
    modifier_key_event(key_code::left_alt, true, {unknown, unknown, up});
    EXPECT_EQ(drain_queue(), (std::vector<int32_t>{key_code::left_alt, -key_code::right_alt}));
}

}  // namespace
