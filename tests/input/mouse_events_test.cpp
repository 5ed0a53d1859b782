// Mouse events as the window reports them, read back through the program's
// mouse functions: button order, wheel steps, movement, full queues, child
// queues and bad handles; and what the same events do to the mouse device.
#include "runtime/input/mouse_events.h"
#include "runtime/api/input.h"
#include "runtime/api/program.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/display/window.h"
#include "runtime/frame/error_codes.h"
#include "runtime/input/device_feeds.h"
#include "tests/input/mouse_fixture.h"

namespace {

class MouseEvents : public MouseFixture {
  protected:
    void SetUp() override {
        MouseFixture::SetUp();
        screen(12);  // 640 x 480, shown one to one
        show_frame(640, 480, 640, 480, view_settings{});
    }
};

int32_t scan_of(int32_t i) { return 16 + i % 20; }

struct expected_message {
    float x, y;
    int32_t left, right, middle, wheel;
    float movement_x, movement_y;
};

// Steps through every waiting message of the default queue and compares each.
void expect_messages(const std::vector<expected_message>& expected) {
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("message " + std::to_string(i + 1));
        ASSERT_EQ(mouse_input(0, 0), -1);
        const expected_message& e = expected[i];
        EXPECT_EQ(mouse_x(0, 0), e.x);
        EXPECT_EQ(mouse_y(0, 0), e.y);
        EXPECT_EQ(mouse_button(1, 0, 0), e.left);
        EXPECT_EQ(mouse_button(2, 0, 0), e.right);
        EXPECT_EQ(mouse_button(3, 0, 0), e.middle);
        EXPECT_EQ(mouse_wheel(0, 0), e.wheel);
        EXPECT_EQ(mouse_movement_x(0, 0), e.movement_x);
        EXPECT_EQ(mouse_movement_y(0, 0), e.movement_y);
    }
    EXPECT_EQ(mouse_input(0, 0), 0) << "more messages than expected";
    EXPECT_EQ(pending_error.load(), 0u);
}

TEST_F(MouseEvents, BeforeAnyEventTheZeroMessageIsCurrent) {
    EXPECT_EQ(mouse_input(0, 0), 0);
    EXPECT_EQ(mouse_x(0, 0), 0.0f);
    EXPECT_EQ(mouse_y(0, 0), 0.0f);
    EXPECT_EQ(mouse_button(1, 0, 0), 0);
}

TEST_F(MouseEvents, ButtonsChangeInTheOrderPressedAndReleased) {
    mouse_press(1, 10, 20);
    mouse_press(3, 11, 21);
    mouse_press(2, 12, 22);
    mouse_release(1, 13, 23);
    mouse_release(3, 14, 24);
    mouse_release(2, 15, 25);
    // Button 2 of the program is the right button, 3 the middle one.
    expect_messages({
        {10, 20, -1, 0, 0, 0, 0, 0},
        {11, 21, -1, -1, 0, 0, 0, 0},
        {12, 22, -1, -1, -1, 0, 0, 0},
        {13, 23, 0, -1, -1, 0, 0, 0},
        {14, 24, 0, 0, -1, 0, 0, 0},
        {15, 25, 0, 0, 0, 0, 0, 0},
    });
}

TEST_F(MouseEvents, WheelStepsArePressAndReleaseOfButtonsFourAndFive) {
    mouse_press(1, 5, 6);
    // As the wheel callback delivers a step up, then a step down.
    mouse_press(4, 5, 6);
    mouse_release(4, 5, 6);
    mouse_press(5, 7, 8);
    mouse_release(5, 7, 8);
    expect_messages({
        {5, 6, -1, 0, 0, 0, 0, 0},
        {5, 6, -1, 0, 0, -1, 0, 0},
        {5, 6, -1, 0, 0, 0, 0, 0},
        {7, 8, -1, 0, 0, 1, 0, 0},
        {7, 8, -1, 0, 0, 0, 0, 0},
    });
}

TEST_F(MouseEvents, PositionsAndRawMovementEachAppendTwoMessages) {
    mouse_press(1, 30, 40);
    mouse_motion(100, 50);
    // Raw movement reaches the mouse through the window hook.
    window_hook(window_hook_kind::raw_motion, 5, -7);
    window_hook(window_hook_kind::raw_motion, 0, 0);  // no movement: nothing
    expect_messages({
        {30, 40, -1, 0, 0, 0, 0, 0},
        {100, 50, -1, 0, 0, 0, 0, 0},
        {100, 50, -1, 0, 0, 0, 0, 0},
        {100, 50, -1, 0, 0, 0, 5, -7},
        {100, 50, -1, 0, 0, 0, 0, 0},
    });
}

TEST_F(MouseEvents, ButtonNumbersOutsideOneToThree) {
    mouse_press(1, 1, 1);
    mouse_input(0, 0);
    EXPECT_EQ(mouse_button(4, 0, 0), 0);
    EXPECT_EQ(pending_error.load(), 0u);
    EXPECT_EQ(mouse_button(0, 0, 0), 0);
    EXPECT_EQ(take_error(), 5u);
}

// Message m carries m in its movement: the low 15 bits in x, the rest in y.
mouse_message numbered(int32_t m) {
    return {0, 0, 0, static_cast<int16_t>(m & 0x7FFF), static_cast<int16_t>(m >> 15)};
}

TEST_F(MouseEvents, AFullQueueDropsItsOldestMessages) {
    constexpr int32_t ring = mouse_queue_last_index + 1;
    constexpr int32_t k = 5;
    mouse_queue& queue = *mouse_queue_of(mouse_queues.default_mouse_queue);
    mouse_message* const buffer = queue.messages;
    {
        std::lock_guard lock(mouse_queues.mouse_queue_lock);
        for (int32_t m = 1; m <= ring + k; ++m) mouse_push(queue, numbered(m));
    }
    EXPECT_EQ(queue.messages, buffer) << "the ring never grows";
    // Messages 1 to k and the initial one were overwritten; k + 1 is current,
    // and the 65,535 after it wait.
    const auto current = [] {
        return static_cast<int32_t>(mouse_movement_x(0, 0)) +
               (static_cast<int32_t>(mouse_movement_y(0, 0)) << 15);
    };
    EXPECT_EQ(current(), k + 1);
    int32_t steps = 0;
    while (mouse_input(0, 0)) {
        ++steps;
        ASSERT_EQ(current(), k + 1 + steps);
    }
    EXPECT_EQ(steps, ring - 1);
    EXPECT_EQ(current(), ring + k);
}

TEST_F(MouseEvents, AFloodOfMotionKeepsTheRingAndTheDeviceHistoryBounded) {
    mouse_queue& queue = *mouse_queue_of(mouse_queues.default_mouse_queue);
    mouse_message* const buffer = queue.messages;
    for (int32_t i = 0; i < 40000; ++i) mouse_motion(i % 640, i % 480);
    EXPECT_EQ(queue.messages, buffer);
    EXPECT_EQ(devices.device_table[2].count, device_history_limit);
    EXPECT_EQ(devices.device_table[2].capacity, device_history_limit);
}

TEST_F(MouseEvents, AnOpenedQueueTakesTheEventsAndPassesThemToItsParent) {
    const int32_t child = mouse_queue_open();
    ASSERT_GT(child, 0);
    EXPECT_NE(child, mouse_queues.default_mouse_queue);
    EXPECT_EQ(mouse_queues.current_mouse_queue.load(), child);
    mouse_press(1, 70, 80);
    EXPECT_EQ(mouse_input(0, 0), 0) << "the default queue got the event";
    ASSERT_EQ(mouse_input(child, 1), -1);
    EXPECT_EQ(mouse_x(child, 1), 70.0f);
    EXPECT_EQ(mouse_button(1, child, 1), -1);

    mouse_queue_pass(child);
    expect_messages({{70, 80, -1, 0, 0, 0, 0, 0}});

    // A queue inside the child passes to the child.
    const int32_t grandchild = mouse_queue_open();
    mouse_release(1, 71, 81);
    mouse_input(grandchild, 1);
    mouse_queue_pass(grandchild);
    ASSERT_EQ(mouse_input(child, 1), -1);
    EXPECT_EQ(mouse_x(child, 1), 71.0f);
    EXPECT_EQ(mouse_button(1, child, 1), 0);

    // Closing keeps the queue open and current.
    mouse_queue_close(grandchild);
    EXPECT_EQ(pending_error.load(), 0u);
    EXPECT_EQ(mouse_queues.current_mouse_queue.load(), grandchild);
}

TEST_F(MouseEvents, BadQueueHandles) {
    constexpr int32_t never_opened = 1000000;
    const std::function<void()> reading[] = {
        [] { EXPECT_EQ(mouse_input(never_opened, 1), 0); },
        [] { EXPECT_EQ(mouse_x(never_opened, 1), 0.0f); },
        [] { EXPECT_EQ(mouse_y(-1, 1), 0.0f); },
        [] { EXPECT_EQ(mouse_button(1, 0, 1), 0); },
        [] { EXPECT_EQ(mouse_wheel(never_opened, 1), 0); },
        [] { EXPECT_EQ(mouse_movement_x(never_opened, 1), 0.0f); },
        [] { EXPECT_EQ(mouse_movement_y(never_opened, 1), 0.0f); },
        [] { mouse_queue_pass(never_opened); },
        [] { mouse_queue_close(0); },
    };
    for (const auto& call : reading) {
        call();
        EXPECT_EQ(take_error(), 258u);
    }
    mouse_queue_pass(mouse_queues.default_mouse_queue);
    EXPECT_EQ(take_error(), 5u);
    mouse_queue_close(mouse_queues.default_mouse_queue);
    EXPECT_EQ(take_error(), 5u);
}

TEST_F(MouseEvents, TheMouseDeviceFollowsButtonsWheelAndPosition) {
    mouse_press(2, 0, 0);
    mouse_press(4, 0, 0);
    mouse_release(4, 0, 0);
    mouse_release(2, 0, 0);
    mouse_motion(639, 0);
    mouse_motion(700, -5);  // beyond the frame: its edges
    mouse_motion(0, 479);

    // The middle button is the device's button 2.
    ASSERT_EQ(device_input(0, 0), 2);
    EXPECT_EQ(device_button(2, 1), -1);
    EXPECT_EQ(device_button_change(2, 1), -1);
    ASSERT_EQ(device_input(0, 0), 2);
    EXPECT_EQ(device_wheel(3, 1), -1.0f);
    ASSERT_EQ(device_input(0, 0), 2);
    EXPECT_EQ(device_wheel(3, 1), 0.0f);
    ASSERT_EQ(device_input(0, 0), 2);
    EXPECT_EQ(device_button(2, 1), 0);
    EXPECT_EQ(device_button_change(2, 1), 1);
    const float axes[][2] = {{1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}};
    for (const auto& a : axes) {
        ASSERT_EQ(device_input(0, 0), 2);
        EXPECT_EQ(device_axis(1, 1), a[0]);
        EXPECT_EQ(device_axis(2, 1), a[1]);
    }
    EXPECT_EQ(device_input(0, 0), 0);
}

// The window thread appends while the program reads: every message read is
// one the writer made whole, and the histories stay within their limit.
TEST_F(MouseEvents, AWriterThreadAndTheReaderShareQueuesAndDevices) {
    constexpr int32_t events = 20000;
    std::atomic<bool> written{false};
    std::thread window_thread([&written] {
        for (int32_t i = 1; i <= events; ++i) {
            mouse_motion(i % 640, i % 480);
            window_hook(window_hook_kind::raw_motion, 1, 1);
            keyboard_device_key(scan_of(i), i % 2 == 1);
        }
        written = true;
    });
    // Reads until the writer is done and nothing waits any more.
    for (;;) {
        const bool done = written.load();
        const bool message = mouse_input(0, 0) != 0;
        const int32_t device = device_input(0, 0);
        if (message) {
            const float x = mouse_x(0, 0);
            ASSERT_GE(x, 0.0f);
            ASSERT_LE(x, 639.0f);
            const float dx = mouse_movement_x(0, 0);
            ASSERT_TRUE(dx == 0.0f || dx == 1.0f);
        }
        if (device != 0) { ASSERT_GE(device_button_change(1, 0), -1); }
        if (done && !message && device == 0) break;
    }
    window_thread.join();
    EXPECT_LE(devices.device_table[1].count, device_history_limit);
    EXPECT_EQ(pending_error.load(), 0u);
}
}  // namespace
