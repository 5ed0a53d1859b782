// INKEY$: keys from the BIOS type-ahead buffer as one character, or as
// CHR$(0) + scan code for extended keys.
#include <gtest/gtest.h>

#include <string>

#include "runtime/core/strings/string_store.h"
#include "runtime/frame/error_codes.h"
#include "runtime/input/keyboard.h"
#include "runtime/runtime.h"
#include "support/string_text.h"

using namespace basic_runtime;

namespace {

// Error state, event flag, string storage and the keyboard are reset before and after each test,
// so typed keys never carry over between tests.
class Inkey : public ::testing::Test {
  protected:
    void SetUp() override {
        pending_error = 0;
        event_flag = 0;
        init_string_storage();
        init_low_string_area();
        reset_keyboard();
    }
    void TearDown() override {
        reset_keyboard();
        pending_error = 0;
        event_flag = 0;
    }
    static void tap(int32_t code) {
        key_press(code);
        key_release(code);
    }
    // Each result must be a temporary string; its text is copied out before the next call.
    static std::string inkey() {
        rt_string* s = inkey_string();
        EXPECT_TRUE(s->temporary);
        return text_of(s);
    }
};

TEST_F(Inkey, EmptyBufferGivesEmptyString) { EXPECT_EQ(inkey(), ""); }

TEST_F(Inkey, KeysInTheOrderTyped) {
    // A code with a zero low byte is an extended key, which INKEY$ returns as CHR$(0) followed by
    // its high byte, here 0x3B.
    tap(0x3B00);  // F1
    tap('a');
    // Holding Alt while 'a' is tapped buffers the extended form with the key's scan code instead
    // of the letter.
    key_press(key_code::left_alt);
    tap('a');
    key_release(key_code::left_alt);
    EXPECT_EQ(inkey(), std::string("\0\x3B", 2));
    EXPECT_EQ(inkey(), "a");
    EXPECT_EQ(inkey(), std::string("\0\x1E", 2));  // Alt+A: scan code 30
    EXPECT_EQ(inkey(), "");
}

TEST_F(Inkey, CharacterZeroWithoutScanCodeIsOneByte) {
    tap(0);  // the character 0 has no key row: entry {0, 0}
    EXPECT_EQ(inkey(), std::string("\0", 1));
}

TEST_F(Inkey, PendingErrorLeavesTheBufferAlone) {
    tap('q');
    pending_error = number(error_code::illegal_function_call);
    // With an error pending, INKEY$ answers empty and the 'q' stays buffered for the next call.
    EXPECT_EQ(inkey(), "");
    pending_error = 0;
    EXPECT_EQ(inkey(), "q");
}

}  // namespace
