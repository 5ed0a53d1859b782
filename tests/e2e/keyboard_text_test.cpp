// The program talks to its user: keys typed into the window reach INKEY$ and
// INPUT, key traps run their handlers, soft keys type their texts, and a
// program that ends says so on its last row and waits for a key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "runtime/api/window.h"
#include "runtime/text/glyph_tables.h"
#include "x_session.h"

using namespace basic_runtime;

namespace {

using namespace std::chrono_literals;

// Gives the window the keyboard and types the keys (xdotool key names)
// through the server's input devices, as a user would.
void type_keys(Window window, const std::string& keys) {
    const std::string id = std::to_string(window);
    const std::string command =
        "xdotool windowfocus --sync " + id + " && xdotool key --delay 60 " + keys + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A test program that the test types into; its exit status tells what it got.
struct typing_case {
    const char* program;
    const char* keys;  // xdotool key names, typed in order
    int status;        // the exit status when the program got what it should
    const char* meaning;
    std::chrono::seconds limit;  // for the program to end after the keys
};

// inkey_keys: INKEY$ gives a, F1, Left, Up, Ctrl+C as CHR$(3), Shift+Z as "Z".
// input_number: INPUT reads 123. break_key: Ctrl+Pause is the Break key, which
// a program polling for exit receives as bit 1 of the request instead of
// being stopped. tab_keys: Shift+Tab (which X calls ISO_Left_Tab) and
// Ctrl+Shift+Tab are Tab with Shift and with Ctrl.
const typing_case typing_cases[] = {
    {"inkey_keys", "a F1 Left Up ctrl+c shift+z", 40,
     "50 + n: only the first n characters of INKEY$ were right", 20s},
    {"input_number", "1 2 3 Return", 40, "41: the program did not read 123", 20s},
    {"break_key", "ctrl+Pause", 42, "40 + the request bits", 10s},
    {"tab_keys", "shift+Tab ctrl+shift+Tab", 40,
     "41: INKEY$ did not give the two entries; 42: the key hits lacked the two 9s", 40s},
};

TEST(KeyboardText, TypedKeysReachTheProgram) {
    // One connection for all cases: the server never runs out of clients
    // between them, so it does not reset.
    XSession x;
    for (const typing_case& c : typing_cases) {
        SCOPED_TRACE(c.program);
        ProgramUnderTest program(std::string(TEST_PROGRAM_DIR "/") + c.program);
        auto window = x.find_window(program.pid(), "Untitled", 15s);
        ASSERT_TRUE(window);
        ASSERT_TRUE(x.wait_until_drawn(*window, 30s)) << "the window never showed its picture";
        type_keys(*window, c.keys);
        auto status = program.wait_for_exit(c.limit);
        ASSERT_TRUE(status);
        EXPECT_EQ(*status, c.status) << c.meaning;
    }
}

// key_traps: F2 is trapped, and its handler renames the window; F1 is a soft
// key typing "DIR" and Enter, once into INKEY$ and once into INPUT.
TEST(KeyboardText, KeyTrapRunsItsHandlerAndSoftKeyTypesItsText) {
    XSession x;
    ProgramUnderTest program(TEST_PROGRAM_DIR "/key_traps");
    auto window = x.find_window(program.pid(), "Untitled", 15s);
    ASSERT_TRUE(window);
    ASSERT_TRUE(x.wait_until_drawn(*window, 30s)) << "the window never showed its picture";
    type_keys(*window, "F2");
    EXPECT_TRUE(x.find_window(program.pid(), "F2 trapped", 15s)) << "the handler did not run";
    type_keys(*window, "F1 F1");
    auto status = program.wait_for_exit(30s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 40) << "41: the handler did not run exactly once; 42: INKEY$ did not "
                              "give DIR and Enter; 43: INPUT did not read DIR";
}

// On the 640 x 480 screen with the 8 x 16 font the last text row is row 30,
// pixel rows 464 to 479: the prompt in white from the left edge, the rest of
// the row black.
TEST(KeyboardText, EndShowsThePromptAndWaitsForAKey) {
    XSession x;
    ProgramUnderTest program(TEST_PROGRAM_DIR "/end_prompt");
    auto window = x.find_window(program.pid(), "Untitled", 15s);
    ASSERT_TRUE(window);
    // Wholly on the desktop, where a window manager would put it, so it can be read back.
    x.move_window(*window, 20, 20);
    ASSERT_TRUE(x.wait_for_size(*window, 640, 480, 30s));

    const std::string prompt = "Press any key to continue";
    const auto expected = [&](int px, int py) -> uint32_t {
        const size_t i = static_cast<size_t>(px / 8);
        if (i >= prompt.size()) return 0;
        const auto c = static_cast<uint8_t>(prompt[i]);
        return glyph_8x16[c * 128 + (py - 464) * 8 + px % 8] ? 0xFFFFFF : 0;
    };
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(x.wait_for_picture(*window, expected, "end_prompt_failure.ppm", 464, 479, 60), 0)
        << "pixels of the last row differing from the prompt (-1: unreadable)";

    // Still waiting: the prompt holds the program until a key comes.
    EXPECT_FALSE(program.wait_for_exit(500ms));
    type_keys(*window, "space");
    auto status = program.wait_for_exit(30s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
}

}  // namespace
