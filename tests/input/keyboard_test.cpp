// Key events into the held keys, the key-hit queue, the emulated BIOS
// keyboard area and the keyboard port, without a window.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "input/keyboard_drain.h"
#include "runtime/display/presenter.h"
#include "runtime/display/software_frame.h"
#include "runtime/display/window.h"
#include "runtime/frame/checkpoint.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/frame/timer_events.h"
#include "runtime/input/keyboard.h"
#include "runtime/legacy/low_memory.h"
#include "runtime/platform/key_state.h"
#include "runtime/platform/window_events.h"
#include "runtime/runtime.h"

using namespace basic_runtime;

namespace {

using namespace keyboard_test;

std::vector<int> drain_port() {
    std::vector<int> bytes;
    while (keyboard_port_waiting() > 0) bytes.push_back(keyboard_port_read());
    return bytes;
}

// Zeroes each shared flag a key may raise (stop, close, exit poll, pause, event, sleep wake,
// forced refresh, pending error), so a case starts from zero and can see which flag its keys set.
void clear_flags() {
    lifecycle.stop_requested = 0;
    lifecycle.close_request = 0;
    lifecycle.exit_polled = 0;
    checkpoint_control.pause_requested = 0;
    event_flag = 0;
    timers.sleep_wake_flag = 0;
    frame_producer.force_refresh = 0;
    pending_error = 0;
}

// Held keys, queues, the presenter and the flags are process-wide, so they are reset both before
// and after each test, and a test never sees what another left behind.
class Keyboard : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_keyboard();
        reset_presenter();
        clear_flags();
    }
    void TearDown() override {
        reset_keyboard();
        reset_presenter();
        clear_flags();
    }
    // One press then its release: the queue gets the code and then the negated code.
    static void tap(int32_t code) {
        key_press(code);
        key_release(code);
    }
};

// Three presses with no release queue three values and make three BIOS entries, but send only one
// port byte. The single release then gives -'a' and the break byte 30 + 128 = 158.
TEST_F(Keyboard, AutoRepeatQueuesEveryPressButHoldsOnceAndSendsOneScanCode) {
    for (int i = 0; i < 3; ++i) key_press('a');
    EXPECT_EQ(drain_queue(), (std::vector<int32_t>{'a', 'a', 'a'}));
    EXPECT_EQ(drain_bios(), (std::vector<entry>{{'a', 30}, {'a', 30}, {'a', 30}}));
    EXPECT_EQ(drain_port(), (std::vector<int>{30}));
    EXPECT_EQ(timers.sleep_wake_flag.load(), 1);
    key_release('a');  // one release empties the set: the code was held once
    EXPECT_EQ(key_is_down('a'), 0);
    EXPECT_EQ(drain_queue(), (std::vector<int32_t>{-'a'}));
    EXPECT_EQ(drain_port(), (std::vector<int>{30 + 128}));
    EXPECT_TRUE(drain_bios().empty());
}

// freeglut reports Ctrl+C as character 3. glut_character_key_code turns it back into the letter
// 'c' for the queue. The BIOS buffer keeps the control character 3 with scan 46, and the port
// sends 29 for Ctrl, then 46.
TEST_F(Keyboard, CtrlCArrivesAsTheLetterWithControlCharacterInTheBuffer) {
    key_press(glut_special_key_code(GLUT_KEY_CTRL_L));
    const int32_t code = glut_character_key_code(3, GLUT_ACTIVE_CTRL);
    EXPECT_EQ(code, 'c');
    key_press(code);
    EXPECT_EQ(drain_queue(), (std::vector<int32_t>{key_code::left_ctrl, 'c'}));
    EXPECT_EQ(drain_bios(), (std::vector<entry>{{3, 46}}));
    EXPECT_EQ(drain_port(), (std::vector<int>{29, 46}));
    // These are the left_ctrl bits of StatusBytesFollowTheHeldKeys: 0x04 at 0x417 and 0x01 at
    // 0x418.
    EXPECT_EQ(low_memory[0x417] & 0x04, 0x04);
    EXPECT_EQ(low_memory[0x418] & 0x01, 0x01);
}

// F1 queues its own code, 0x3B00 = 15104, on each press. Its BIOS scan byte depends on Shift: 59
// alone, 84 with Shift held.
TEST_F(Keyboard, FunctionKeyEntriesAndReleaseScanCode) {
    key_press(0x3B00);
    EXPECT_EQ(drain_queue(), (std::vector<int32_t>{15104}));
    EXPECT_EQ(drain_bios(), (std::vector<entry>{{0, 59}}));
    key_press(key_code::left_shift);
    key_press(0x3B00);
    EXPECT_EQ(drain_bios(), (std::vector<entry>{{0, 84}}));
    key_release(0x3B00);
    EXPECT_EQ(drain_queue(), (std::vector<int32_t>{key_code::left_shift, 15104, -15104}));
    // The bytes in order: F1 59, Shift 42, F1 again 59, and F1's release 59 + 128 = 187. Shift is
    // still held, so it sends no break byte.
    EXPECT_EQ(drain_port(), (std::vector<int>{59, 42, 59, 187}));
    EXPECT_EQ(keyboard_port_read(), 187);  // nothing waiting: the last byte again
}

// Sixteen taps with no reads in between: the BIOS buffer keeps only 15 entries, while the key-hit
// queue still holds all 16 presses.
TEST_F(Keyboard, SixteenthWaitingKeyIsDroppedFromTheBiosBufferOnly) {
    for (int i = 0; i < 16; ++i) tap('a' + i);
    EXPECT_EQ(drain_bios().size(), 15u);
    const auto queued = drain_queue();
    int presses = 0;
    for (int32_t v : queued) presses += v > 0;
    EXPECT_EQ(presses, 16);
    tap('z');  // room again once the buffer was read
    EXPECT_EQ(drain_bios(), (std::vector<entry>{{'z', 44}}));
}

// Each round adds and takes one entry, so the tail moves by 2 every round. Over 40 rounds that is
// 80 bytes, which passes the 30..60 range more than once. The tail must wrap back and stay even.
TEST_F(Keyboard, BiosBufferWrapsFromSixtyToThirty) {
    for (int round = 0; round < 40; ++round) {
        tap('q');
        ASSERT_EQ(drain_bios(), (std::vector<entry>{{'q', 16}})) << round;
        const int tail = low_memory_word(bios_keyboard_tail);
        ASSERT_TRUE(tail >= 30 && tail <= 60 && tail % 2 == 0) << tail;
    }
}

// Pause sets bit 1 of pause_requested and raises event_flag, but queues nothing. The next press
// only ends the pause and wakes sleepers: it reaches neither the queue nor the BIOS buffer. The
// releases that follow are queued as usual.
TEST_F(Keyboard, PauseThenAnyKeyOnlyEndsThePause) {
    key_press(key_code::pause);
    EXPECT_EQ(checkpoint_control.pause_requested.load() & 1, 1);
    EXPECT_EQ(event_flag.load(), 1);
    EXPECT_TRUE(drain_queue().empty());
    timers.sleep_wake_flag = 0;
    key_press('x');
    EXPECT_EQ(checkpoint_control.pause_requested.load() & 1, 0);
    EXPECT_EQ(timers.sleep_wake_flag.load(), 1);
    EXPECT_TRUE(drain_queue().empty());
    EXPECT_TRUE(drain_bios().empty());
    key_release('x');
    key_release(key_code::pause);
    EXPECT_EQ(drain_queue(), (std::vector<int32_t>{-'x', -key_code::pause}));
}

// Right Ctrl held with Num Lock requests the same pause as the Pause key.
TEST_F(Keyboard, CtrlNumLockPauses) {
    key_press(key_code::right_ctrl);
    key_press(key_code::num_lock);
    EXPECT_EQ(checkpoint_control.pause_requested.load() & 1, 1);
}

// polled is stored into lifecycle.exit_polled; close and stop are the expected close_request and
// stop_requested values.
struct BreakCase {
    int32_t polled;
    int32_t ctrl;  // Ctrl key held first, or 0
    int32_t code;
    int32_t close, stop;
};

// Break, Ctrl+Scroll Lock and Ctrl+ctrl_break_key all stop the program when exit_polled is 0. When
// it is 1, they set close_request to 2 and leave stop at 0. ctrl_break_key without Ctrl only
// queues.
TEST_F(Keyboard, BreakStopsOrReportsACloseRequest) {
    const BreakCase cases[] = {
        {0, 0, key_code::break_key, 0, 1},
        {1, 0, key_code::break_key, 2, 0},
        {0, key_code::left_ctrl, key_code::scroll_lock_key, 0, 1},
        {1, key_code::right_ctrl, key_code::scroll_lock_key, 2, 0},
        {0, key_code::left_ctrl, key_code::ctrl_break_key, 0, 1},
        {0, 0, key_code::ctrl_break_key, 0, 0},  // without Ctrl no break
    };
    for (const auto& c : cases) {
        reset_keyboard();
        clear_flags();
        lifecycle.exit_polled = c.polled;
        if (c.ctrl) key_press(c.ctrl);
        // Drops the Ctrl press from the queue, so the check at 758 sees only what the tested key
        // left.
        drain_queue();
        key_press(c.code);
        EXPECT_EQ(lifecycle.close_request.load(), c.close) << c.code << " polled " << c.polled;
        EXPECT_EQ(lifecycle.stop_requested.load(), c.stop) << c.code << " polled " << c.polled;
        const auto queued = drain_queue();
        // A key that stops the program or requests a close is not queued. Every other key is.
        EXPECT_EQ(queued.empty(), c.close || c.stop) << c.code;
        // Each case wakes sleepers, whether it breaks or not.
        EXPECT_EQ(timers.sleep_wake_flag.load(), 1);
    }
}

// Insert mode (0x80 at 0x417) toggles on a press that is neither a repeat nor made with Shift.
// While Insert is held, 0x80 at 0x418 is set. All four presses still make a BIOS entry 0x52.
TEST_F(Keyboard, InsertTogglesInsertModeOnlyOnAFreshPlainPress) {
    auto insert_mode_on = [] { return (low_memory[0x417] & 0x80) != 0; };
    key_press(key_code::insert);
    EXPECT_TRUE(insert_mode_on());
    EXPECT_EQ(low_memory[0x418] & 0x80, 0x80);  // the Insert key is held
    key_press(key_code::insert);                // auto-repeat
    EXPECT_TRUE(insert_mode_on());
    key_release(key_code::insert);
    EXPECT_EQ(low_memory[0x418] & 0x80, 0);
    key_press(key_code::insert);
    key_release(key_code::insert);
    EXPECT_FALSE(insert_mode_on());
    key_press(key_code::left_shift);
    key_press(key_code::insert);
    key_release(key_code::insert);
    EXPECT_FALSE(insert_mode_on());
    EXPECT_EQ(drain_bios(), (std::vector<entry>{{0, 0x52}, {0, 0x52}, {0, 0x52}, {0, 0x52}}));
}

// Scroll Lock toggles its state (bit 0x10 at 0x417) only on a fresh press, while 0x418's 0x10
// follows the key being held. The port shows 70 and 198 (70 + 128) twice: the repeat press sent no
// byte.
TEST_F(Keyboard, ScrollLockKeyTogglesItsState) {
    key_press(key_code::scroll_lock_key);
    EXPECT_EQ(key_is_down(key_code::scroll_lock_state), 1);
    EXPECT_EQ(low_memory[0x417] & 0x10, 0x10);
    EXPECT_EQ(low_memory[0x418] & 0x10, 0x10);
    key_press(key_code::scroll_lock_key);  // auto-repeat
    EXPECT_EQ(key_is_down(key_code::scroll_lock_state), 1);
    key_release(key_code::scroll_lock_key);
    EXPECT_EQ(low_memory[0x418] & 0x10, 0);
    tap(key_code::scroll_lock_key);
    EXPECT_EQ(key_is_down(key_code::scroll_lock_state), 0);
    EXPECT_EQ(low_memory[0x417] & 0x10, 0);
    EXPECT_EQ(drain_port(), (std::vector<int>{70, 198, 70, 198}));
}

// held is the code put in the held set, asked is the code queried, and down is the expected answer
// of key_is_down.
struct TwinCase {
    int32_t held, asked, down;
};

// Asking for a main-keyboard code also answers for its held keypad twin: keypad 5 for '5',
// keypad_insert + 4 for 0x4B00. The reverse does not hold. query_key_down reports a held key as -1
// and any other as 0.
TEST_F(Keyboard, KeypadTwinsAnswerForEachOther) {
    const TwinCase cases[] = {
        {key_code::keypad_digit_0 + 5, '5', 1},
        {key_code::keypad_digit_0 + 5, '4', 0},
        {key_code::keypad_digit_0 + 0, '0', 1},
        {100266, '.', 1},
        {100267, '/', 1},
        {100268, '*', 1},
        {100269, '-', 1},
        {100270, '+', 1},
        {key_code::keypad_enter, 13, 1},
        {key_code::keypad_insert + 4, 0x4B00, 1},  // keypad 4 without Num Lock
        {key_code::keypad_insert, 0x5200, 1},
        {key_code::keypad_delete, 0x5300, 1},
        {key_code::keypad_insert + 5, 0x4C00, 1},
        {key_code::keypad_insert + 4, 0x4D00, 0},
        {'5', key_code::keypad_digit_0 + 5, 0},  // not the other way round
    };
    for (const auto& c : cases) {
        reset_keyboard();
        held_keys_add(c.held);
        EXPECT_EQ(key_is_down(c.asked), c.down) << c.held << " asked " << c.asked;
        EXPECT_EQ(query_key_down(c.asked), c.down ? -1 : 0) << c.held;
    }
}

// A code of 0 or below returns 0 and sets pending_error to the illegal-function-call number. The
// error is cleared between the two calls, so the second call must set it again.
TEST_F(Keyboard, QueryKeyDownOfZeroRaisesIllegalFunctionCall) {
    EXPECT_EQ(query_key_down(0), 0);
    EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call));
    pending_error = 0;
    EXPECT_EQ(query_key_down(-3), 0);
    EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call));
}

// held_keys_add and held_keys_remove change the held set without queueing anything. A code added
// twice is removed by one remove. Removing an absent code does nothing. Code 0 never reads as
// held.
TEST_F(Keyboard, HeldKeysChangeWithoutEvents) {
    held_keys_add(key_code::caps_lock);
    held_keys_add(key_code::caps_lock);
    held_keys_remove('q');
    EXPECT_EQ(key_is_down(key_code::caps_lock), 1);
    held_keys_remove(key_code::caps_lock);
    EXPECT_EQ(key_is_down(key_code::caps_lock), 0);
    EXPECT_EQ(key_is_down(0), 0);  // a free slot is no held key
    held_keys_add(0);
    EXPECT_EQ(key_is_down(0), 0);
    EXPECT_TRUE(drain_queue().empty());
    // Changing the held set alone leaves the status bytes unchanged; update_keyboard_flags, as at
    // 957, recomputes them.
    EXPECT_EQ(low_memory[0x417], 0);
}

// modifiers are pressed first, and queued, entries and port describe only the tested press.
struct PressCase {
    std::vector<int32_t> modifiers;
    int32_t code;
    int32_t queued;
    std::vector<entry> entries;
    std::vector<int> port;  // bytes of the press itself
};

// The queued value is usually the pressed code. Code 0 queues 200013, and keypad keys queue their
// translated codes, such as '5', 0x4B00 or 13. The BIOS entry follows the modifiers:
// Ctrl+Backspace gives 127, Ctrl+F11 scan 0x89. Alt+Tab and Ctrl+1 make no entry but still send a
// port byte.
TEST_F(Keyboard, PressesMakeTheirQueueValuesEntriesAndScanCodes) {
    const int32_t shift = key_code::left_shift, ctrl = key_code::left_ctrl,
                  alt = key_code::right_alt;
    const PressCase cases[] = {
        {{}, 'A', 'A', {{'A', 30}}, {30}},
        {{shift}, 'a', 'a', {{'a', 30}}, {30}},  // Caps Lock with Shift gives "a"
        {{alt}, 'a', 'a', {{0, 30}}, {30}},
        {{ctrl, alt}, 'a', 'a', {{0, 30}}, {30}},  // Alt beats Ctrl
        {{}, 8, 8, {{8, 14}}, {14}},
        {{ctrl}, 8, 8, {{127, 14}}, {14}},
        {{shift}, 9, 9, {{0, 15}}, {15}},
        {{alt}, 9, 9, {}, {15}},  // no entry, still a scan code
        {{ctrl}, '2', '2', {{0, 3}}, {3}},
        {{ctrl}, '1', '1', {}, {2}},
        {{}, 1, 1, {{1, 0}}, {}},  // character without a row
        {{}, 0, 200013, {{0, 0}}, {}},
        {{}, 0x8600, 0x8600, {{0, 0x86}}, {88}},
        {{ctrl}, 0x8500, 0x8500, {{0, 0x89}}, {87}},
        {{alt}, 0x4800, 0x4800, {{0, 0x98}}, {72}},
        {{}, key_code::keypad_centre, 0x4C00, {{0, 0x4C}}, {}},
        {{}, key_code::keypad_digit_0 + 5, '5', {{'5', 76}}, {76}},
        {{shift}, key_code::keypad_digit_0 + 5, '5', {{0, 0x4C}}, {76}},
        {{ctrl}, key_code::keypad_digit_0 + 8, '8', {{0, 0x8D}}, {72}},
        {{}, key_code::keypad_insert + 4, 0x4B00, {{0, 75}}, {75}},
        {{shift}, key_code::keypad_insert + 4, 0x4B00, {{'4', 75}}, {75}},
        {{}, 100267, '/', {{'/', 53}}, {53}},
        {{alt}, 100268, '*', {{0, 0x37}}, {55}},
        {{}, key_code::keypad_enter, 13, {{13, 28}}, {28}},
        {{ctrl}, key_code::keypad_enter, 13, {{10, 28}}, {28}},
        {{}, key_code::sys_req, key_code::sys_req, {}, {}},
        {{}, 123456, 123456, {}, {}},
    };
    for (const auto& c : cases) {
        reset_keyboard();
        for (int32_t m : c.modifiers) key_press(m);
        // Clears what the modifier presses queued and sent, leaving only the tested press to
        // compare.
        drain_queue();
        drain_port();
        key_press(c.code);
        EXPECT_EQ(drain_queue(), (std::vector<int32_t>{c.queued})) << c.code;
        EXPECT_EQ(drain_bios(), c.entries) << c.code;
        EXPECT_EQ(drain_port(), c.port) << c.code;
    }
}

// port holds both the press byte and the release byte, because only the queue is drained between
// the press and the release.
struct ReleaseCase {
    int32_t code;
    int32_t queued;
    std::vector<int> port;
    int first_status;  // 0x417 after the release
};

// A release queues the negated code, translated for keypad keys (for example -'1') and -200013 for
// code 0. The port gets the press byte, then that byte + 128 (44, 172). Keys with no scan code
// send nothing.
TEST_F(Keyboard, ReleasesQueueNegatedCodesAndBreakScanCodes) {
    const ReleaseCase cases[] = {
        {'z', -'z', {44, 172}, 0},
        {1, -1, {}, 0},
        {key_code::keypad_digit_0 + 1, -'1', {79, 207}, 0},
        {key_code::keypad_insert + 1, -0x4F00, {79, 207}, 0},
        {key_code::keypad_centre, -0x4C00, {}, 0},
        {key_code::right_shift, -key_code::right_shift, {54, 182}, 0},
        {key_code::left_alt, -key_code::left_alt, {56, 184}, 0},
        {key_code::caps_lock, -key_code::caps_lock, {58, 186}, 0},
        {key_code::break_key, -key_code::break_key, {}, 0},
        {0, -200013, {}, 0},
    };
    for (const auto& c : cases) {
        reset_keyboard();
        clear_flags();
        key_press(c.code);
        drain_queue();
        // Cleared after the press, so the check at 931 shows that a release never wakes sleepers.
        timers.sleep_wake_flag = 0;
        key_release(c.code);
        EXPECT_EQ(drain_queue(), (std::vector<int32_t>{c.queued})) << c.code;
        EXPECT_EQ(drain_port(), c.port) << c.code;
        EXPECT_EQ(low_memory[0x417], c.first_status) << c.code;
        EXPECT_EQ(timers.sleep_wake_flag.load(), 0) << c.code;
        EXPECT_EQ(key_is_down(c.code), 0) << c.code;
    }
}

// address is the status byte the held code should change, and bits is its whole expected value.
struct FlagCase {
    int32_t code;
    int address, bits;
};

// Each held code alone gives one exact byte. Both Ctrl keys set 0x04 at 0x417, but only left Ctrl
// sets 0x01 at 0x418. At 0x496, 0x10 is present either way, and right Ctrl and right Alt add 0x01
// and 0x02.
TEST_F(Keyboard, StatusBytesFollowTheHeldKeys) {
    const FlagCase cases[] = {
        {key_code::right_shift, 0x417, 0x01},       {key_code::left_shift, 0x417, 0x02},
        {key_code::right_ctrl, 0x417, 0x04},        {key_code::left_ctrl, 0x417, 0x04},
        {key_code::right_alt, 0x417, 0x08},         {key_code::left_alt, 0x417, 0x08},
        {key_code::scroll_lock_state, 0x417, 0x10}, {key_code::num_lock, 0x417, 0x20},
        {key_code::caps_lock, 0x417, 0x40},         {key_code::insert_mode, 0x417, 0x80},
        {key_code::left_ctrl, 0x418, 0x01},         {key_code::left_alt, 0x418, 0x02},
        {key_code::sys_req, 0x418, 0x04},           {key_code::pause, 0x418, 0x08},
        {key_code::scroll_lock_key, 0x418, 0x10},   {key_code::insert, 0x418, 0x80},
        {key_code::right_ctrl, 0x496, 0x11},        {key_code::right_alt, 0x496, 0x12},
        {key_code::left_ctrl, 0x496, 0x10},
    };
    for (const auto& c : cases) {
        reset_keyboard();
        held_keys_add(c.code);
        update_keyboard_flags();
        EXPECT_EQ(low_memory[c.address], c.bits) << c.code << " at " << c.address;
    }
}

// Start-up copies the lock and modifier states into the held set and the status bytes without
// queueing a key hit or making a BIOS entry. The port still gets make bytes for left Shift (42)
// and Caps Lock (58), but none for Scroll Lock.
TEST_F(Keyboard, StartupTakesLockAndModifierStatesWithoutKeyHits) {
    lock_key_state state;
    state.available = true;
    state.caps_lock_on = true;
    state.scroll_lock_on = true;
    state.left_shift_held = true;
    keyboard_startup(state);
    EXPECT_EQ(key_is_down(key_code::caps_lock), 1);
    EXPECT_EQ(key_is_down(key_code::scroll_lock_state), 1);
    EXPECT_EQ(key_is_down(key_code::left_shift), 1);
    EXPECT_EQ(key_is_down(key_code::num_lock), 0);
    EXPECT_EQ(low_memory[0x417], 0x40 | 0x10 | 0x02);
    EXPECT_EQ(low_memory[0x496], 0x10);
    EXPECT_TRUE(drain_queue().empty());
    EXPECT_TRUE(drain_bios().empty());
    EXPECT_EQ(drain_port(), (std::vector<int>{42, 58}));
}

// The watch mirrors the system's lock toggles: Scroll Lock silently, Caps and
// Num Lock as one press or release each, and nothing while they agree.
TEST_F(Keyboard, LockKeyWatchFollowsTheSystemToggles) {
    // The first watch call finds Caps and Scroll Lock newly on. Both become held, but only Caps
    // Lock is queued as a press.
    lock_key_state state;
    state.available = true;
    state.scroll_lock_on = true;
    state.caps_lock_on = true;
    watch_lock_keys(state);
    EXPECT_EQ(key_is_down(key_code::scroll_lock_state), 1);
    EXPECT_EQ(key_is_down(key_code::caps_lock), 1);
    EXPECT_EQ(low_memory[0x417], 0x40 | 0x10);
    EXPECT_EQ(drain_queue(), (std::vector<int32_t>{key_code::caps_lock}));
    watch_lock_keys(state);
    EXPECT_TRUE(drain_queue().empty()) << "no event while the states agree";

    // Caps off queues its release, Num Lock on queues its press, and Scroll Lock goes off
    // unqueued. That leaves only Num Lock's 0x20 at 0x417.
    state.caps_lock_on = false;
    state.scroll_lock_on = false;
    state.num_lock_on = true;
    watch_lock_keys(state);
    EXPECT_EQ(drain_queue(), (std::vector<int32_t>{-key_code::caps_lock, key_code::num_lock}));
    EXPECT_EQ(low_memory[0x417], 0x20);

    // Unreadable state (no display) changes nothing.
    watch_lock_keys(lock_key_state{});
    // Num Lock is still held after the unreadable state.
    EXPECT_EQ(key_is_down(key_code::num_lock), 1);
}

// The window hook passes the Pause and Break keys on as presses and releases
// and ignores any other code.
TEST_F(Keyboard, WindowHookDeliversPauseAndBreakOnly) {
    // The third argument is the direction: 1 is a press, -1 a release. 'a' is ignored even as a
    // press.
    window_hook(window_hook_kind::pause_or_break, 'a', 1);
    EXPECT_TRUE(drain_queue().empty());
    window_hook(window_hook_kind::pause_or_break, key_code::pause, 1);
    EXPECT_EQ(checkpoint_control.pause_requested.load() & 1, 1);
    window_hook(window_hook_kind::pause_or_break, key_code::pause, -1);
    EXPECT_EQ(drain_queue(), (std::vector<int32_t>{-key_code::pause}));
}

// Plain keys keep their number, Pause becomes 0x45, and extended keys come back as 0x100 plus
// their scan byte, such as Up 0x148. Codes 0 and 240 give 0.
TEST(PcScanCodes, LinuxInputCodesBecomeSetOneCodes) {
    const struct {
        int evdev, scan;
    } cases[] = {
        {1, 1},        // Escape
        {30, 30},      // A
        {28, 28},      // Enter
        {59, 59},      // F1
        {88, 88},      // F12
        {96, 0x11C},   // keypad Enter
        {97, 0x11D},   // right Ctrl
        {100, 0x138},  // right Alt
        {103, 0x148},  // Up
        {105, 0x14B},  // Left
        {111, 0x153},  // Delete
        {119, 0x45},   // Pause
        {0, 0},       {240, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(pc_scan_code_of_evdev(c.evdev), c.scan) << c.evdev;
}

// With nothing on or held, start-up sends no byte: a read returns 0x81, 0x417 stays 0, and 0x496
// already holds 0x10.
TEST_F(Keyboard, StartupWithNothingOnLeavesThePortAt0x81) {
    keyboard_startup(lock_key_state{});
    EXPECT_EQ(keyboard_port_waiting(), 0);
    EXPECT_EQ(keyboard_port_read(), 0x81);
    EXPECT_EQ(low_memory[0x417], 0);
    EXPECT_EQ(low_memory[0x496], 0x10);
}

// With Alt held, each Enter press requests the next full-screen mode and forces a refresh. The
// request is then applied and cleared by hand, before the next press.
TEST_F(Keyboard, AltEnterCyclesFullScreenBackToWindowed) {
    key_press(key_code::left_alt);
    std::vector<int32_t> modes;
    for (int i = 0; i < 5; ++i) {
        frame_producer.force_refresh = 0;
        key_press(13);
        key_release(13);
        EXPECT_EQ(frame_producer.force_refresh.load(), 1);
        // What the presenter does with a request.
        if (presenter.fullscreen_request.load() != -1) {
            presenter.fullscreen_mode.store(presenter.fullscreen_request.load());
            presenter.fullscreen_request.store(-1);
        }
        // Packs each step as mode * 2 + smoothing, so mode 2 with smoothing is 5. The expected
        // steps are 2, 3, 4, 5, then mode 0 with smoothing still on, which is 1.
        modes.push_back(presenter.fullscreen_mode.load() * 2 + presenter.fullscreen_smooth.load());
    }
    // Stretched, stretched smooth, square, square smooth, windowed.
    EXPECT_EQ(modes[0], 2);
    EXPECT_EQ(modes[1], 3);
    EXPECT_EQ(modes[2], 4);
    EXPECT_EQ(modes[3], 5);
    EXPECT_EQ(modes[4], 1) << "windowed, the smoothing flag left on";
    const auto queued = drain_queue();
    // Alt+Enter is taken entirely: no value 13 reaches the queue, and no entry reaches the BIOS
    // buffer.
    for (int32_t v : queued) EXPECT_NE(v, 13);  // the presses are not key hits
    EXPECT_TRUE(drain_bios().empty());
}

// 8192 releases of codes never pressed fill a queue that holds 8191. The oldest value, -1000001,
// is lost, so the first one kept is -1000002.
TEST_F(Keyboard, FullQueueLosesItsOldestValue) {
    for (int32_t i = 1; i <= 8192; ++i) key_release(i + 1000000);
    const auto values = drain_queue();
    ASSERT_EQ(values.size(), 8191u);
    EXPECT_EQ(values.front(), -1000002);
    EXPECT_EQ(values.back(), -1008192);
}

// Alternating 'a' and 'b' keeps any byte from repeating right after itself. The port keeps only
// its last 256 bytes, ending with the release of 'b' (the last tap, i = 199): 48 + 128.
TEST_F(Keyboard, FullPortDropsItsOldestByte) {
    for (int i = 0; i < 200; ++i) tap('a' + i % 2);  // 800 bytes, no repeats in a row
    const auto bytes = drain_port();
    ASSERT_EQ(bytes.size(), 256u);
    EXPECT_EQ(bytes.back(), 48 + 128);
}

// key is the character freeglut reports, modifiers are its GLUT_ACTIVE bits, and code is the
// expected key code.
struct CharacterCase {
    unsigned char key;
    int modifiers;
    int32_t code;
};

// Ctrl letters 1..26 become lowercase letters, or capitals with Shift. Ctrl+10 becomes Enter (13),
// while a plain 10 stays 10. 127 becomes the Delete code 0x5300, and characters above 127 pass
// through.
TEST_F(Keyboard, FreeglutCharacterKeys) {
    const CharacterCase cases[] = {
        {'a', 0, 'a'},
        {'A', GLUT_ACTIVE_SHIFT, 'A'},
        {1, GLUT_ACTIVE_CTRL, 'a'},
        {1, GLUT_ACTIVE_CTRL | GLUT_ACTIVE_SHIFT, 'A'},
        {26, GLUT_ACTIVE_CTRL, 'z'},
        {10, GLUT_ACTIVE_CTRL, 13},
        {10, 0, 10},
        {13, GLUT_ACTIVE_CTRL, 13},  // Ctrl+Enter
        {8, GLUT_ACTIVE_CTRL, 8},    // Ctrl+Backspace
        {9, GLUT_ACTIVE_CTRL | GLUT_ACTIVE_SHIFT, 9},
        {3, GLUT_ACTIVE_CTRL | GLUT_ACTIVE_ALT, 'c'},
        {27, GLUT_ACTIVE_CTRL, 27},
        {127, 0, 0x5300},
        {8, 0, 8},
        {200, GLUT_ACTIVE_ALT, 200},
    };
    for (const auto& c : cases)
        EXPECT_EQ(glut_character_key_code(c.key, c.modifiers), c.code) << int{c.key};
}

// F1..F10 run from 0x3B00 to 0x4400, and F11 and F12 jump to 0x8500 and 0x8600. The modifiers get
// codes from 100303 upward. Num Lock and unknown keys give 0.
TEST_F(Keyboard, FreeglutSpecialKeys) {
    const std::pair<int, int32_t> cases[] = {
        {GLUT_KEY_F1, 0x3B00},
        {GLUT_KEY_F10, 0x4400},
        {GLUT_KEY_F11, 0x8500},
        {GLUT_KEY_F12, 0x8600},
        {GLUT_KEY_LEFT, 0x4B00},
        {GLUT_KEY_UP, 0x4800},
        {GLUT_KEY_RIGHT, 0x4D00},
        {GLUT_KEY_DOWN, 0x5000},
        {GLUT_KEY_PAGE_UP, 0x4900},
        {GLUT_KEY_PAGE_DOWN, 0x5100},
        {GLUT_KEY_HOME, 0x4700},
        {GLUT_KEY_END, 0x4F00},
        {GLUT_KEY_INSERT, 0x5200},
        {GLUT_KEY_DELETE, 0x5300},
        {GLUT_KEY_BEGIN, 0x4C00},
        {GLUT_KEY_SHIFT_L, 100304},
        {GLUT_KEY_SHIFT_R, 100303},
        {GLUT_KEY_CTRL_L, 100306},
        {GLUT_KEY_CTRL_R, 100305},
        {GLUT_KEY_ALT_L, 100308},
        {GLUT_KEY_ALT_R, 100307},
        {GLUT_KEY_NUM_LOCK, 0},
        {0, 0},
        {99, 0},
        {118, 0},
    };
    for (const auto& [key, code] : cases) EXPECT_EQ(glut_special_key_code(key), code) << key;
}

// values holds the eight columns of the row; columns not listed are zero.
struct RowCase {
    int32_t code;
    int32_t scan;
    int32_t values[8];
};

// Keypad rows fill all eight columns, while main-keyboard rows fill only the first four. 0x4C00,
// 127 and 200 find rows with scan 0 and no values. Left Shift has no row (-1), and both 0 and
// character_zero map to row 0.
TEST_F(Keyboard, TranslationTableRows) {
    const RowCase cases[] = {
        {'a', 30, {'a', 'a', 1, 0x1E00}},
        {'Z', 44, {'Z', 'Z', 26, 0x2C00}},
        {'@', 3, {'@', '@', 0x0300, 0x7900}},
        {'|', 43, {'|', '|', 28, 0x2B00}},
        {' ', 57, {32, 32, 32, 0}},
        {27, 1, {27, 27, 27, 0}},
        {0x4400, 0x44, {0x4400, 0x5D00, 0x6700, 0x7100}},
        {0x5300, 0x53, {0x5300, 0x5300, 0x9300, 0xA300}},
        {0x4C00, 0, {}},
        {key_code::keypad_digit_0 + 9, 73, {0x4900, '9', 0x8400, 0, '9', 0, 0, 0x4900}},
        {key_code::keypad_insert + 9, 73, {0x4900, '9', 0x8400, 0, '9', 0, 0, 0x4900}},
        {100269, 74, {'-', '-', 0x8E00, 0x4A00, '-', 0, 0, '-'}},
        {key_code::keypad_enter, 28, {13, 13, 10, 0xA600, 13, 0, 0, 13}},
        {127, 0, {}},
        {200, 0, {}},
    };
    for (const auto& c : cases) {
        const int32_t row = key_translation_row_of(c.code);
        ASSERT_GE(row, 0) << c.code;
        EXPECT_EQ(key_translation_table[row].scan, c.scan) << c.code;
        for (int col = 0; col < 8; ++col)
            EXPECT_EQ(key_translation_table[row].values[col], c.values[col])
                << c.code << " column " << col;
    }
    EXPECT_EQ(key_translation_row_of(key_code::left_shift), -1);
    EXPECT_EQ(key_translation_row_of(0), 0);
    EXPECT_EQ(key_translation_row_of(key_code::character_zero), 0);
}

// Keypad digits become '0'..'9', and 100266..100271 become '.', '/', '*', '-', '+' and 13.
// 200000..200010 become cursor codes such as 0x5200 and 0x4C00. Any other code, such as 200011, is
// returned unchanged.
TEST_F(Keyboard, TranslatedCodes) {
    const std::pair<int32_t, int32_t> cases[] = {
        {key_code::keypad_digit_0, '0'},
        {key_code::keypad_digit_0 + 9, '9'},
        {100266, '.'},
        {100267, '/'},
        {100268, '*'},
        {100269, '-'},
        {100270, '+'},
        {100271, 13},
        {200000, 0x5200},
        {200005, 0x4C00},
        {200010, 0x5300},
        {200011, 200011},
        {'x', 'x'},
        {0x3B00, 0x3B00},
        {100019, 100019},
    };
    for (const auto& [code, translated] : cases) EXPECT_EQ(translated_key_code(code), translated);
}

// The window thread queues 4000 values, well under the queue's 8191. Every press stays readable,
// and the loop ends only once all 2000 have been read.
TEST_F(Keyboard, ProgramThreadReadsWhileTheWindowThreadPresses) {
    std::thread window([] {
        for (int i = 0; i < 2000; ++i) {
            key_press('a' + i % 26);
            key_release('a' + i % 26);
        }
    });
    int32_t hits = 0;
    uint8_t character = 0, scan = 0;
    while (hits < 2000) {
        const int32_t v = read_key_code();
        if (v > 0) ++hits;
        // The reader also takes BIOS entries, port bytes and the held set on each pass. This makes
        // the two threads touch every part of the keyboard state at once.
        bios_keyboard_take(character, scan);
        keyboard_port_read();
        query_key_down('a');
        // Yields only when the queue was empty, giving the pressing thread time to run.
        if (v == 0) std::this_thread::yield();
    }
    window.join();
    EXPECT_EQ(hits, 2000);
}

}  // namespace
