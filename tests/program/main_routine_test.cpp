// The compiled animation itself, run without a window: its page after chosen
// passes is compared pixel for pixel with the independent rendering of a pass.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "graphics/animation_reference.h"
#include "graphics/graphics_test_support.h"
#include "runtime/api/errors.h"
#include "runtime/api/program.h"
#include "runtime/frame/checkpoint.h"
#include "runtime/frame/errors.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/frame/threads.h"
#include "runtime/platform/process.h"
#include "runtime/session/startup.h"

using namespace basic_runtime;

namespace {

using namespace graphics_test;

// The passes whose page is kept, and the last one: 5010 passes make one
// cycle of the motion, after which it starts again from phase 0.
const int pass_numbers[] = {1, 2, 3, 100, 5010, 5011, 5012};
constexpr int last_pass = 5012;
// Line 63 (phase = phase + 1) closes each pass of the inner loop.
constexpr int32_t pass_end_line = 63;

std::mutex pages_lock;
std::map<int, page> pages;
int passes = 0;

// Runs on the program thread at every statement: keeps the page at the chosen
// pass ends, and stops the program after the last one.
void watch_statement(int32_t line) {
    event_flag.store(1);  // see the next statement too
    if (line != pass_end_line) return;
    ++passes;
    for (const int n : pass_numbers) {
        if (n != passes) continue;
        const std::lock_guard hold(pages_lock);
        pages.emplace(n, page::of(*image_table.destination_image));
    }
    if (passes == last_pass) lifecycle.stopping.store(1);
}

// Pass 1 draws with the points still 0; pass k of a cycle draws the points
// that pass k - 1 computed for phase k - 2.
animation_points points_drawn_by(int pass) {
    const int in_cycle = (pass - 1) % 5010 + 1;
    if (pass == 1) return first_pass_points;
    if (in_cycle == 1) return points_for(5009);  // computed by the cycle's last pass
    return points_for(static_cast<float>(in_cycle - 2));
}

TEST(MainRoutine, PassesDrawWhatTheIndependentRenderingDraws) {
    char name[] = "animation";
    char* argv[] = {name, nullptr};
    init_runtime_state(1, argv);
    lifecycle.thread_end_bits.store(0);
    checkpoint_control.statement_observer.store(watch_statement);
    event_flag.store(1);
    std::thread([] {
        set_current_thread(runtime_thread::program);
        main_routine();
    }).detach();
    // The program thread parks at the checkpoint that follows the stop.
    while ((lifecycle.thread_end_bits.load() & 1) == 0) sleep_ms(10);

    const std::lock_guard hold(pages_lock);
    ASSERT_EQ(pages.size(), std::size(pass_numbers));
    for (const auto& [pass, actual] : pages) {
        SCOPED_TRACE(testing::Message() << "pass " << pass);
        EXPECT_EQ(describe_differences(actual, expected_after(points_drawn_by(pass))), "");
    }
    EXPECT_EQ(pending_error.load(), 0u);
}

// The routine's entry ends the program for an error-handler jump (status
// 99, there is no handler) before the chain restore could take a state file
// over: the file the command line names is still there afterwards.
TEST(MainRoutineEntry, AnErrorJumpEndsTheProgramBeforeTheChainRestore) {
    char pattern[] = "/tmp/main_routine_test_XXXXXX";
    const std::string directory = mkdtemp(pattern);
    const std::string state = directory + "/chain123.tmp";
    std::ofstream(state) << "left for the restore";
    const auto enter_after_an_error = [&] {
        char name[] = "animation";
        char marker[] = "(unique-tag:=/@*$+-)chain123.tmp";
        char* argv[] = {name, marker, nullptr};
        init_runtime_state(2, argv);
        if (chdir(directory.c_str()) != 0) std::_Exit(3);
        error_jump_flag.store(1);
        main_routine();
        std::_Exit(4);
    };
    EXPECT_EXIT(enter_after_an_error(), ::testing::ExitedWithCode(99), "");
    EXPECT_TRUE(std::filesystem::exists(state));
    std::filesystem::remove_all(directory);
}

}  // namespace
