// The input-device table as the program reads it: state histories and their
// limit, the choice of the oldest unread change across the keyboard and the
// mouse, elements of the selected device, STICK and STRIG without
// controllers.
#include <gtest/gtest.h>

#include <functional>

#include "runtime/api/input.h"
#include "runtime/api/program.h"
#include "runtime/api/strings.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/input/device_feeds.h"
#include "runtime/input/mouse_events.h"
#include "tests/input/mouse_fixture.h"

namespace {

class DeviceFunctions : public MouseFixture {};

constexpr int32_t scan_a = 30;  // the A key; the keyboard's button 31

TEST_F(DeviceFunctions, SetUpDevicesHoldTwoZeroedStates) {
    const struct {
        int32_t device, state_size;
    } cases[] = {{1, 520}, {2, 32}};  // (512 + 15) & ~7; (3 + 4 * 5 + 15) & ~7
    for (const auto& c : cases) {
        const input_device& d = devices.device_table[c.device];
        EXPECT_EQ(d.state_size, c.state_size);
        EXPECT_EQ(d.count, 2);
        EXPECT_EQ(d.capacity, 2);
        EXPECT_EQ(d.in_use, 1);
        EXPECT_EQ(d.enabled, 1);
    }
    // Two devices exist, the keyboard at index 1 and the mouse at index 2.
    EXPECT_EQ(devices_function(), 2);
    rt_string* name = device_name(2, 1);
    EXPECT_EQ(text_of_string(name), "[MOUSE][BUTTON][AXIS][WHEEL]");
    string_free(name);
    // Per device, the last button, axis and wheel: the keyboard has 512 buttons only, and the
    // mouse has 3 buttons, 2 axes and 3 wheels.
    const int32_t counts[][3] = {{512, 0, 0}, {3, 2, 3}};
    for (int32_t d = 1; d <= 2; ++d) {
        EXPECT_EQ(device_last_button(d, 1), counts[d - 1][0]);
        EXPECT_EQ(device_last_axis(d, 1), counts[d - 1][1]);
        EXPECT_EQ(device_last_wheel(d, 1), counts[d - 1][2]);
    }
}

TEST_F(DeviceFunctions, AHeldKeyGivesOneStateAndItsReleaseAnother) {
    EXPECT_EQ(device_input(0, 0), 0);
    // Repeated presses of a key already down add no state. So the history goes from 2 to 4 states:
    // one for the press and one for the first release.
    for (int repeat = 0; repeat < 5; ++repeat) keyboard_device_key(scan_a, true);
    keyboard_device_key(scan_a, false);
    keyboard_device_key(scan_a, false);  // already up: nothing
    EXPECT_EQ(devices.device_table[1].count, 4);

    // device_input(0, 0) selects the device with the oldest unread change and returns its index.
    // Button numbers are scan code + 1, and -1 means down.
    ASSERT_EQ(device_input(0, 0), 1);
    EXPECT_EQ(device_button(scan_a + 1, 1), -1);
    // The change reads -1 on the press and 1 on the release.
    EXPECT_EQ(device_button_change(scan_a + 1, 1), -1);
    ASSERT_EQ(device_input(0, 0), 1);
    EXPECT_EQ(device_button(scan_a + 1, 1), 0);
    EXPECT_EQ(device_button_change(scan_a + 1, 1), 1);
    // With no unread changes left, 0 is returned and no device stays selected.
    EXPECT_EQ(device_input(0, 0), 0);
    // Nothing selected now: the element functions have no device.
    EXPECT_EQ(device_button(1, 0), 0);
    // Error 5 is the illegal function call raised when no device is selected.
    EXPECT_EQ(take_error(), 5u);
}

TEST_F(DeviceFunctions, TheOldestUnreadChangeIsChosenAcrossDevices) {
    keyboard_device_key(scan_a, true);
    mouse_press(1, 0, 0);
    keyboard_device_key(scan_a, false);
    mouse_release(1, 0, 0);
    const struct {
        int32_t device, button, down;
    } expected[] = {{1, scan_a + 1, -1}, {2, 1, -1}, {1, scan_a + 1, 0}, {2, 1, 0}};
    for (const auto& e : expected) {
        ASSERT_EQ(device_input(0, 0), e.device);
        EXPECT_EQ(device_button(e.button, 1), e.down);
    }
    EXPECT_EQ(device_input(0, 0), 0);
}

TEST_F(DeviceFunctions, ADeviceNamedIsSelectedAndAdvancedAlone) {
    mouse_press(1, 0, 0);
    keyboard_device_key(scan_a, true);
    // Naming a device selects that device even when another one has an older change. It returns -1
    // when a change was found and 0 when none is left.
    EXPECT_EQ(device_input(1, 1), -1) << "the keyboard's change, though the mouse's is older";
    EXPECT_EQ(device_button(scan_a + 1, 1), -1);
    EXPECT_EQ(device_input(1, 1), 0);
    // A call with no device argument reads the device already selected.
    EXPECT_EQ(device_last_button(0, 0), 512) << "the keyboard stays selected";
    // The mouse change is still unread because only the keyboard was advanced.
    EXPECT_EQ(device_input(0, 0), 2);
}

TEST_F(DeviceFunctions, HistoriesGrowTo1024StatesThenDropTheOldest) {
    constexpr int32_t changes = 2000;
    int32_t capacity_seen = 2;
    for (int32_t i = 0; i < changes; ++i) {
        keyboard_device_key(scan_a, i % 2 == 0);
        const input_device& keyboard = devices.device_table[1];
        // Capacity only ever doubles: 2, 4, 8 and so on up to 1024.
        if (keyboard.capacity != capacity_seen) {
            EXPECT_EQ(keyboard.capacity, capacity_seen * 2) << "after change " << i;
            capacity_seen = keyboard.capacity;
        }
    }
    const input_device& keyboard = devices.device_table[1];
    EXPECT_EQ(keyboard.capacity, device_history_limit);
    ASSERT_EQ(keyboard.count, device_history_limit);
    // 2 + 2000 states made, the last 1024 kept: changes with serials 976 to 1999.
    for (int32_t i = 0; i < keyboard.count; ++i)
        ASSERT_EQ(state_serial_of(keyboard, device_state(keyboard, i)), uint64_t(976 + i));
}

TEST_F(DeviceFunctions, OutOfRangeDevicesAndElements) {
    // Each call has a device or element out of range: device 3 and device 0 with an argument,
    // mouse button 4 of 3, axis 3 of 2, and wheel 0. Each must return 0 or empty and raise error
    // 5.
    const std::function<void()> calls[] = {
        [] { EXPECT_EQ(device_input(3, 1), 0); },
        [] { EXPECT_EQ(device_input(0, 1), 0); },
        [] { EXPECT_EQ(device_last_axis(0, 1), 0); },
        [] { EXPECT_EQ(device_last_wheel(3, 1), 0); },
        [] {
            rt_string* name = device_name(3, 1);
            EXPECT_EQ(name->length, 0);
            string_free(name);
        },
        [] {
            // Selects the mouse so that only the element number is out of range.
            device_input(2, 1);
            EXPECT_EQ(device_button(4, 1), 0);
        },
        [] { EXPECT_EQ(device_axis(3, 1), 0.0f); },
        [] { EXPECT_EQ(device_wheel(0, 1), 0.0f); },
    };
    for (const auto& call : calls) {
        call();
        EXPECT_EQ(take_error(), 5u);
    }
    device_input(2, 1);
    EXPECT_EQ(device_axis(2, 1), 0.0f);
    EXPECT_EQ(device_wheel(3, 0), 0.0f) << "element 1 when none is given";
    // In-range reads raise no error.
    EXPECT_EQ(pending_error.load(), 0u);
}

TEST_F(DeviceFunctions, StickAndStrigWithoutControllers) {
    // With no controller present, STICK gives the centre value 128 and STRIG gives 0.
    EXPECT_EQ(stick_function(0, 0, 0), 128);
    EXPECT_EQ(stick_function(3, 2, 1), 128);
    EXPECT_EQ(strig_function(1, 0, 0), 0);
    EXPECT_EQ(strig_function(0, 0, 0), 0);
    EXPECT_EQ(pending_error.load(), 0u);
    const std::function<int32_t()> bad[] = {
        [] { return stick_function(-1, 0, 0); },    [] { return stick_function(65536, 0, 0); },
        [] { return stick_function(0, 0, 1); },     [] { return strig_function(70000, 0, 0); },
        [] { return strig_function(1, 65536, 1); },
    };
    // Arguments out of range return 0 and raise error 5.
    for (const auto& call : bad) {
        EXPECT_EQ(call(), 0);
        EXPECT_EQ(take_error(), 5u);
    }
}

}  // namespace
