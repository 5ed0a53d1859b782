// KEY n, text$: soft-key texts for F1-F10, F11 and F12, user-defined keys
// 15-29, and error 5 for every other slot and for texts of 16 characters.
#include <string>

#include "runtime/api/input.h"
#include "runtime/api/program.h"
#include "runtime/api/text.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/event_slots.h"
#include "text/text_fixture.h"

using namespace basic_runtime;

namespace {

class KeyAssign : public TextFixture {
  protected:
    // Event slots are cleared on both sides of every test, so keys assigned in one test don't show
    // up in another.
    void SetUp() override {
        TextFixture::SetUp();
        clear_event_slots();
    }
    void TearDown() override {
        clear_event_slots();
        TextFixture::TearDown();
    }
    static user_key_definition user_key(int32_t n) {
        return event_tables.key_slots[n].user_key.load();
    }
};

struct refused_case {
    int32_t n;
    const char* text;
};

// Slots 11 to 14, 0, 32 and -1 are refused. So is an empty text for slot 12, and texts of 16 and
// 17 characters for soft-key slots 1 and 31.
const refused_case refused_cases[] = {
    {11, "x"},
    {14, "x"},
    {0, "x"},
    {32, "x"},
    {-1, "x"},
    {12, ""},
    {1, "ABCDEFGHIJKLMNOP"},    // 16 characters
    {31, "ABCDEFGHIJKLMNOPQ"},  // 17
};

TEST_F(KeyAssign, RefusedSlotsAndTextsRaiseError5AndChangeNothing) {
    // Slots 1 and 31 are given a known text so that each refusal can be shown to leave them alone.
    key_assign(1, temp_of("old"));
    key_assign(31, temp_of("old"));
    ASSERT_EQ(take_error(), 0u);
    for (const refused_case& c : refused_cases) {
        SCOPED_TRACE(c.n);
        key_assign(c.n, temp_of(c.text));
        EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
        EXPECT_EQ(soft_key_text(1), "old");
        EXPECT_EQ(soft_key_text(31), "old");
        // Every slot is checked: no user key gains a scan code, and only slots 1 and 31 hold text.
        for (int32_t i = 0; i < key_event_slot_count; ++i) {
            EXPECT_EQ(user_key(i).scan_code, 0) << i;
            EXPECT_EQ(soft_key_text(i), i == 1 || i == 31 ? "old" : "") << i;
        }
    }
}

TEST_F(KeyAssign, SoftKeyTextsUpTo15Characters) {
    const struct {
        int32_t n;
        const char* text;
    } cases[] = {{1, "ABCDEFGHIJKLMNO"}, {10, "RUN\r"}, {30, "x"}, {31, ""}};
    for (const auto& c : cases) {
        key_assign(c.n, temp_of(c.text));
        EXPECT_EQ(take_error(), 0u) << c.n;
        EXPECT_EQ(soft_key_text(c.n), c.text) << c.n;
    }
}

TEST_F(KeyAssign, NothingChangesWhileAnErrorIsPending) {
    // While an error is pending, key_assign changes no slot, and the error stays for take_error to
    // collect.
    pending_error = number(error_code::illegal_function_call);
    key_assign(1, temp_of("new"));
    key_assign(15, temp_of(std::string("\x04\x1e", 2)));
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    EXPECT_EQ(soft_key_text(1), "");
    EXPECT_EQ(user_key(15).scan_code, 0);
}

// The last character is the scan code, the OR of the others the flags.
TEST_F(KeyAssign, UserKeysTakeScanCodeAndFlags) {
    const struct {
        int32_t n;
        std::string text;
        int scan, flags;
    } cases[] = {
        {15, std::string("\x04\x1e", 2), 30, 4},
        {20, std::string("\x01\x04\x08\x2a", 4), 42, 13},
        {29, std::string("\x80\x48", 2), 72, 128},
        {16, std::string("\x1e", 1), 30, 0},
        {17, std::string("\x03\x01\x00", 3), 0, 3},
    };
    for (const auto& c : cases) {
        key_assign(c.n, temp_of(c.text));
        EXPECT_EQ(take_error(), 0u) << c.n;
        EXPECT_EQ(user_key(c.n).scan_code, c.scan) << c.n;
        EXPECT_EQ(user_key(c.n).shift_flags, c.flags) << c.n;
    }
    key_assign(15, temp_of(""));
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(user_key(15).scan_code, 0) << "an empty text clears the key";
}

TEST_F(KeyAssign, ShownSoftKeyLineShowsTheNewText) {
    // The soft-key line is shown first, so assigning a key updates the line on screen right away.
    key_line_show();
    key_assign(2, temp_of("RUN"));
    // Row 25 from column 9 shows key 2's number and then its text, padded with spaces to 8
    // characters.
    EXPECT_EQ(row_text(25, 9, 16), "2RUN    ");
    EXPECT_EQ(attr_at(10, 25), 0x70) << "the text shows inverted";
}

}  // namespace
