// The housekeeping loop: BIOS tick counter, close and stop requests, orderly shutdown.
#include "runtime/display/housekeeping.h"

#include <gtest/gtest.h>

#include <thread>

#include "runtime/core/clock.h"
#include "runtime/frame/checkpoint.h"
#include "runtime/legacy/low_memory.h"

namespace {

TEST(BiosTicks, CountFromLocalMidnightAndWrapThere) {
    start_ms = 1000;
    midnight_ms_at_start = 86399999;  // one millisecond before midnight
    EXPECT_EQ(bios_ticks_at(1000), 1572479u);
    EXPECT_EQ(bios_ticks_at(1001), 0u);
    EXPECT_EQ(bios_ticks_at(1001 + 3600000), 65520u);  // one hour: 3,600,000 ms x 0.0182
    midnight_ms_at_start = 0;
    EXPECT_EQ(bios_ticks_at(1000 + 55), 1u);  // 55 ms x 0.0182 = 1.001
    EXPECT_EQ(bios_ticks_at(1000 + 54), 0u);
}

TEST(BiosTicks, StoredLeastSignificantByteFirst) {
    start_ms = clock_ms();
    midnight_ms_at_start = 86399999 - 60000;  // ticks near the top of the range
    update_bios_tick_counter();
    const uint32_t stored = low_memory[bios_tick_counter] |
                            (low_memory[bios_tick_counter + 1] << 8) |
                            (low_memory[bios_tick_counter + 2] << 16);
    EXPECT_NEAR(static_cast<double>(stored), 1571387.0, 30.0);
}

// Runs checkpoints the way the program thread does between statements.
void program_thread_running_statements() {
    for (;;) {
        checkpoint(1, 0, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(Housekeeping, CloseRequestShutsDownWithStatusZero) {
    EXPECT_EXIT(
        {
            thread_end_bits.fetch_or(2);  // no timer thread here
            std::thread(program_thread_running_statements).detach();
            std::thread(housekeeping_loop).detach();
            close_request.fetch_or(1);
            std::this_thread::sleep_for(std::chrono::seconds(5));
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Housekeeping, CloseRequestIsLeftToAProgramThatPollsForExit) {
    EXPECT_EXIT(
        {
            thread_end_bits.fetch_or(2);
            exit_polled = 1;
            std::thread(program_thread_running_statements).detach();
            std::thread(housekeeping_loop).detach();
            close_request.fetch_or(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (stopping.load()) std::_Exit(3);
            exit_polled = 0;  // the program ended: a pending close now stops it
            std::this_thread::sleep_for(std::chrono::seconds(5));
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Housekeeping, ShutdownWaitsForBothThreads) {
    EXPECT_EXIT(
        {
            std::thread(program_thread_running_statements).detach();
            std::thread(housekeeping_loop).detach();
            stop_requested = 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // The program thread has parked, but the timer thread has not ended yet.
            if ((thread_end_bits.load() & 1) == 0) std::_Exit(3);
            thread_end_bits.fetch_or(2);
            std::this_thread::sleep_for(std::chrono::seconds(5));
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Housekeeping, RetraceFlagsAreRaisedEachCycle) {
    EXPECT_EXIT(
        {
            std::thread(housekeeping_loop).detach();
            retrace_latched = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::_Exit(retrace_latched.load() == 1 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
