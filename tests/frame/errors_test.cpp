// Error numbers, the unhandled-error dialog and critical errors.
#include "runtime/api/errors.h"
#include "runtime/api/files.h"
#include "runtime/api/program.h"
#include "runtime/api/strings.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/errors.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "runtime/display/software_frame.h"
#include "runtime/display/window.h"
#include "runtime/frame/checkpoint.h"
#include "runtime/frame/display_lock.h"
#include "runtime/frame/housekeeping_flags.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/frame/threads.h"
#include "runtime/io/file_statements.h"
#include "runtime/session/housekeeping.h"
#include "support/dialog_script.h"
#include "support/string_text.h"

using namespace basic_runtime;

namespace {

class ErrorsTest : public ::testing::Test {
  protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        pending_error = 0;
        event_flag = 0;
        retry_flag = 0;
    }
};

TEST_F(ErrorsTest, DialogTextsForAnErrorInTheMainModule) {
    auto texts = format_error_dialog(53, 12, 0, nullptr);
    EXPECT_EQ(texts.body, "Line: 12 (in main module)\nFile not found\nContinue?");
    EXPECT_EQ(texts.caption, "Unhandled Error #53");
}

TEST_F(ErrorsTest, DialogTextsUseTheIncludedFileWhenGiven) {
    auto texts = format_error_dialog(5, 40, 7, "lib.bi");
    EXPECT_EQ(texts.body, "Line: 7 (in lib.bi)\nIllegal function call\nContinue?");
}

TEST_F(ErrorsTest, MemoryBlockErrorsHaveNoQuestionAndACriticalCaption) {
    auto texts = format_error_dialog(300, 3, 0, nullptr);
    EXPECT_EQ(texts.body, "Line: 3 (in main module)\nMemory region out of range");
    EXPECT_EQ(texts.caption, "Critical Error #300");
}

TEST_F(ErrorsTest, MessagesByNumber) {
    const struct {
        uint32_t number;
        const char* message;
    } cases[] = {{1, "NEXT without FOR"},   {15, "Unprintable error"},
                 {76, "Path not found"},    {258, "Invalid handle"},
                 {11, "Unprintable error"}, {313, "Source and destination memory have been freed"},
                 {0, "Unprintable error"},  {999, "Unprintable error"}};
    for (const auto& c : cases) EXPECT_STREQ(error_message(c.number), c.message) << c.number;
}

TEST_F(ErrorsTest, FirstErrorOfAStatementWins) {
    raise_error(error_code::file_not_found);
    raise_error(error_code::illegal_function_call);
    EXPECT_EQ(pending_error.load(), number(error_code::file_not_found));
    EXPECT_EQ(event_flag.load(), 1);
}

TEST_F(ErrorsTest, ZeroAndNegativeNumbersBecomeIllegalFunctionCall) {
    for (int32_t n : {0, -3}) {
        clear();
        raise_error(n);
        EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call)) << n;
    }
}

TEST_F(ErrorsTest, CriticalErrorsShowTheirBoxAndEndTheProcess) {
    const struct {
        int32_t number;
        const char* caption;
        const char* text;
    } cases[] = {{11, "Critical Error", "Division by zero"},
                 {257, "Critical Error #1", "Out of memory"},
                 {504, "Critical Error #4", "Out of memory"},
                 {262, "Critical Error", "Function unavailable in this edition"},
                 {263, "Critical Error", "Paths/Filename illegal in this edition"},
                 {270, "Critical Error", "_GL command called outside of SUB _GL's scope"},
                 {271, "Critical Error", "END/SYSTEM called within SUB _GL's scope"}};
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                set_dialog_responder([&](const DialogRequest& r) {
                    bool right = r.caption == c.caption && r.text == c.text && r.keep_above &&
                                 r.buttons == DialogButtons::Ok;
                    if (!right) std::_Exit(3);
                    return int{answer_ok};
                });
                raise_error(c.number);
                std::_Exit(2);
            },
            ::testing::ExitedWithCode(0), "")
            << c.number;
    }
}

// Before a fatal box the program thread stops the automatic display, so the
// last drawing is shown behind it. A stand-in for the producer closes the
// stop as the housekeeping loop would.
TEST_F(ErrorsTest, FatalBoxesComeAfterTheAutomaticDisplayStopped) {
    const struct {
        int32_t number;
        bool critical;
    } cases[] = {{257, true}, {516, true}, {300, false}};
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                set_current_thread(runtime_thread::program);
                set_fatal_box_preparation(show_last_frame_before_fatal_box);
                main_window.screen_hidden = 0;
                housekeeping_flags.auto_display = auto_display_state::on;
                std::thread([] {
                    for (;;) {
                        auto requested = auto_display_state::last_frame;
                        housekeeping_flags.auto_display.compare_exchange_strong(
                            requested, auto_display_state::off);
                        std::this_thread::yield();
                    }
                }).detach();
                set_dialog_responder([](const DialogRequest&) {
                    if (housekeeping_flags.auto_display.load() != auto_display_state::off)
                        std::_Exit(3);
                    return int{answer_ok};
                });
                raise_error(c.number);
                if (!c.critical) checkpoint(3, 0, nullptr);
                std::_Exit(2);
            },
            ::testing::ExitedWithCode(0), "")
            << c.number;
    }
}

// Integer division by zero in the program's arithmetic, once trapped, ends it
// with the critical box.
TEST_F(ErrorsTest, DivisionByZeroEndsWithItsCriticalBox) {
    EXPECT_EXIT(
        {
            set_dialog_responder([](const DialogRequest& r) {
                if (r.caption != "Critical Error" || r.text != "Division by zero") std::_Exit(3);
                return int{answer_ok};
            });
            trap_division_by_zero();
            // Both operands unknown to the compiler, so a real division runs.
            volatile int dividend = 1000;
            volatile int zero = 0;
            volatile int quotient = dividend / zero;
            std::_Exit(2 + quotient * 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The division fault is reported from a thread of its own while the faulting
// thread sleeps for good: the box waits on nothing that thread holds. Here
// the faulting thread holds the display handshake, as a program thread does
// in the middle of a screen change, and a lock of its own that the box would
// need if it ran on that thread. Bounded by an alarm: a box that waits for
// ever ends the process with SIGALRM.
TEST_F(ErrorsTest, DivisionByZeroIsReportedAwayFromTheFaultingThread) {
    EXPECT_EXIT(
        {
            alarm(120);
            static std::recursive_mutex held;
            static std::atomic<bool> divided_on_reporting_thread{false};
            static thread_local bool faulting_thread = false;
            set_fatal_box_preparation(show_last_frame_before_fatal_box);
            set_dialog_responder([](const DialogRequest& r) {
                // On the faulting thread the recursive lock would be taken
                // again; on another thread try_lock shows it is still held.
                if (faulting_thread || held.try_lock()) std::_Exit(3);
                if (r.caption != "Critical Error" || r.text != "Division by zero") std::_Exit(5);
                if (divided_on_reporting_thread) std::_Exit(6);
                return int{answer_ok};
            });
            trap_division_by_zero();
            std::thread([] {
                set_current_thread(runtime_thread::program);
                faulting_thread = true;
                const std::lock_guard hold(held);
                display_handshake.lock =
                    display_lock_state::requested;  // a screen change under way
                volatile int dividend = 1000;
                volatile int zero = 0;
                volatile int quotient = dividend / zero;
                divided_on_reporting_thread = true;  // never reached
                std::_Exit(7 + quotient * 0);
            }).detach();
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        },
        ::testing::ExitedWithCode(0), "");
}

// Output the program thread gathered before its division fault still reaches
// the file: the faulting program thread counts as parked.
TEST_F(ErrorsTest, DivisionByZeroWritesOutTheProgramsFiles) {
    char pattern[] = "/tmp/errors_test_XXXXXX";
    std::string directory = mkdtemp(pattern);
    setenv("ERRORS_TEST_DIRECTORY", directory.c_str(),
           0);  // the death test's re-run keeps the first one
    if (const std::string first = std::getenv("ERRORS_TEST_DIRECTORY"); first != directory) {
        std::filesystem::remove_all(directory);
        directory = first;
    }
    const std::string file = directory + "/out.txt";
    EXPECT_EXIT(
        {
            alarm(120);
            init_file_statements();
            set_dialog_responder([](const DialogRequest&) { return int{answer_ok}; });
            trap_division_by_zero();
            std::thread([&] {
                set_current_thread(runtime_thread::program);
                file_open(temp_of(file), 4, 0, 0, 1, -1);  // OPEN FOR OUTPUT AS #1
                file_print(1, temp_of("before the fault"), file_print_new_line);
                if (pending_error != 0) std::_Exit(3);
                volatile int dividend = 1000;
                volatile int zero = 0;
                volatile int quotient = dividend / zero;
                std::_Exit(4 + quotient * 0);
            }).detach();
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        },
        ::testing::ExitedWithCode(0), "");
    unsetenv("ERRORS_TEST_DIRECTORY");
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "before the fault\r");  // PRINT # ends lines with CR LF
    std::filesystem::remove_all(directory);
}

TEST_F(ErrorsTest, CheckpointReportsAndYesContinues) {
    DialogScript script(answer_yes);
    raise_error(error_code::illegal_function_call);
    checkpoint(40, 0, nullptr);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].caption, "Unhandled Error #5");
    EXPECT_EQ(script.shown[0].text, "Line: 40 (in main module)\nIllegal function call\nContinue?");
    EXPECT_EQ(script.shown[0].buttons, DialogButtons::YesNo);
    EXPECT_EQ(pending_error.load(), 0u);
    EXPECT_EQ(retry_flag.load(), 0) << "a failed statement is not repeated";
    EXPECT_EQ(error_place_line(), 40);
}

TEST_F(ErrorsTest, CheckpointRetriesWhenTheHandlerAsksForIt) {
    DialogScript script(answer_yes);
    raise_error(error_code::illegal_function_call);
    retry_request = 1;
    checkpoint(40, 0, nullptr);
    EXPECT_EQ(retry_flag.load(), 1);
    EXPECT_EQ(retry_request.load(), 0);
}

// No ends the program through the orderly stop: the program thread parks and
// the shutdown ends the process with status 0.
TEST_F(ErrorsTest, NoStopsTheProgramThroughTheOrderlyShutdown) {
    EXPECT_EXIT(
        {
            DialogScript script(answer_no);
            lifecycle.thread_end_bits.fetch_or(2);  // no timer thread here
            std::thread([] {
                while (!lifecycle.stop_requested.load()) std::this_thread::yield();
                shutdown_runtime();
            }).detach();
            raise_error(error_code::file_not_found);
            checkpoint(12, 0, nullptr);
            std::_Exit(2);  // never reached: the checkpoint parks
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ErrorsTest, MemoryBlockErrorsEndTheProcessAfterOk) {
    EXPECT_EXIT(
        {
            DialogScript script(answer_ok);
            raise_error(error_code::memory_region_out_of_range);
            checkpoint(3, 0, nullptr);
            std::_Exit(2);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ErrorsTest, OperationsReturnAtOnceWhileAnErrorIsPending) {
    raise_error(error_code::overflow);
    rt_string* file = error_place_include_file();
    EXPECT_EQ(file->length, 0);
    string_free(file);
}

}  // namespace
