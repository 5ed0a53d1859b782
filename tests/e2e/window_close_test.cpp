// The real program in a real window: it opens "Untitled" at 640 x 400 (and
// then follows its screen to 640 x 480), and the close button ends it through
// the orderly shutdown with status 0.
#include <gtest/gtest.h>

#include <thread>

#include "x_session.h"

namespace {

using namespace std::chrono_literals;

TEST(AnimationWindow, OpensUntitledAt640x400AndClosesWithStatusZero) {
    XSession x;
    x.watch_new_windows();
    ProgramUnderTest program(ANIMATION_PATH);
    auto window = x.find_window(program.pid(), "Untitled", 15s);
    ASSERT_TRUE(window) << "no window titled Untitled";
    EXPECT_EQ(x.created_size(*window), std::make_pair(640, 400));

    x.send_close_request(*window);
    auto status = program.wait_for_exit(30s);
    ASSERT_TRUE(status) << "still running 2 s after the close request";
    EXPECT_EQ(*status, 0);
}

// A program that polls for exit receives the close request itself; the window
// stays. Once the program has seen it (its title says so), a second close
// request ends it with 40 + the bits of the first.
TEST(AnimationWindow, CloseRequestKeepsTheWindowWhileTheProgramPollsForExit) {
    XSession x;
    ProgramUnderTest program(TEST_PROGRAM_DIR "/exit_polling");
    auto window = x.find_window(program.pid(), "Untitled", 15s);
    ASSERT_TRUE(window);

    x.send_close_request(*window);
    ASSERT_TRUE(x.find_window(program.pid(), "Close seen", 30s))
        << "the program saw no close request";
    EXPECT_TRUE(program.running());
    EXPECT_TRUE(x.window_exists(*window)) << "a close request must not destroy the window";

    x.send_close_request(*window);
    auto status = program.wait_for_exit(30s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 41) << "the program saw bit 0 of the close request";
}

// The close button while the error dialog waits for its answer: the program
// stops in order all the same; the dialog goes away unanswered.
TEST(AnimationWindow, CloseRequestWhileTheErrorDialogWaitsEndsTheProgram) {
    XSession x;
    ProgramUnderTest program(TEST_PROGRAM_DIR "/error_dialog");
    auto window = x.find_window(program.pid(), "Untitled", 15s);
    ASSERT_TRUE(window);
    auto dialog = x.find_window(program.pid(), "Unhandled Error #53", 15s);
    ASSERT_TRUE(dialog) << "the error dialog did not show";

    x.send_close_request(*window);
    auto status = program.wait_for_exit(30s);
    ASSERT_TRUE(status) << "still running 10 s after the close request";
    EXPECT_EQ(*status, 0);
}

}  // namespace
