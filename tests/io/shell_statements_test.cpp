// SHELL in its six forms and run program, with real processes in a scratch
// directory: how a command is read and started, exit codes, waiting or not,
// hidden output, shell_running, full screen, and the empty-command errors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "runtime/api/program.h"
#include "runtime/api/system.h"
#include "runtime/display/presenter.h"
#include "runtime/frame/edition.h"
#include "runtime/frame/housekeeping_flags.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/io/shell_commands.h"
#include "runtime/platform/message_box.h"
#include "support/string_fixture.h"
#include "support/string_text.h"

namespace {

using namespace std::chrono_literals;

// Each test gets a fresh scratch directory under /tmp holding two executable scripts. The scripts
// record their argument count and arguments in "out" and exit with 3, so tests can check both the
// exit code and the words a program received.
class ShellFixture : public StringFixture {
  protected:
    void SetUp() override {
        // A skip in SetUp also skips StringFixture::SetUp, which is why TearDown returns early in
        // the same edition instead of tearing down what was never set up.
        if constexpr (hosted_edition) GTEST_SKIP() << "the hosted edition starts no programs";
        StringFixture::SetUp();
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable array
        // rather than a string literal.
        char pattern[] = "/tmp/shell_test_XXXXXX";
        directory_ = mkdtemp(pattern);
        // Waits until the file "go" exists, then writes its arguments, one a
        // line after their count, to "out", and exits with 3.
        put_script("waiter.sh", "while [ ! -e \"" + path("go") +
                                    "\" ]; do sleep 0.02; done\n"
                                    "printf '%s\\n' \"$#\" \"$@\" > \"" +
                                    path("out") + "\"\nexit 3\n");
        // The space in this name checks that a quoted path reaches the program whole. Unlike
        // waiter.sh, it writes "out" at once.
        put_script("my script.sh",
                   "printf '%s\\n' \"$#\" \"$@\" > \"" + path("out") + "\"\nexit 3\n");
    }
    void TearDown() override {
        if constexpr (hosted_edition) return;
        // Removes both scripts and every file the test created, including "go", "out" and
        // "captured".
        std::filesystem::remove_all(directory_);
        StringFixture::TearDown();
    }

    std::string path(const std::string& name) const { return directory_ + "/" + name; }
    bool exists(const std::string& name) const { return access(path(name).c_str(), F_OK) == 0; }
    std::string contents(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        // Reads the file as raw bytes; a file that does not exist opens a failed stream and yields
        // an empty string.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void put_script(const std::string& name, const std::string& body) const {
        // The temporary stream is destroyed at the end of this statement, so the script is flushed
        // and closed before chmod runs and before any test starts it.
        std::ofstream(path(name)) << "#!/bin/sh\n" << body;
        chmod(path(name).c_str(), 0755);
    }
    // Polls with a generous limit: other processes start slowly on a loaded machine.
    bool appears(const std::string& name) const {
        // 3000 polls of 10 ms allow about 30 seconds.
        for (int i = 0; i < 3000 && !exists(name); ++i) std::this_thread::sleep_for(10ms);
        return exists(name);
    }
    // Creating "go" ends waiter.sh's sleep loop, so it then writes "out" and exits.
    void release_waiter() const { std::ofstream(path("go")) << "go\n"; }

    std::string directory_;
};

// The cases show the split drops only the first space outside quotes. "a  b" keeps " b" as rest, a
// leading space leaves the first word empty, and quotes stay part of the first word.
TEST(ShellCommands, FirstWordSplitsAtTheFirstSpaceOutsideQuotes) {
    struct split_case {
        const char* command;
        const char* first;
        const char* rest;
    };
    const split_case cases[] = {
        {"notepad readme.txt", "notepad", "readme.txt"},
        {"dir /w", "dir", "/w"},
        {"\"/opt/my tools/run\" -q", "\"/opt/my tools/run\"", "-q"},
        {"ls", "ls", ""},
        {"\"a b\"", "\"a b\"", ""},
        {" ls", "", "ls"},
        {"a  b", "a", " b"},
        {"say \"x y\" z", "say", "\"x y\" z"},
    };
    for (const split_case& c : cases) {
        SCOPED_TRACE(c.command);
        const command_split split = split_first_word(c.command);
        EXPECT_EQ(split.first, c.first);
        EXPECT_EQ(split.rest, c.rest);
    }
}

// interpreter_only matches the whole text against shell builtin names and is case-sensitive: "CD"
// and "cd /tmp" both fail.
TEST(ShellCommands, WhatOnlyTheShellCanRead) {
    for (const char* name : {"cd", "export", "set", "source", ".", "alias", "exit", "if", "for",
                             "while", "case", "umask"})
        EXPECT_TRUE(interpreter_only(name)) << name;
    for (const char* name : {"ls", "true", "echo", "CD", "cd /tmp", ""})
        EXPECT_FALSE(interpreter_only(name)) << name;

    struct syntax_case {
        const char* command;
        bool shell;
    };
    // Plain words and double-quoted arguments run directly. Any pipe, separator, redirection,
    // expansion, glob, tilde, single quote, backslash, comment, tab, newline, assignment prefix,
    // grouping, negation or unclosed double quote sends the text through the shell.
    const syntax_case cases[] = {
        {"ls -l /tmp", false}, {"cp \"a b\" c", false}, {"run --size=3", false}, {"a | b", true},
        {"a & b", true},       {"a; b", true},          {"a < in", true},        {"a > out", true},
        {"(a)", true},         {"echo $HOME", true},    {"echo `id`", true},     {"a\\ b", true},
        {"ls *.txt", true},    {"ls ?", true},          {"ls [ab]", true},       {"ls ~", true},
        {"echo 'x y'", true},  {"a # note", true},      {"a\nb", true},          {"a\tb", true},
        {"X=1 env", true},     {"say \"open", true},    {"{ a; }", true},        {"! a", true},
    };
    for (const syntax_case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(has_shell_syntax(c.command), c.shell);
    }
}

TEST_F(ShellFixture, ExitCodesOfTheWaitingFunctions) {
    struct exit_case {
        std::string command;
        int32_t exit_code;
    };
    const exit_case cases[] = {
        {"true", 0},
        {"false", 1},
        {"sh -c \"exit 7\"", 7},                    // a program with quoted arguments
        {"exit 7", 7},                              // a builtin: through the shell
        {"\"" + path("my script.sh") + "\" a", 3},  // a quoted path with a space
        {path("my script.sh"), 3},                  // the whole text names the program
        {"echo hi > " + path("redirected"), 0},     // shell syntax: through the shell
        {"no-such-program-anywhere", 127},          // the shell's "not found"
    };
    // Each command runs through both waiting functions, and both must return the same exit code.
    for (const exit_case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(shell_function(temp_of(c.command), 1), c.exit_code);
        EXPECT_EQ(shell_hidden_function(temp_of(c.command)), c.exit_code);
        // A nonzero exit code, even the shell's 127, raises no error.
        EXPECT_EQ(pending_error.load(), 0u);
    }
    // The redirection was carried out by the shell, so the file holds echo's output.
    EXPECT_EQ(contents("redirected"), "hi\n");
}

TEST_F(ShellFixture, QuotedPathAndArgumentsReachTheProgramAsWords) {
    // Traced: the words are one, "two three", an empty "", and x"y z" joined into xy z; the
    // doubled space adds no word, so the count is 4.
    const std::string command = "\"" + path("my script.sh") + "\" one \"two three\"  \"\" x\"y z\"";
    EXPECT_EQ(shell_hidden_function(temp_of(command)), 3);
    EXPECT_EQ(contents("out"), "4\none\ntwo three\n\nxy z\n");
}

TEST_F(ShellFixture, AnEmptyFirstWordStartsNothing) {
    // A leading space leaves the first word empty: nothing runs, and the
    // visible function answers 0, the hidden one 1.
    const std::string command = " touch " + path("ran");
    // Also checks that the statement forms run nothing for the same text.
    EXPECT_EQ(shell_function(temp_of(command), 1), 0);
    EXPECT_EQ(shell_hidden_function(temp_of(command)), 1);
    shell_statement(temp_of(command), 1);
    shell_hidden(temp_of(command), shell_command_given);
    EXPECT_FALSE(exists("ran"));
    EXPECT_EQ(pending_error.load(), 0u);
}

// With an empty command, each hidden form and the don't-wait form hidden by shell_other_option set
// error 5. So does a hidden statement called without shell_command_given.
TEST_F(ShellFixture, EmptyHiddenCommandsAreIllegalFunctionCalls) {
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"hidden statement", [] { shell_hidden(temp_of(""), shell_command_given); }},
        {"hidden statement without a command", [] { shell_hidden(nullptr, 0); }},
        {"hidden function", [] { shell_hidden_function(temp_of("")); }},
        {"hidden don't-wait", [] { shell_hidden_no_wait(temp_of(""), shell_command_given); }},
        {"don't-wait, hidden by its flag",
         [] { shell_no_wait(temp_of(""), shell_command_given | shell_other_option); }},
    };
    for (const auto& [what, call] : cases) {
        SCOPED_TRACE(what);
        // Cleared before each case so one case's error cannot pass for the next.
        pending_error = 0;
        call();
        EXPECT_EQ(pending_error.load(), 5u);
    }
    // Cleared again so the error does not leak into later tests that share the pending_error
    // global.
    pending_error = 0;
}

// shell_other_option flips a form: it makes the hidden statement stop waiting and the don't-wait
// form hide output. All four must return while waiter.sh is still blocked.
TEST_F(ShellFixture, DontWaitFormsReturnWhileTheCommandRuns) {
    const std::string command = path("waiter.sh") + " started";
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"don't-wait", [&] { shell_no_wait(temp_of(command), shell_command_given); }},
        {"hidden don't-wait", [&] { shell_hidden_no_wait(temp_of(command), shell_command_given); }},
        {"hidden, not waiting by its flag",
         [&] { shell_hidden(temp_of(command), shell_command_given | shell_other_option); }},
        {"don't-wait, hidden by its flag",
         [&] { shell_no_wait(temp_of(command), shell_command_given | shell_other_option); }},
    };
    for (const auto& [what, call] : cases) {
        SCOPED_TRACE(what);
        // Removing "go" and "out" first makes waiter.sh block again and makes appears wait for
        // this run's output.
        std::filesystem::remove(path("go"));
        std::filesystem::remove(path("out"));
        call();
        // The command cannot have finished: it waits for "go".
        EXPECT_FALSE(exists("out"));
        // Don't-wait forms never set shell_running.
        EXPECT_EQ(housekeeping_flags.shell_running.load(), shell_wait::none);
        release_waiter();
        EXPECT_TRUE(appears("out"));
        EXPECT_EQ(pending_error.load(), 0u);
    }
}

// The watcher records the first value other than none that it sees in shell_running. It must
// release the waiter whether or not it sees one, or the waiting call would block for good; after
// about 30 seconds it releases anyway.
TEST_F(ShellFixture, ShellRunningIsSetExactlyWhileAWaitingFormWaits) {
    const std::pair<const char*, std::function<void(const std::string&)>> cases[] = {
        {"statement", [](const std::string& c) { shell_statement(temp_of(c), 1); }},
        {"function", [](const std::string& c) { shell_function(temp_of(c), 1); }},
        {"hidden statement",
         [](const std::string& c) { shell_hidden(temp_of(c), shell_command_given); }},
        {"hidden function", [](const std::string& c) { shell_hidden_function(temp_of(c)); }},
    };
    for (const auto& [what, call] : cases) {
        SCOPED_TRACE(what);
        std::filesystem::remove(path("go"));
        std::atomic<shell_wait> seen{shell_wait::none};
        std::thread watcher([&] {
            for (int i = 0; i < 3000 && seen == shell_wait::none; ++i) {
                seen = housekeeping_flags.shell_running.load();
                std::this_thread::sleep_for(10ms);
            }
            release_waiter();
        });
        // Blocks until the watcher creates "go".
        call(path("waiter.sh"));
        watcher.join();
        EXPECT_EQ(seen.load(), shell_wait::starting);
        // shell_running must be back to none once the call returns.
        EXPECT_EQ(housekeeping_flags.shell_running.load(), shell_wait::none);
    }
}

TEST_F(ShellFixture, HiddenCommandsWriteNothingToOurOutput) {
    // Standard output and error go to a file for the duration.
    fflush(stdout);
    fflush(stderr);
    // Duplicates of the original descriptors let the real output be restored afterwards.
    const int saved_out = dup(STDOUT_FILENO);
    const int saved_err = dup(STDERR_FILENO);
    const int capture = ::open(path("captured").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(capture, 0);
    // Child processes inherit these descriptors, so anything a command writes to standard output
    // or error reaches the capture file unless the command's output is hidden.
    dup2(capture, STDOUT_FILENO);
    dup2(capture, STDERR_FILENO);
    shell_hidden_function(temp_of("echo hidden-out"));
    shell_hidden(temp_of("echo hidden-err >&2"), shell_command_given);
    shell_function(temp_of("echo visible-out"), 1);
    dup2(saved_out, STDOUT_FILENO);
    dup2(saved_err, STDERR_FILENO);
    close(capture);
    close(saved_out);
    close(saved_err);
    // Only the visible command's echo may appear; the hidden ones wrote neither to output nor to
    // error.
    EXPECT_EQ(contents("captured"), "visible-out\n");
}

TEST_F(ShellFixture, VisibleWaitingFormsLeaveFullScreenWhileTheCommandRuns) {
    // The window thread's part, played by a thread: it applies each request
    // and notes the mode it applied.
    std::vector<int32_t> applied;
    std::atomic<bool> done{false};
    presenter.fullscreen_mode = 2;
    presenter.fullscreen_request = -1;
    std::thread window([&] {
        while (!done) {
            // exchange(-1) consumes the request, so each one is applied once.
            const int32_t request = presenter.fullscreen_request.exchange(-1);
            if (request >= 0) {
                applied.push_back(request);
                presenter.fullscreen_mode = request;
            }
            std::this_thread::sleep_for(1ms);
        }
    });
    // The hidden function must make no request; the visible one must leave full screen with 0 and
    // then restore the earlier mode 2.
    EXPECT_EQ(shell_hidden_function(temp_of("true")), 0);
    EXPECT_EQ(shell_function(temp_of("true"), 1), 0);
    done = true;
    window.join();
    EXPECT_EQ(applied, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(presenter.fullscreen_mode.load(), 2);
    // Restores the shared presenter state for later tests.
    presenter.fullscreen_mode = 0;
    presenter.fullscreen_request = -1;
}

TEST_F(ShellFixture, NothingStartsWhileAnErrorIsPending) {
    // With error 5 pending, the function returns 0, the other forms start nothing, and the error
    // is left as it was.
    pending_error = 5;
    EXPECT_EQ(shell_function(temp_of("touch " + path("ran")), 1), 0);
    shell_hidden_no_wait(temp_of("touch " + path("ran")), shell_command_given);
    run_program(temp_of("touch " + path("ran")));
    EXPECT_EQ(pending_error.load(), 5u);
    pending_error = 0;
    EXPECT_FALSE(exists("ran"));
}

// A program that cannot start, including an empty command, sets error 53 and does not request a
// stop.
TEST_F(ShellFixture, RunProgramThatCannotStartIsFileNotFound) {
    for (const std::string& command :
         {std::string("/no/such/program"), std::string("no-such-program-anywhere with words"),
          path("missing") + " x", std::string("")}) {
        SCOPED_TRACE(command);
        pending_error = 0;
        run_program(temp_of(command));
        EXPECT_EQ(pending_error.load(), 53u);
        EXPECT_EQ(lifecycle.stop_requested.load(), 0);
    }
    pending_error = 0;
}

TEST_F(ShellFixture, RunProgramStartsTheProgramAndStopsThisOne) {
    // Parks the program thread for good, so it runs in a process of its own
    // (which runs this test again from the start: the scratch directory
    // comes through the environment). A helper reports whether the stop was
    // requested once the thread parked.
    setenv("SHELL_TEST_DIRECTORY", directory_.c_str(), 0);  // the re-run keeps the first one
    // The block runs in a child process. Reaching _Exit(2) means run_program returned, which fails
    // the test.
    EXPECT_EXIT(
        {
            const std::string directory = getenv("SHELL_TEST_DIRECTORY");
            if (directory != directory_) std::filesystem::remove_all(directory_);
            std::thread([] {
                // Waits up to about 30 seconds for bit 0 of thread_end_bits, which the child takes
                // as the program thread having parked.
                for (int i = 0; i < 3000 && (lifecycle.thread_end_bits.load() & 1) == 0; ++i)
                    std::this_thread::sleep_for(10ms);
                // _Exit ends the child without running destructors or exit handlers. Code 0 means
                // the thread parked with stop_requested equal to 1.
                std::_Exit((lifecycle.thread_end_bits.load() & 1) != 0 &&
                                   lifecycle.stop_requested.load() == 1
                               ? 0
                               : 3);
            }).detach();
            run_program(temp_of(directory + "/waiter.sh new program"));
            std::_Exit(2);
        },
        ::testing::ExitedWithCode(0), "");
    // Keeps later tests from inheriting the directory.
    unsetenv("SHELL_TEST_DIRECTORY");
    // The new program outlived the process that started it.
    release_waiter();
    // Polls until the last line is written, since waiter.sh may still be writing "out".
    for (int i = 0; i < 3000 && contents("out").find("program\n") == std::string::npos; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(contents("out"), "2\nnew\nprogram\n");
}

// Without StringFixture, each child sets up its own string storage. The responder copies the
// dialog text to standard error so the death test can match the message.
TEST(ShellHostedEdition, EveryFormEndsTheProgramWithCriticalError262) {
    if constexpr (!hosted_edition) GTEST_SKIP() << "only the hosted edition refuses";
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"statement", [] { shell_statement(temp_of("true"), 1); }},
        {"function", [] { shell_function(temp_of("true"), 1); }},
        {"hidden statement", [] { shell_hidden(temp_of("true"), shell_command_given); }},
        {"hidden function", [] { shell_hidden_function(temp_of("true")); }},
        {"don't-wait", [] { shell_no_wait(temp_of("true"), shell_command_given); }},
        {"hidden don't-wait", [] { shell_hidden_no_wait(temp_of("true"), shell_command_given); }},
        {"run program", [] { run_program(temp_of("true")); }},
    };
    for (const auto& [what, call] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EXIT(
            {
                init_string_storage();
                set_dialog_responder([](const DialogRequest& request) {
                    std::fprintf(stderr, "%s\n", request.text.c_str());
                    // Answering the dialog lets the critical error run to its end, which the test
                    // expects to exit with code 0.
                    return static_cast<int>(answer_ok);
                });
                call();
                std::_Exit(2);
            },
            ::testing::ExitedWithCode(0), "Function unavailable in this edition");
    }
}

}  // namespace
