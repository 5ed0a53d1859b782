// INPUT and LINE INPUT from the keyboard: keys typed into the BIOS buffer,
// the values the targets receive and what the screen shows afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/api/images.h"
#include "runtime/api/input.h"
#include "runtime/api/program.h"
#include "runtime/api/strings.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/housekeeping_flags.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/input/keyboard.h"
#include "runtime/platform/process.h"
#include "runtime/text/glyph_tables.h"
#include "text/text_fixture.h"

using namespace basic_runtime;

namespace {

// Keys the wait hook types, one per poll of the editor; when none are left
// for a long time the runtime is told to stop, so a stuck editor fails the
// test instead of hanging it.
std::deque<int32_t> keys_to_type;
// Counts polls that found no key left to type; once it passes 300, feed_next_key sets
// lifecycle.stopping and type_into reports that INPUT did not finish. clean_state resets it for
// every test.
int32_t idle_polls = 0;
// Optional observer that runs at the start of every poll, before that poll's key is typed. Tests
// use it to sample runtime state while the editor is waiting.
std::function<void()> on_poll;

// Sends a press followed by a release, so each key goes through both halves of the keyboard path,
// just as a real keystroke would.
void tap(int32_t code) {
    key_press(code);
    key_release(code);
}

// Installed as input_wait_hook, so it runs each time the editor waits for a key. It types at most
// one queued key per call, so the editor sees every key on a separate poll.
void feed_next_key() {
    if (on_poll) on_poll();
    if (keys_to_type.empty()) {
        // A poll with an empty queue types nothing. Only the count of such polls can end an INPUT
        // that never receives Enter.
        if (++idle_polls > 300) lifecycle.stopping = 1;
        return;
    }
    tap(keys_to_type.front());
    keys_to_type.pop_front();
}

class InputStatement : public TextFixture {
  protected:
    void SetUp() override {
        TextFixture::SetUp();
        // The key queue, the hook observer and the runtime flags are globals shared by every test.
        // They are cleared both before and after each test, so a stop flag or an observer left by
        // one test cannot end or watch the next one.
        clean_state();
        // The hook is installed only after clean_state, so the first poll already sees an empty
        // queue and a zero idle count.
        input_wait_hook = feed_next_key;
    }
    void TearDown() override {
        // Clearing the hook first means that no input wait after this fixture calls feed_next_key
        // on this file's queue.
        input_wait_hook = nullptr;
        clean_state();
        TextFixture::TearDown();
    }
    static void clean_state() {
        reset_keyboard();
        keys_to_type.clear();
        idle_polls = 0;
        on_poll = nullptr;
        lifecycle.stopping = 0;
        // AutomaticDisplayIsOnDuringInputAndHandedBackAfter changes this flag, so it is put back
        // to on for the other tests.
        housekeeping_flags.auto_display = auto_display_state::on;
        // StateIsRestoredAndNothingIsLeftBehind expects this flag to be 1 while input waits and 0
        // afterwards, so every test starts from 0.
        checkpoint_suppressed = 0;
    }

    // Types the keys (one character each; \b backspace, \t tab, \r Enter)
    // while INPUT runs with n targets, and checks that it finished.
    static void type_into(const std::string& keys, int32_t n, int32_t new_line = 1) {
        // The cast through uint8_t keeps characters above 127 from sign-extending into negative
        // key codes.
        for (char c : keys) keys_to_type.push_back(static_cast<uint8_t>(c));
        // input_statement blocks until Enter arrives or until stopping is set. Keys reach it only
        // through the hook, so a string without \r ends by the idle limit.
        input_statement(n, new_line);
        // A nonzero stopping flag here means the idle limit ended the input, not the typed Enter.
        EXPECT_EQ(lifecycle.stopping.load(), 0) << "INPUT did not finish on " << keys;
    }

    // Sums the in_use flags over every slot below next_unused_slot(). Tests compare this count
    // before and after INPUT to show that it frees any image it allocates.
    static int32_t images_in_use() {
        int32_t n = 0;
        for (int32_t slot = 0; slot < next_unused_slot(); ++slot) n += image_at(slot)->in_use;
        return n;
    }
};

TEST_F(InputStatement, KeysWaitingInTheBufferAreTyped) {
    // The keys are tapped before INPUT starts, so they are already buffered and the hook never has
    // to type them.
    for (char c : std::string("32768\r")) tap(c);
    int16_t value = -5;
    // Targets are numbered from 1. Type 16 with no flags is read back as an int16_t, as
    // NumberFields does.
    input_targets[1] = {16, &value};
    input_statement(1, 1);
    EXPECT_EQ(value, 3276);  // 32768 is out of range: the 8 is refused
    EXPECT_EQ(row_text(1, 1, 6), "3276  ");
    // With new_line set to 1, Enter moves the cursor to column 1 of the row below the input.
    EXPECT_EQ(image_table.destination_image->cursor_row, 2);
    EXPECT_EQ(image_table.destination_image->cursor_col, 1);
}

TEST_F(InputStatement, NumberFields) {
    // Each case gives a target type, the keys typed, the value read back from storage (widened to
    // double) and the row text expected after Enter. The row text runs one cell past the input so
    // that a refused key that was drawn anyway would fail the check. For example, "07" stores 0
    // and shows "0" followed by spaces, because the 7 is refused. Likewise "&H10000" stores 4096
    // (&H1000), because its last 0 is refused.
    const struct {
        int32_t type;
        const char* keys;
        double value;
        const char* shown;
    } cases[] = {
        {16, "-32768\r", -32768, "-32768"},
        {16, "07\r", 0, "0     "},
        {16, "&HFFFF\r", -1, "&HFFFF"},
        {16, "&H10000\r", 4096, "&H1000 "},
        {16, "\b5\r", 5, "5 "},           // backspace on an empty line does nothing
        {16, "32768\b\r", 327, "327  "},  // backspace after the refused 8 removes the 6
        {16, "123\t4\r", 1234, "1234 "},  // the tab's spaces are refused in a number
        {16, "1 2\r", 12, "12 "},
        {16, "\x0b\x0c\x1c\x1d\x1e\x1f\n5\r", 5, "5 "},  // ignored control keys
        {16 | input_type_unsigned, "-6\r", 6, "6 "},
        {input_type_float | 64, "1E-5\r", 1e-5, "1E-5 "},
        {input_type_float | 32, "2.5D\r", 2.5, "2.5 "},
    };
    for (const auto& c : cases) {
        // Each case starts from a reset fixture and a cleared key state, so a row left by the
        // previous case cannot satisfy row_text.
        reset();
        clean_state();
        double value = 0;
        // Eight zeroed bytes hold the widest target, a double. Bytes that a narrower type does not
        // write stay predictable.
        uint8_t storage[8] = {};
        input_targets[1] = {c.type, storage};
        type_into(c.keys, 1);
        if (c.type & input_type_float) {
            // The float flag selects between float and double by the low nine bits of the type.
            // Only 32 is read back as a float.
            value = (c.type & 0x1FF) == 32 ? *reinterpret_cast<float*>(storage)
                                           : *reinterpret_cast<double*>(storage);
        } else if (c.type & input_type_unsigned) {
            value = *reinterpret_cast<uint16_t*>(storage);
        } else {
            value = *reinterpret_cast<int16_t*>(storage);
        }
        // The comparison is exact. 2.5 is exact in a float, and 1e-5 is stored into a double and
        // compared with the same double literal.
        EXPECT_EQ(value, c.value) << c.keys;
        EXPECT_EQ(row_text(1, 1, static_cast<int32_t>(std::strlen(c.shown))), c.shown) << c.keys;
    }
}

TEST_F(InputStatement, TwoNumericTargetsRefuseASecondComma) {
    int32_t a = 0, b = 0;
    input_targets[1] = {32, &a};
    input_targets[2] = {32, &b};
    // The second comma is refused, so the keys build the fields "1" and "23", and b receives 23.
    type_into("1,2,3\r", 2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 23);
    EXPECT_EQ(row_text(1, 1, 5), "1,23 ");
}

TEST_F(InputStatement, DeletingBackIntoTheFirstFieldStoresItAgain) {
    int32_t a = 0, b = 0;
    input_targets[1] = {32, &a};
    input_targets[2] = {32, &b};
    // The first backspace removes the 7 and the second removes the comma, which puts the cursor
    // back in the first field. The 4 then makes it 14, and Enter stores a = 14 again.
    type_into("1,7\b\b4\r", 2);
    EXPECT_EQ(a, 14);
    EXPECT_EQ(b, 0);  // the empty second field was its last store
    EXPECT_EQ(row_text(1, 1, 4), "14  ");
}

TEST_F(InputStatement, LineInputTakesCommasAndQuotes) {
    rt_string* line = variable_of("old");
    // A LINE INPUT target takes the whole line, commas and quotes included, and replaces the old
    // contents of the variable.
    input_targets[1] = {input_type_string | input_type_line, line};
    type_into("a,\"b\" c\r", 1);
    EXPECT_EQ(text_of(line), "a,\"b\" c");
}

TEST_F(InputStatement, QuotedStringFieldsMayHoldCommas) {
    rt_string* first = variable_of("");
    rt_string* second = variable_of("");
    input_targets[1] = {input_type_string, first};
    input_targets[2] = {input_type_string, second};
    // The second field keeps its leading space because it is not quoted.
    type_into("\"x,y\"z, w\r", 2);  // z after the closing quote is refused
    EXPECT_EQ(text_of(first), "x,y");
    EXPECT_EQ(text_of(second), " w");
}

TEST_F(InputStatement, TabAtLengthThreeInsertsFiveSpaces) {
    rt_string* s = variable_of("");
    input_targets[1] = {input_type_string, s};
    // "abc" fills columns 1 to 3. The tab pads from column 4 up to column 9, the next column after
    // a multiple of 8, which is five spaces. d then lands in column 9.
    type_into("abc\td\r", 1);
    EXPECT_EQ(text_of(s), "abc     d");
    EXPECT_EQ(row_text(1, 1, 10), "abc     d ");
}

TEST_F(InputStatement, FixedLengthStringTakesAtMostItsLength) {
    char storage[3] = {'x', 'x', 'x'};
    // The string wraps a caller-owned 3-byte buffer. The fourth key is refused and is not drawn,
    // as the row check shows.
    rt_string* s = string_wrap_fixed(storage, 3, 0);
    input_targets[1] = {input_type_string, s};
    type_into("abcd\r", 1);
    EXPECT_EQ(std::string(storage, 3), "abc");
    EXPECT_EQ(row_text(1, 1, 4), "abc ");
}

TEST_F(InputStatement, ExtendedKeysAreIgnored) {
    int16_t value = 0;
    input_targets[1] = {16, &value};
    // These key codes are above 255. They are assigned before type_into appends "5\r", so they are
    // typed first, and the value shows that they are dropped.
    keys_to_type = {0x3B00, 0x4800};
    type_into("5\r", 1);
    EXPECT_EQ(value, 5);
}

TEST_F(InputStatement, ValidateOnlyTargetIsCheckedButNotWritten) {
    int16_t value = 77;
    input_targets[1] = {16 | input_type_validate_only, &value};
    // 40000 does not fit type 16, so the final 0 is refused and 4000 is shown. The validate-only
    // flag still leaves value untouched.
    type_into("40000\r", 1);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(row_text(1, 1, 5), "4000 ");
}

TEST_F(InputStatement, WithoutNewLineTheCursorStaysAfterTheText) {
    int16_t value = 0;
    input_targets[1] = {16, &value};
    // With new_line set to 0, the cursor stays just after "42": row 1, column 3.
    type_into("42\r", 1, 0);
    EXPECT_EQ(image_table.destination_image->cursor_row, 1);
    EXPECT_EQ(image_table.destination_image->cursor_col, 3);
}

TEST_F(InputStatement, PendingErrorReturnsAtOnce) {
    int16_t value = 77;
    input_targets[1] = {16, &value};
    // This key is buffered before the call. Because the pending error makes INPUT return without
    // reading anything, INKEY$ still finds the key afterwards.
    tap('1');
    pending_error = number(error_code::illegal_function_call);
    input_statement(1, 1);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    EXPECT_EQ(value, 77);
    EXPECT_EQ(text_of(inkey_string()), "1");
}

TEST_F(InputStatement, StateIsRestoredAndNothingIsLeftBehind) {
    // A second image is made the source. The test can then tell the editor's source switch apart
    // from what it restores afterwards.
    const int32_t other = new_image(8, 8, 13, 1);
    set_source(other);
    const int32_t source_before = image_table.source_slot;
    const int32_t images_before = images_in_use();
    const int32_t mark_before = temp_mark();
    int32_t shown_during = -1, source_during = -1, suppressed_during = -1;
    // The observer records state on every poll. The last poll before Enter is therefore what the
    // expectations check.
    on_poll = [&] {
        shown_during = image_table.destination_image->cursor_shown;
        source_during = image_table.source_slot;
        suppressed_during = checkpoint_suppressed.load();
    };
    int16_t value = 0;
    input_targets[1] = {16, &value};
    type_into("9\r", 1);
    EXPECT_EQ(shown_during, 1);
    EXPECT_EQ(source_during, image_table.destination_slot);
    EXPECT_EQ(suppressed_during, 1);
    EXPECT_EQ(checkpoint_suppressed.load(), 0);
    EXPECT_EQ(image_table.destination_image->cursor_shown, 0);
    EXPECT_EQ(image_table.source_slot, source_before);
    EXPECT_EQ(images_in_use(), images_before);
    // An unchanged temp mark shows that INPUT released every temporary string it made.
    EXPECT_EQ(temp_mark(), mark_before);
}

TEST_F(InputStatement, StoppingEndsInputAtOnce) {
    int16_t value = 0;
    input_targets[1] = {16, &value};
    const int32_t images_before = images_in_use();
    keys_to_type = {'1', '2'};
    int32_t polls_without_keys = 0;
    // The 2 is read on the poll that finds no key left to type; stop on the next.
    on_poll = [&] {
        if (keys_to_type.empty() && ++polls_without_keys == 2) lifecycle.stopping = 1;
    };
    // Enter is never typed, yet value is 12. Stopping ends INPUT with the digits typed so far
    // stored, and it skips the new line.
    input_statement(1, 1);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(image_table.destination_image->cursor_row, 1);  // no new line
    EXPECT_EQ(images_in_use(), images_before);
}

TEST_F(InputStatement, AutomaticDisplayIsOnDuringInputAndHandedBackAfter) {
    housekeeping_flags.auto_display = auto_display_state::off;
    std::atomic<bool> running{true};
    // Stands in for the frame producer: closes the one final frame.
    std::thread producer([&] {
        while (running.load()) {
            auto last_frame = auto_display_state::last_frame;
            // The compare-exchange succeeds only when the flag holds last_frame. It then sets the
            // flag to off and the thread exits. Otherwise the thread polls every millisecond until
            // running is cleared.
            if (housekeeping_flags.auto_display.compare_exchange_strong(last_frame,
                                                                        auto_display_state::off))
                return;
            sleep_ms(1);
        }
    });
    // The observer overwrites this value on each poll, so a poll that never ran would leave
    // last_frame and fail the check for on.
    auto during = auto_display_state::last_frame;  // anything but on
    on_poll = [&] { during = housekeeping_flags.auto_display.load(); };
    int16_t value = 0;
    input_targets[1] = {16, &value};
    type_into("1\r", 1);
    // running is cleared before the join, so the thread also exits when it never saw last_frame.
    running = false;
    producer.join();
    EXPECT_EQ(during, auto_display_state::on);
    EXPECT_EQ(housekeeping_flags.auto_display.load(), auto_display_state::off);
}

// ---------------------------------------------------------------------------
// Graphics pages
// ---------------------------------------------------------------------------

class InputOnGraphics : public InputStatement {
  protected:
    void SetUp() override {
        InputStatement::SetUp();
        screen(12);  // font 16, colour 15 on 0, fill mode 3
    }
    static int glyph_pixel(uint8_t c, int column, int row) {
        // glyph_8x16 holds 128 bytes per character, one per pixel: 8 pixels in each of 16 rows. A
        // nonzero byte is drawn in foreground colour 15, and a zero byte stays 0.
        return glyph_8x16[c * 128 + row * 8 + column] != 0 ? 15 : 0;
    }
};

TEST_F(InputOnGraphics, TypedCharactersAreDrawnAndTheCursorBlockRemoved) {
    rt_string* s = variable_of("");
    input_targets[1] = {input_type_string, s};
    type_into("Ab\r", 1);
    EXPECT_EQ(text_of(s), "Ab");
    image_record& r = *image_table.destination_image;
    for (int y = 0; y < 16; ++y) {
        // Columns 0 to 7 must hold A and columns 8 to 15 must hold b. Columns 16 to 23, where the
        // cursor block sat after b, must be back to 0.
        for (int x = 0; x < 24; ++x) {
            const int want = x < 8    ? glyph_pixel('A', x, y)
                             : x < 16 ? glyph_pixel('b', x - 8, y)
                                      : 0;
            ASSERT_EQ(byte_at(r, x, y), want) << x << "," << y;
        }
    }
    EXPECT_EQ(r.cursor_row, 2);
}

TEST_F(InputOnGraphics, CursorBlockIsTheCellXorForeground) {
    image_record& r = *image_table.destination_image;
    byte_at(r, 3, 3) = 4;
    std::vector<int> cell;
    on_poll = [&] {
        // Only the first poll is captured. That poll runs with the cursor block drawn and no key
        // typed yet.
        if (!cell.empty()) return;
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 9; ++x)
                cell.push_back(byte_at(*image_table.destination_image, x, y));
    };
    int16_t value = 0;
    input_targets[1] = {16, &value};
    type_into("\r", 1);
    ASSERT_EQ(cell.size(), 9u * 17u);
    for (int y = 0; y < 17; ++y) {
        for (int x = 0; x < 9; ++x) {
            // Inside the 8x16 cell, each pixel is XORed with foreground 15. The preset pixel 4 at
            // (3,3) becomes 4^15 = 11 and the others become 15. Column 8 and row 16 lie outside
            // the cell and stay 0.
            const int want = x == 8 || y == 16 ? 0 : (x == 3 && y == 3) ? (4 ^ 15) : 15;
            EXPECT_EQ(cell[static_cast<size_t>(y * 9 + x)], want) << x << "," << y;
        }
    }
    // After Enter the block is XORed away again, so the preset pixel is 4 and the cell's other
    // pixels are 0.
    EXPECT_EQ(byte_at(*image_table.destination_image, 3, 3), 4);
    EXPECT_EQ(byte_at(*image_table.destination_image, 0, 0), 0);
}

TEST_F(InputOnGraphics, DeletingRedrawsFromTheScreenAsInputFound) {
    image_record& r = *image_table.destination_image;
    r.cursor_col = 3;
    // Column 3 covers pixels 16 to 23 in font 8 wide, so x = 17 is inside it.
    byte_at(r, 17, 2) = 4;  // inside the cell of column 3
    rt_string* s = variable_of("");
    input_targets[1] = {input_type_string, s};
    // W is deleted, the second backspace finds an empty field, then X is typed and deleted. Each
    // deletion must repaint the pixels INPUT found at the start, including the preset 4, not blank
    // them.
    type_into("W\b\bX\b\r", 1, 0);
    EXPECT_EQ(text_of(s), "");
    image_record& after = *image_table.destination_image;
    for (int y = 0; y < 16; ++y) {
        for (int x = 16; x < 32; ++x) {
            ASSERT_EQ(byte_at(after, x, y), x == 17 && y == 2 ? 4 : 0) << x << "," << y;
        }
    }
    EXPECT_EQ(after.cursor_col, 3);
    EXPECT_EQ(after.cursor_row, 1);
}

// ---------------------------------------------------------------------------
// Text console
// ---------------------------------------------------------------------------

// Standard input replaced by a pipe for the test's duration.
class StdinPipe {
  public:
    // The read end replaces standard input and its extra descriptor is closed. The text is written
    // in full and the write end is closed, so a reader sees end of file after the text. Because
    // nothing reads before the write completes, the text must fit in the pipe's buffer.
    explicit StdinPipe(const std::string& text) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        saved_ = dup(STDIN_FILENO);
        dup2(fds[0], STDIN_FILENO);
        close(fds[0]);
        EXPECT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fds[1]);
    }
    ~StdinPipe() {
        // The descriptor saved by dup is put back on standard input, then closed.
        dup2(saved_, STDIN_FILENO);
        close(saved_);
    }

  private:
    int saved_;
};

TEST_F(InputStatement, ConsoleReadsStandardInput) {
    StdinPipe in("1x2\nrest");
    // With is_console set, INPUT takes its keys from standard input instead of the keyboard buffer
    // and draws nothing on the image.
    image_table.destination_image->is_console = 1;
    int16_t value = 0;
    input_targets[1] = {16, &value};
    input_statement(1, 1);
    image_table.destination_image->is_console = 0;
    EXPECT_EQ(value, 12);                 // x is refused; the line end finishes the input
    EXPECT_EQ(row_text(1, 1, 3), "   ");  // nothing is drawn on the image
}

}  // namespace
