// The housekeeping loop: BIOS tick counter, close and stop requests, orderly shutdown.
#include "runtime/session/housekeeping.h"
#include "runtime/frame/housekeeping_flags.h"
#include "runtime/frame/lifecycle.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "runtime/frame/checkpoint.h"
#include "runtime/frame/clock.h"
#include "runtime/frame/threads.h"
#include "runtime/legacy/low_memory.h"
#include "runtime/platform/process.h"
#include "runtime/runtime.h"
#include "support/process_watch.h"
#include "support/simulated_clock.h"
#include "support/string_text.h"

using namespace basic_runtime;

namespace {

TEST(BiosTicks, CountFromLocalMidnightAndWrapThere) {
    process_clock.start_ms = 1000;
    process_clock.midnight_ms_at_start = 86399999;  // one millisecond before midnight
    EXPECT_EQ(bios_ticks_at(1000), 1572479u);
    EXPECT_EQ(bios_ticks_at(1001), 0u);
    EXPECT_EQ(bios_ticks_at(1001 + 3600000), 65520u);  // one hour: 3,600,000 ms x 0.0182
    process_clock.midnight_ms_at_start = 0;
    EXPECT_EQ(bios_ticks_at(1000 + 55), 1u);  // 55 ms x 0.0182 = 1.001
    EXPECT_EQ(bios_ticks_at(1000 + 54), 0u);
}

TEST(BiosTicks, StoredLeastSignificantByteFirst) {
    SimulatedClock clock(5000);
    process_clock.start_ms = 5000;
    process_clock.midnight_ms_at_start = 86399999 - 60000;  // ticks near the top of the range
    update_bios_tick_counter();
    const uint32_t stored = low_memory[bios_tick_counter] |
                            (low_memory[bios_tick_counter + 1] << 8) |
                            (low_memory[bios_tick_counter + 2] << 16);
    EXPECT_EQ(stored, bios_ticks_at(5000));
    EXPECT_EQ(stored, 1571387u);  // 86,339,999 ms x 0.0182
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
            lifecycle.thread_end_bits.fetch_or(2);  // no timer thread here
            std::thread(program_thread_running_statements).detach();
            std::thread(housekeeping_loop).detach();
            lifecycle.close_request.fetch_or(1);
            std::this_thread::sleep_for(std::chrono::seconds(120));
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Housekeeping, CloseRequestIsLeftToAProgramThatPollsForExit) {
    EXPECT_EXIT(
        {
            lifecycle.thread_end_bits.fetch_or(2);
            lifecycle.exit_polled = 1;
            std::thread(program_thread_running_statements).detach();
            std::thread(housekeeping_loop).detach();
            lifecycle.close_request.fetch_or(1);
            // The loop has seen the close request in a few cycles, and left it.
            const int32_t ticks = housekeeping_flags.frame_tick_count.load();
            while (housekeeping_flags.frame_tick_count.load() < ticks + 4)
                std::this_thread::yield();
            if (lifecycle.stopping.load()) std::_Exit(3);
            lifecycle.exit_polled = 0;  // the program ended: a pending close now stops it
            std::this_thread::sleep_for(std::chrono::seconds(120));
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Housekeeping, ShutdownWaitsForBothThreads) {
    EXPECT_EXIT(
        {
            std::thread(program_thread_running_statements).detach();
            std::thread(housekeeping_loop).detach();
            lifecycle.stop_requested = 1;
            // The program thread parks; the process lives on until the timer
            // thread has ended too.
            while ((lifecycle.thread_end_bits.load() & 1) == 0) std::this_thread::yield();
            lifecycle.thread_end_bits.fetch_or(2);
            std::this_thread::sleep_for(std::chrono::seconds(120));
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Housekeeping, RetraceFlagsAreRaisedEachCycle) {
    EXPECT_EXIT(
        {
            housekeeping_flags.retrace_latched = 0;
            std::thread(housekeeping_loop).detach();
            while (housekeeping_flags.retrace_latched.load() != 1) std::this_thread::yield();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Single cycles of the loop, driven by the test as the loop drives them.
// Frames are left off (auto display 0), so a frame slot only counts a tick.
class HousekeepingCycle : public ::testing::Test {
  protected:
    void SetUp() override {
        housekeeping_flags.auto_display = auto_display_state::off;
        housekeeping_flags.shell_running = shell_wait::none;
        lifecycle.stop_requested = 0;
        lifecycle.close_request = 0;
        lifecycle.exit_polled = 0;
    }
    void TearDown() override {
        housekeeping_flags.auto_display = auto_display_state::on;
        housekeeping_flags.shell_running = shell_wait::none;
        lifecycle.stop_requested = 0;
        lifecycle.close_request = 0;
    }
    // Frame slots of n cycles.
    int32_t slots_of(int n) {
        const int32_t before = housekeeping_flags.frame_tick_count.load();
        for (int i = 0; i < n; ++i) EXPECT_EQ(housekeeping_cycle(state), cycle_end::next);
        return housekeeping_flags.frame_tick_count.load() - before;
    }
    housekeeping_state state;
};

TEST_F(HousekeepingCycle, ACommandShowsTheScreenOnceThenTheLoopIdlesUntilItEnds) {
    EXPECT_EQ(slots_of(4), 2);  // normal cycles: a slot every second one
    housekeeping_flags.shell_running =
        shell_wait::starting;  // the program starts a command and waits
    EXPECT_EQ(slots_of(1), 1);
    EXPECT_EQ(housekeeping_flags.shell_running.load(), shell_wait::screen_shown);
    EXPECT_EQ(slots_of(3), 0);
    housekeeping_flags.shell_running = shell_wait::none;  // the command ended
    EXPECT_EQ(slots_of(4), 2);
}

// The command ends between the loop's read of shell_running and its mark:
// the none the program stored stays, and the loop goes on with normal cycles
// (a screen_shown left behind would keep it idle for ever: no frames, no stop).
TEST_F(HousekeepingCycle, ACommandEndingBeforeTheMarkLeavesTheLoopRunning) {
    housekeeping_flags.shell_running = shell_wait::starting;
    const shell_wait seen = housekeeping_flags.shell_running.load();  // the loop reads starting ...
    housekeeping_flags.shell_running = shell_wait::none;              // ... and the command ends
    EXPECT_EQ(housekeeping_cycle(state, seen), cycle_end::next);
    EXPECT_EQ(housekeeping_flags.shell_running.load(), shell_wait::none);
    EXPECT_EQ(slots_of(4), 2);
    lifecycle.stop_requested = 1;
    EXPECT_EQ(housekeeping_cycle(state), cycle_end::stop);
}

// Every stop request ends the program while a command runs, not only the
// close button: Break, a lost X server and fatal errors all set
// stop_requested.
TEST_F(HousekeepingCycle, EveryStopIsSeenWhileACommandRuns) {
    const struct {
        const char* what;
        shell_wait shell;
        uint8_t stop;
        int32_t close;
    } cases[] = {
        {"stop as the command starts", shell_wait::starting, 1, 0},
        {"stop while it runs", shell_wait::screen_shown, 1, 0},
        {"close button while it runs", shell_wait::screen_shown, 0, close_button_bit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        housekeeping_flags.shell_running = c.shell;
        lifecycle.stop_requested = c.stop;
        lifecycle.close_request = c.close;
        EXPECT_EQ(housekeeping_cycle(state), cycle_end::stop);
    }
}

// The whole way of a stop during a waiting command: Break ends the command
// (and what it started) as the close button does, the program thread parks,
// and the process ends with status 0. The command's own child writes its
// process id first, and the test then looks whether it is gone. (The death
// test runs this test again from its start in a process of its own; the
// scratch directory comes through the environment.)
TEST(Housekeeping, BreakEndsAWaitingCommandAndTheProgram) {
    char pattern[] = "/tmp/housekeeping_test_XXXXXX";
    std::string directory = mkdtemp(pattern);
    setenv("HOUSEKEEPING_TEST_DIRECTORY", directory.c_str(), 0);  // the re-run keeps the first one
    if (const std::string first = std::getenv("HOUSEKEEPING_TEST_DIRECTORY"); first != directory) {
        std::filesystem::remove_all(directory);
        directory = first;
    }
    const std::string pid_file = directory + "/child";
    EXPECT_EXIT(
        {
            lifecycle.thread_end_bits.fetch_or(2);  // no timer thread here
            std::thread([&] {
                set_current_thread(runtime_thread::program);
                shell_hidden_function(temp_of("sleep 600 & echo $! > " + pid_file + "; wait"));
                std::_Exit(3);  // the wait ended without a stop
            }).detach();
            std::thread(housekeeping_loop).detach();
            for (int i = 0;
                 i < 6000 && (housekeeping_flags.shell_running.load() != shell_wait::screen_shown ||
                              access(pid_file.c_str(), F_OK) != 0);
                 ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            request_break();
            std::this_thread::sleep_for(std::chrono::seconds(120));
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(0), "");
    unsetenv("HOUSEKEEPING_TEST_DIRECTORY");
    pid_t child = 0;
    std::ifstream(pid_file) >> child;
    ASSERT_GT(child, 0);
    EXPECT_TRUE(process_ends(child)) << "the command's child outlived the program";
    std::filesystem::remove_all(directory);
}

// A signal from outside is what the window would bring: SIGINT the break key,
// SIGTERM and SIGHUP the close button. Each case runs in a process of its own,
// whose signal handling it changes.
TEST(StopSignals, ArriveAsTheBreakKeyOrTheCloseButton) {
    const struct {
        int signal;
        int32_t polled;  // the program polls for exit
        int32_t close_bits;
        uint8_t stop;
    } cases[] = {
        {SIGINT, 0, 0, 1},  {SIGINT, 1, 2, 0}, {SIGTERM, 0, 1, 0},
        {SIGTERM, 1, 1, 0}, {SIGHUP, 0, 1, 0}, {SIGHUP, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(strsignal(c.signal) + std::string(c.polled ? ", polled" : ""));
        EXPECT_EXIT(
            {
                catch_stop_signals();
                lifecycle.exit_polled = c.polled;
                raise(c.signal);
                take_signal_requests();
                const bool as_expected = lifecycle.close_request.load() == c.close_bits &&
                                         lifecycle.stop_requested.load() == c.stop;
                // Taken once: a second look finds nothing new.
                lifecycle.close_request = 0;
                lifecycle.stop_requested = 0;
                take_signal_requests();
                const bool once =
                    lifecycle.close_request.load() == 0 && lifecycle.stop_requested.load() == 0;
                std::_Exit(as_expected && once ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
