// Arming, switching and dispatching key, device and timer events through the checkpoint.
#include "runtime/frame/event_slots.h"
#include "runtime/api/errors.h"
#include "runtime/api/events.h"
#include "runtime/api/program.h"
#include "runtime/frame/error_codes.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/frame/checkpoint.h"
#include "runtime/frame/timer_events.h"
#include "runtime/input/device_table.h"
#include "support/handler_log.h"

using namespace basic_runtime;

namespace {

// Fixture that resets the key, device and timer tables, the handler log and the error and event
// flags before each test, and sends every handler run to record_handler so tests read what ran
// from runs.
class EventSlotsTest : public ::testing::Test {
  protected:
    // pending_error must start at 0 because arming and switching do nothing while an error is
    // pending, and zero device counts mean no controller block exists unless a test adds one.
    void SetUp() override {
        clear_event_slots();
        init_timer_slots();
        runs.clear();
        pending_error = 0;
        event_flag = 0;
        in_error_handler = 0;
        set_event_handler_runner(record_handler);
        devices.device_count = 0;
        event_tables.controller_device_count = 0;
    }
    // Detaching the recording runner keeps later tests in the process from appending to runs.
    void TearDown() override {
        set_event_handler_runner(nullptr);
        clear_event_slots();
        devices.device_count = 0;
        event_tables.controller_device_count = 0;
        pending_error = 0;
    }
    // Simulates one occurrence by bumping the slot's pending count directly, the way an input
    // source would.
    static void occur_key(int32_t slot) { event_tables.key_slots[slot].pending.fetch_add(1); }
};

// Two occurrences give two runs at one checkpoint, each carrying the handler number and the value
// from arming (5000000000 needs all 64 bits), and the pending count drops back to 0.
TEST_F(EventSlotsTest, ArmedKeyHandlerRunsOncePerOccurrenceWhenOn) {
    arm_key_event(3, 77, 5000000000LL);
    switch_key_event(3, 1);
    occur_key(3);
    occur_key(3);
    checkpoint(1, 0, nullptr);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].handler, 77);
    EXPECT_EQ(runs[0].value, 5000000000LL);
    EXPECT_EQ(event_tables.key_slots[3].pending.load(), 0);
}

// Action 3 stops the slot: two occurrences collapse into one kept occurrence, which survives a
// second stop and runs once after action 1 switches the slot on.
TEST_F(EventSlotsTest, StoppedSourceKeepsOneOccurrenceAndRunsItWhenSwitchedOn) {
    arm_key_event(4, 9, 0);
    switch_key_event(4, 3);
    occur_key(4);
    occur_key(4);
    checkpoint(1, 0, nullptr);
    EXPECT_TRUE(runs.empty());
    switch_key_event(4, 3);
    EXPECT_EQ(event_tables.key_slots[4].pending.load(), 1);
    switch_key_event(4, 1);
    EXPECT_EQ(event_flag.load(), 1)
        << "switching on with occurrences pending asks for a checkpoint";
    checkpoint(1, 0, nullptr);
    EXPECT_EQ(runs.size(), 1u);
}

// Action 2 discards the pending occurrence, so switching back on leaves nothing to run.
TEST_F(EventSlotsTest, OffDropsOccurrences) {
    arm_key_event(5, 9, 0);
    switch_key_event(5, 1);
    occur_key(5);
    switch_key_event(5, 2);
    switch_key_event(5, 1);
    checkpoint(1, 0, nullptr);
    EXPECT_TRUE(runs.empty());
}

// Slot 0 cannot be armed, but switching it applies the action to the key slots; here both slot 1
// and slot 31 end up running.
TEST_F(EventSlotsTest, SlotZeroSwitchesAllKeySlots) {
    for (int32_t s : {1, 31}) arm_key_event(s, s, 0);
    switch_key_event(0, 1);
    occur_key(1);
    occur_key(31);
    checkpoint(1, 0, nullptr);
    EXPECT_EQ(runs.size(), 2u);
}

// Together the cases mark the valid ranges: arm slots 1 to 31, switch actions up to 3, even device
// codes below 65536, and no device 0 when a device is given.
TEST_F(EventSlotsTest, ArgumentsOutOfRangeRaiseIllegalFunctionCall) {
    const struct {
        const char* what;
        void (*call)();
    } cases[] = {
        {"arm slot 0", [] { arm_key_event(0, 1, 0); }},
        {"arm slot 32", [] { arm_key_event(32, 1, 0); }},
        {"switch slot -1", [] { switch_key_event(-1, 1); }},
        {"switch action 4", [] { switch_key_event(1, 4); }},
        {"device code odd", [] { arm_device_event(5, 1, 0, 0, 0); }},
        {"device code too big", [] { arm_device_event(65536, 1, 0, 0, 0); }},
        {"device 0 given", [] { arm_device_event(4, 1, 0, 0, 1); }},
    };
    // pending_error is cleared before each call because raise_error keeps the first error of a
    // statement.
    for (const auto& c : cases) {
        pending_error = 0;
        c.call();
        EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call)) << c.what;
    }
}

// With an error already pending, arming returns without storing the handler.
TEST_F(EventSlotsTest, NothingHappensWhileAnErrorIsPending) {
    pending_error = number(error_code::overflow);
    arm_key_event(2, 1, 0);
    EXPECT_EQ(event_tables.key_slots[2].handler.load(), 0);
}

TEST_F(EventSlotsTest, DeviceCodesSelectSlotsOfTheirDevice) {
    // Code 8 without a device: device 1, slot 2. Code 10 (bit 1 set): device 2, slot 2.
    arm_device_event(8, 1, 0, 0, 0);
    arm_device_event(10, 2, 0, 0, 0);
    arm_device_event(12, 3, 0, 3, 1);    // device 3 given: slot 3 + 512
    arm_device_event(1024, 4, 0, 0, 0);  // code too large for a slot: nothing
    arm_device_event(4, 5, 0, 257, 1);   // device above 256: nothing
    // The expected indices show slot = code / 4 in a block of 256 per device: 8 gives slot 2, 10
    // gives 256 + 2, and 12 with device 3 gives 512 + 3.
    EXPECT_EQ(event_tables.device_slots[2].handler.load(), 1);
    EXPECT_EQ(event_tables.device_slots[256 + 2].handler.load(), 2);
    EXPECT_EQ(event_tables.device_slots[512 + 3].handler.load(), 3);
    EXPECT_EQ(pending_error.load(), 0u);
    int armed = 0;
    // Counting across the whole table shows that the two rejected calls stored nothing anywhere
    // and raised no error.
    for (auto& s : event_tables.device_slots) armed += s.handler.load() != 0;
    EXPECT_EQ(armed, 3);
}

TEST_F(EventSlotsTest, DeviceEventsRunOnlyForControllers) {
    // The k-th controller owns block k, whatever its device number.
    devices.device_table[1].type = device_type_keyboard;
    devices.device_table[2].type = device_type_controller;
    devices.device_count = 2;
    // Only the controller entry counts, so one block exists and device 1 (a keyboard) owns none.
    event_tables.controller_device_count = count_controller_devices();
    ASSERT_EQ(event_tables.controller_device_count, 1);
    arm_device_event(0, 11, 42, 1, 1);  // block 0
    switch_device_event(0, 1, 1, 3);
    // Two occurrences are placed directly; both run at the checkpoint with the value 42 given when
    // arming.
    event_tables.device_slots[0].pending = 2;
    checkpoint(1, 0, nullptr);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].value, 42);
    // TearDown only zeroes device_count, so the entries themselves are reset here.
    devices.device_table[1] = input_device{};
    devices.device_table[2] = input_device{};
}

// Slot 0 is set up by hand as on with a due occurrence; one run turns pending back to none and
// sets sleep_wake_flag.
TEST_F(EventSlotsTest, TimerEventsRunOnceAndWakeSleep) {
    timer_event_slot& slot = timer_slot(0);
    slot.handler = 8;
    slot.value = 3;
    slot.state = event_state::on;
    slot.pending = timer_pending::due;
    timers.sleep_wake_flag = 0;
    checkpoint(1, 0, nullptr);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].handler, 8);
    EXPECT_EQ(slot.pending.load(), timer_pending::none);
    EXPECT_EQ(timers.sleep_wake_flag.load(), 1);
}

// The occurrence stays pending while in_error_handler or gl_scope_active is set, and runs at the
// first checkpoint with both clear.
TEST_F(EventSlotsTest, NoDispatchInsideAnErrorHandlerOrTheDrawingRoutine) {
    arm_key_event(1, 1, 0);
    switch_key_event(1, 1);
    occur_key(1);
    in_error_handler = 1;
    checkpoint(1, 0, nullptr);
    in_error_handler = 0;
    gl_scope_active = 1;
    checkpoint(1, 0, nullptr);
    gl_scope_active = 0;
    EXPECT_TRUE(runs.empty());
    checkpoint(1, 0, nullptr);
    EXPECT_EQ(runs.size(), 1u);
}

// The runner calls checkpoint from inside the handler; max_depth 1 shows the nested checkpoint
// starts no second handler, and the pending count still ends at 0.
TEST_F(EventSlotsTest, AHandlerIsNotReenteredByACheckpointInsideIt) {
    arm_key_event(1, 1, 0);
    switch_key_event(1, 1);
    occur_key(1);
    occur_key(1);
    // Static, because a capture-free lambda is needed to convert to the runner's function pointer
    // type.
    static int depth, max_depth;
    depth = max_depth = 0;
    set_event_handler_runner([](int32_t, int64_t) {
        max_depth = std::max(max_depth, ++depth);
        checkpoint(2, 0, nullptr);
        --depth;
    });
    checkpoint(1, 0, nullptr);
    EXPECT_EQ(max_depth, 1);
    EXPECT_EQ(event_tables.key_slots[1].pending.load(), 0);
}

// Slot 15 is expected to get no key code from init_key_event_codes.
TEST(OnKeyTable, FunctionAndCursorKeysHaveTheirCodes) {
    init_key_event_codes();
    EXPECT_EQ(event_tables.key_slots[1].key_code, 0x3B00);
    EXPECT_EQ(event_tables.key_slots[10].key_code, 0x4400);
    EXPECT_EQ(event_tables.key_slots[11].key_code, 0x4800);
    EXPECT_EQ(event_tables.key_slots[11].second_code, 100264);
    EXPECT_EQ(event_tables.key_slots[14].second_code, 100258);
    EXPECT_EQ(event_tables.key_slots[31].key_code, 0x8600);
    EXPECT_EQ(event_tables.key_slots[15].key_code, 0);
}

}  // namespace
