// The program talks to its user: keys typed into the window reach INKEY$ and
// INPUT, and a program that ends says so on its last row and waits for a key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "runtime/text/glyph_tables.h"
#include "x_session.h"

namespace {

using namespace std::chrono_literals;

// Gives the window the keyboard and types the keys (xdotool key names)
// through the server's input devices, as a user would.
void type_keys(Window window, const std::string& keys) {
    const std::string id = std::to_string(window);
    const std::string command = "xdotool windowfocus --sync " + id + " && xdotool key --delay 60 " +
                                keys + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(KeyboardText, TypedKeysReachInkey) {
    XSession x;
    ProgramUnderTest program(TEST_PROGRAM_DIR "/inkey_keys");
    auto window = x.find_window(program.pid(), "Untitled", 15s);
    ASSERT_TRUE(window);
    std::this_thread::sleep_for(300ms);
    type_keys(*window, "a F1 Left Up ctrl+c shift+z");
    auto status = program.wait_for_exit(20s);
    ASSERT_TRUE(status);
    // 50 + n: the first n characters of INKEY$ were right.
    EXPECT_EQ(*status, 40) << "wrong INKEY$ text from character " << *status - 50 + 1;
}

TEST(KeyboardText, InputTakesTypedDigits) {
    XSession x;
    ProgramUnderTest program(TEST_PROGRAM_DIR "/input_number");
    auto window = x.find_window(program.pid(), "Untitled", 15s);
    ASSERT_TRUE(window);
    std::this_thread::sleep_for(300ms);
    type_keys(*window, "1 2 3 Return");
    auto status = program.wait_for_exit(20s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 40) << "the program did not read 123";
}

// Ctrl+Pause is the Break key; a program that polls for exit receives it as
// bit 1 of the request instead of being stopped.
TEST(KeyboardText, CtrlPauseReachesAProgramPollingForExitAsBreak) {
    XSession x;
    ProgramUnderTest program(TEST_PROGRAM_DIR "/break_key");
    auto window = x.find_window(program.pid(), "Untitled", 15s);
    ASSERT_TRUE(window);
    std::this_thread::sleep_for(300ms);
    type_keys(*window, "ctrl+Pause");
    auto status = program.wait_for_exit(10s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 42) << "40 + the request bits";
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
    ASSERT_TRUE(x.wait_for_size(*window, 640, 480, 10s));

    const std::string prompt = "Press any key to continue";
    const auto expected = [&](int px, int py) -> uint32_t {
        const size_t i = static_cast<size_t>(px / 8);
        if (i >= prompt.size()) return 0;
        const auto c = static_cast<uint8_t>(prompt[i]);
        return glyph_8x16[c * 128 + (py - 464) * 8 + px % 8] ? 0xFFFFFF : 0;
    };
    int wrong = -1;
    Screenshot shot;
    for (int attempt = 0; attempt < 60 && wrong != 0; ++attempt) {
        std::this_thread::sleep_for(50ms);
        shot = x.capture(*window);
        if (shot.empty() || shot.height < 480) continue;  // not on the screen yet
        wrong = 0;
        for (int py = 464; py < 480; ++py)
            for (int px = 0; px < 640; ++px)
                if (shot.at(px, py) != expected(px, py)) ++wrong;
    }
    if (wrong != 0 && !shot.empty()) shot.save_ppm("end_prompt_failure.ppm");
    EXPECT_EQ(wrong, 0) << "pixels of the last row differing from the prompt";

    // Still waiting: the prompt holds the program until a key comes.
    EXPECT_FALSE(program.wait_for_exit(500ms));
    type_keys(*window, "space");
    auto status = program.wait_for_exit(10s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
}

}  // namespace
