// The checkpoint's waits: pause and stop requests, and the window's first picture.
#include "runtime/frame/checkpoint.h"
#include "runtime/api/program.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "runtime/frame/lifecycle.h"

using namespace basic_runtime;

namespace {

TEST(Checkpoint, PauseHoldsTheProgramUntilReleased) {
    checkpoint_control.pause_requested = 1;
    std::atomic<bool> passed{false};
    std::thread program([&] {
        checkpoint(1, 0, nullptr);
        passed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(passed.load());
    checkpoint_control.pause_requested = 0;
    program.join();
    EXPECT_TRUE(passed.load());
}

TEST(Checkpoint, SuppressedCheckpointLeavesTheFlagsAlone) {
    event_flag = 1;
    checkpoint_suppressed = 1;
    checkpoint(1, 0, nullptr);
    checkpoint_suppressed = 0;
    EXPECT_EQ(event_flag.load(), 1);
    checkpoint(1, 0, nullptr);
    EXPECT_EQ(event_flag.load(), 0);
}

// A checkpoint reached while stopping never returns, even while paused: the
// program thread parks and reports it.
TEST(Checkpoint, StoppingParksTheProgramThreadEvenWhilePaused) {
    EXPECT_EXIT(
        {
            checkpoint_control.pause_requested = 1;
            lifecycle.stopping = 1;
            std::thread([] {
                while ((lifecycle.thread_end_bits.load() & 1) == 0) std::this_thread::yield();
                std::_Exit(0);
            }).detach();
            checkpoint(1, 0, nullptr);
            std::_Exit(2);
        },
        ::testing::ExitedWithCode(0), "");
}

// The program waits for the window's first picture only so long: a window
// that never shows one does not hold the program up for ever.
TEST(Checkpoint, FirstPictureHoldEndsWithoutThePicture) {
    checkpoint_control.first_picture_hold = 1;
    checkpoint(1, 0, nullptr);
    checkpoint_control.first_picture_hold = 0;
    EXPECT_EQ(event_flag.load(), 0);
}

}  // namespace
