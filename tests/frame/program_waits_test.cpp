// Waits of the program thread end when the runtime stops: the program thread
// parks, as at a checkpoint, so the orderly shutdown can go on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

#include "runtime/display/window.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/frame/process_context.h"
#include "runtime/frame/threads.h"
#include "runtime/runtime.h"
#include "runtime/text/text_output.h"

using namespace basic_runtime;

namespace {

struct wait_case {
    const char* what;
    std::function<void()> prepare;  // sets up what the wait waits for
    std::function<void()> wait;     // a statement that waits on the program thread
};

// Each case runs in a process of its own: the program thread parks for good.
// A helper asks for the stop while the statement waits, and reports whether
// the program thread parked (0), or not within a generous time (3); a wait
// that returns instead of parking ends with 2.
TEST(ProgramWaits, AStopWhileTheProgramWaitsParksIt) {
    const wait_case cases[] = {
        {"window x before the window exists", [] { main_window.window_created = 0; },
         [] { window_x_function(); }},
        {"window y before the window exists", [] { main_window.window_created = 0; },
         [] { window_y_function(); }},
        {"centring the window before it exists", [] { main_window.window_created = 0; },
         [] { move_window(0, 0, 1); }},
        {"window x while the window thread has not answered",
         [] { main_window.window_created = 1; }, [] { window_x_function(); }},
        {"printer output while the flush check runs", [] { printer.printer_busy = 1; },
         [] { printer_print(string_new(0, 1), 0); }},
        {"END's console prompt with no key coming",
         [] {
             process_context.console_option = 1;
             main_window.screen_hidden = 1;
             // Standard input stays open and empty.
             int input[2];
             if (pipe(input) != 0 || dup2(input[0], STDIN_FILENO) < 0) std::_Exit(4);
         },
         [] { end_statement(); }},
    };
    for (const wait_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                set_current_thread(runtime_thread::program);
                c.prepare();
                std::thread([] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    lifecycle.stopping = 1;
                    for (int i = 0; i < 2000 && (lifecycle.thread_end_bits.load() & 1) == 0; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    std::_Exit((lifecycle.thread_end_bits.load() & 1) != 0 ? 0 : 3);
                }).detach();
                c.wait();
                std::_Exit(2);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
