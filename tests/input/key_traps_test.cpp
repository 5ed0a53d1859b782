// The key-trap stage of key_press: ON KEY traps on the function and cursor
// keys, user-defined keys with their modifier rules, soft keys typing their
// texts, and the releases of consumed presses kept out of the key-hit queue.
#include "runtime/input/key_traps.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "input/keyboard_drain.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/frame/checkpoint.h"
#include "runtime/frame/event_slots.h"
#include "runtime/frame/timer_events.h"
#include "runtime/image/screen_state.h"
#include "runtime/input/keyboard.h"
#include "runtime/input/soft_key_texts.h"
#include "runtime/input/suppressed_releases.h"
#include "runtime/runtime.h"
#include "runtime/text/text_output.h"
#include "support/handler_log.h"
#include "support/string_text.h"

using namespace basic_runtime;

namespace {

using namespace keyboard_test;

constexpr int32_t f1 = 0x3B00, up = 0x4800;
constexpr int32_t on = 1, off = 2, stop = 3;

class KeyTraps : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override {
        reset();
        set_event_handler_runner(nullptr);
    }
    static void reset() {
        init_string_storage();
        init_low_string_area();
        reset_keyboard();
        clear_event_slots();
        init_key_event_codes();
        clear_soft_key_texts();
        emulated_screen.key_line_on = emulated_screen.key_line_shown =
            emulated_screen.key_line_dirty = 0;
        soft_key_injecting = 0;
        pending_error = 0;
        event_flag = 0;
        checkpoint_control.pause_requested = 0;
        in_error_handler = 0;
        runs.clear();
        set_event_handler_runner(record_handler);
    }
    // Positive codes are presses, negative ones releases.
    static void keys(const std::vector<int32_t>& events) {
        for (int32_t e : events) {
            if (e > 0)
                key_press(e);
            else
                key_release(-e);
        }
    }
    static void tap(int32_t code) { keys({code, -code}); }
};

// One row: a slot armed (handler 7) and switched, optionally given a KEY n
// definition first, then keys pressed and released; what the queue, the BIOS
// buffer, the slot's pending count and event_flag show afterwards.
struct trap_case {
    const char* name;
    int32_t slot;
    int32_t action;          // on, stop, or off (armed but never switched on)
    std::string definition;  // KEY slot, definition; "" = none
    std::vector<int32_t> keys;
    std::vector<int32_t> queue;
    std::vector<entry> bios;
    int pending;
    int event_flag;
};

constexpr int32_t lctrl = key_code::left_ctrl, rctrl = key_code::right_ctrl;
constexpr int32_t lshift = key_code::left_shift, ralt = key_code::right_alt;
const std::string ctrl_a("\x04\x1e", 2);    // flags 4 (Ctrl), scan code 30 (A)
const std::string plain_a("\x1e", 1);       // flags 0, scan code 30
const std::string grey_up("\x80\x48", 2);   // flags 128 (extended), scan code 72
const std::string ctrl_key("\x00\x1d", 2);  // flags 0, scan code 29 (Ctrl)
const std::string num_a("\x20\x1e", 2);     // flags 32 (Num Lock on), scan code 30

const trap_case trap_cases[] = {
    {"F1 trapped: nothing queued or buffered, its release kept out",
     1,
     on,
     "",
     {f1, -f1},
     {},
     {},
     1,
     1},
    {"F1 pressed twice while on counts two", 1, on, "", {f1, -f1, f1, -f1}, {}, {}, 2, 1},
    {"F1 stopped: pressed three times, remembered once",
     1,
     stop,
     "",
     {f1, -f1, f1, -f1, f1, -f1},
     {},
     {},
     1,
     1},
    {"F1 armed but off: an ordinary key", 1, off, "", {f1, -f1}, {f1, -f1}, {{0, 59}}, 0, 0},
    {"soft key types D, I, R, Enter; F1 itself neither pressed nor released",
     1,
     off,
     "DIR\r",
     {f1, -f1},
     {68, -68, 73, -73, 82, -82, 13, -13},
     {{'D', 32}, {'I', 23}, {'R', 19}, {13, 28}},
     0,
     0},
    {"a running trap beats the soft key", 1, on, "DIR\r", {f1, -f1}, {}, {}, 1, 1},
    {"F12 soft key (slot 31)", 31, off, "x", {0x8600, -0x8600}, {'x', -'x'}, {{'x', 45}}, 0, 0},
    {"Up trapped by its key code", 11, on, "", {up, -up}, {}, {}, 1, 1},
    {"keypad 8 with Num Lock off is Up by its translated code",
     11,
     on,
     "",
     {200008, -200008},
     {},
     {},
     1,
     1},
    {"keypad 8 with Num Lock on fires Up by the second code",
     11,
     on,
     "",
     {100264, -100264},
     {},
     {},
     1,
     1},
    {"Right (slot 13) is not Up",
     11,
     on,
     "",
     {0x4D00, -0x4D00},
     {0x4D00, -0x4D00},
     {{0, 0x4D}},
     0,
     0},
    {"user key Ctrl+A fires for Ctrl+A",
     15,
     on,
     ctrl_a,
     {lctrl, 'a', -'a', -lctrl},
     {lctrl, -lctrl},
     {},
     1,
     1},
    {"user key Ctrl+A: right Ctrl and capital A",
     15,
     on,
     ctrl_a,
     {rctrl, 'A', -'A', -rctrl},
     {rctrl, -rctrl},
     {},
     1,
     1},
    {"user key Ctrl+A: A alone does not fire",
     15,
     on,
     ctrl_a,
     {'a', -'a'},
     {'a', -'a'},
     {{'a', 30}},
     0,
     0},
    {"user key Ctrl+A: Ctrl+Shift+A does not fire",
     15,
     on,
     ctrl_a,
     {lctrl, lshift, 'A', -'A', -lshift, -lctrl},
     {lctrl, lshift, 'A', -'A', -lshift, -lctrl},
     {{1, 30}},
     0,
     0},
    {"user key with flags 0 fires for A alone", 16, on, plain_a, {'a', -'a'}, {}, {}, 1, 1},
    {"flags 0 after Shift was pressed and let go",
     16,
     on,
     plain_a,
     {lshift, -lshift, 'a', -'a'},
     {lshift, -lshift},
     {},
     1,
     1},
    {"flags 0 with Shift held",
     16,
     on,
     plain_a,
     {lshift, 'A', -'A', -lshift},
     {lshift, 'A', -'A', -lshift},
     {{'A', 30}},
     0,
     0},
    {"flags 0 with right Alt held",
     16,
     on,
     plain_a,
     {ralt, 'a', -'a', -ralt},
     {ralt, 'a', -'a', -ralt},
     {{0, 30}},
     0,
     0},
    {"extended user key fires for the grey Up", 17, on, grey_up, {up, -up}, {}, {}, 1, 1},
    {"extended user key: keypad Up is not grey",
     17,
     on,
     grey_up,
     {200008, -200008},
     {up, -up},
     {{0, 0x48}},
     0,
     0},
    {"the Ctrl key as a user key: its own Ctrl bit is not compared",
     18,
     on,
     ctrl_key,
     {lctrl, -lctrl},
     {},
     {},
     1,
     1},
    {"the Ctrl key as a user key: right Ctrl is grey",
     18,
     on,
     ctrl_key,
     {rctrl, -rctrl},
     {rctrl, -rctrl},
     {},
     0,
     0},
    {"Num Lock flag without Num Lock", 19, on, num_a, {'a', -'a'}, {'a', -'a'}, {{'a', 30}}, 0, 0},
    {"Num Lock flag with Num Lock on",
     19,
     on,
     num_a,
     {key_code::num_lock, 'a', -'a'},
     {key_code::num_lock},
     {},
     1,
     1},
    {"user key defined but off",
     15,
     off,
     ctrl_a,
     {lctrl, 'a', -'a', -lctrl},
     {lctrl, 'a', -'a', -lctrl},
     {{1, 30}},
     0,
     0},
};

TEST_F(KeyTraps, PressesAgainstTheSlots) {
    for (const trap_case& c : trap_cases) {
        SCOPED_TRACE(c.name);
        reset();
        if (!c.definition.empty()) key_assign(c.slot, temp_of(c.definition));
        arm_key_event(c.slot, 7, 0);
        if (c.action != off) switch_key_event(c.slot, c.action);
        ASSERT_EQ(pending_error.load(), 0u);
        keys(c.keys);
        EXPECT_EQ(drain_queue(), c.queue);
        EXPECT_EQ(drain_bios(), c.bios);
        EXPECT_EQ(event_tables.key_slots[c.slot].pending.load(), c.pending);
        EXPECT_EQ(event_flag.load(), c.event_flag);
        EXPECT_EQ(soft_key_injecting.load(), 0);
        for (int32_t i = 0; i < key_event_slot_count; ++i) {
            if (i == c.slot) continue;
            EXPECT_EQ(event_tables.key_slots[i].pending.load(), 0) << "slot " << i;
        }
    }
}

// Without a handler a slot traps nothing, even when switched on.
TEST_F(KeyTraps, SlotWithoutHandlerTrapsNothing) {
    switch_key_event(1, on);
    tap(f1);
    EXPECT_EQ(drain_queue(), (std::vector<int32_t>{f1, -f1}));
    EXPECT_EQ(event_tables.key_slots[1].pending.load(), 0);
}

// Soft-key characters are ordinary presses: they neither fire traps nor
// expand other soft keys.
TEST_F(KeyTraps, InjectedCharactersSkipTheTrapStage) {
    key_assign(16, temp_of(plain_a));
    arm_key_event(16, 7, 0);
    switch_key_event(16, on);
    key_assign(2, temp_of("a"));
    tap(0x3C00);
    EXPECT_EQ(drain_queue(), (std::vector<int32_t>{'a', -'a'}));
    EXPECT_EQ(event_tables.key_slots[16].pending.load(), 0);
    tap('a');  // typed by the user, it fires
    EXPECT_EQ(event_tables.key_slots[16].pending.load(), 1);
}

TEST_F(KeyTraps, HandlerRunsThroughTheCheckpointOncePerPress) {
    arm_key_event(1, 7, 42);
    switch_key_event(1, on);
    tap(f1);
    checkpoint(1, 0, nullptr);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].handler, 7);
    EXPECT_EQ(runs[0].value, 42);
    checkpoint(2, 0, nullptr);
    EXPECT_EQ(runs.size(), 1u) << "one press, one run";
    tap(f1);
    tap(f1);
    checkpoint(3, 0, nullptr);
    EXPECT_EQ(runs.size(), 3u);

    switch_key_event(1, stop);
    tap(f1);
    tap(f1);
    tap(f1);
    checkpoint(4, 0, nullptr);
    EXPECT_EQ(runs.size(), 3u) << "nothing runs while stopped";
    event_flag = 0;
    switch_key_event(1, on);
    EXPECT_EQ(event_flag.load(), 1);
    checkpoint(5, 0, nullptr);
    EXPECT_EQ(runs.size(), 4u) << "the stopped presses run once";
    checkpoint(6, 0, nullptr);
    EXPECT_EQ(runs.size(), 4u);
    EXPECT_TRUE(drain_queue().empty());
}

// A restart forgets handlers, states and pending presses, but F1 keeps its
// code and soft-key text and slot 15 its user key.
TEST_F(KeyTraps, RestartKeepsCodesUserKeysAndTexts) {
    key_assign(1, temp_of("ok"));
    key_assign(15, temp_of(ctrl_a));
    for (int32_t slot : {1, 15}) {
        arm_key_event(slot, 7, 0);
        switch_key_event(slot, on);
    }
    tap(f1);
    restart_key_event_slots();
    EXPECT_EQ(event_tables.key_slots[1].handler.load(), 0);
    EXPECT_EQ(event_tables.key_slots[1].state.load(), event_state::off);
    EXPECT_EQ(event_tables.key_slots[1].pending.load(), 0);
    EXPECT_EQ(event_tables.key_slots[1].key_code, f1);
    EXPECT_EQ(event_tables.key_slots[11].second_code, 100264);
    const user_key_definition user = event_tables.key_slots[15].user_key.load();
    EXPECT_EQ(user.scan_code, 30);
    EXPECT_EQ(user.shift_flags, 4);
    tap(f1);
    EXPECT_EQ(drain_queue(), (std::vector<int32_t>{'o', -'o', 'k', -'k'}));
}

// A held function key repeats its presses: each one fires, and its single
// release is swallowed. Nothing is left over to swallow a later release.
TEST_F(KeyTraps, AutoRepeatOfATrappedKey) {
    arm_key_event(1, 7, 0);
    switch_key_event(1, on);
    keys({f1, f1, f1, -f1});
    EXPECT_EQ(event_tables.key_slots[1].pending.load(), 3);
    EXPECT_TRUE(drain_queue().empty());
    switch_key_event(1, off);
    tap(f1);
    EXPECT_EQ(drain_queue(), (std::vector<int32_t>{f1, -f1}));
}

// With all 256 entries taken, a consumed press is not recorded and its
// release is queued as usual.
TEST_F(KeyTraps, FullSuppressedReleasesListLetsTheReleaseThrough) {
    for (int32_t code = 1; code <= suppressed_release_capacity; ++code)
        record_suppressed_release(1000 + code);
    arm_key_event(1, 7, 0);
    switch_key_event(1, on);
    tap(f1);
    EXPECT_EQ(event_tables.key_slots[1].pending.load(), 1);
    EXPECT_EQ(drain_queue(), (std::vector<int32_t>{-f1}));
}

// The window thread presses while the program thread redefines a soft key
// and runs the handlers: every trapped press runs once, every soft-key press
// types one whole text. (Fewer presses than the 8-bit pending count holds.)
TEST_F(KeyTraps, WindowThreadPressesWhileTheProgramRuns) {
    constexpr int presses = 200;
    arm_key_event(1, 7, 0);
    switch_key_event(1, on);
    key_assign(2, temp_of("xy"));
    std::atomic<bool> window_done{false};
    std::thread window([&window_done] {
        for (int i = 0; i < presses; ++i) {
            tap(f1);
            tap(0x3C00);
        }
        window_done = true;
    });
    // The program runs while the window thread presses; the last checkpoint
    // runs what is left, so a press lost on the way shows as a count below,
    // never as a wait without end.
    for (int i = 0; !window_done; ++i) {
        key_assign(2, temp_of(i % 2 ? "xy" : "yx"));
        checkpoint(1, 0, nullptr);
        std::this_thread::yield();
    }
    window.join();
    checkpoint(2, 0, nullptr);
    EXPECT_EQ(runs.size(), static_cast<size_t>(presses));
    const std::vector<int32_t> queue = drain_queue();
    ASSERT_EQ(queue.size(), 4u * presses);
    for (size_t i = 0; i < queue.size(); i += 4) {
        const bool xy = queue[i] == 'x';
        const std::vector<int32_t> text(queue.begin() + static_cast<long>(i),
                                        queue.begin() + static_cast<long>(i) + 4);
        EXPECT_EQ(text, xy ? (std::vector<int32_t>{'x', -'x', 'y', -'y'})
                           : (std::vector<int32_t>{'y', -'y', 'x', -'x'}));
    }
}

}  // namespace
