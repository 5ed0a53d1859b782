// Starting programs: words of a command, executables and documents, exit
// codes of programs waited for, and giving up a wait.
#include "runtime/platform/launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "support/process_watch.h"

using namespace basic_runtime;

namespace {

TEST(LaunchWords, SplitAtSpacesOutsideDoubleQuotes) {
    struct split_case {
        const char* text;
        std::vector<std::string> words;
    };
    const split_case cases[] = {
        {"", {}},
        {"   ", {}},
        {"ls", {"ls"}},
        {"a b  c", {"a", "b", "c"}},
        {"  lead trail  ", {"lead", "trail"}},
        {"\"/tmp/a b/s.sh\" -q", {"/tmp/a b/s.sh", "-q"}},
        {"x \"\" y", {"x", "", "y"}},
        {"pre\"mid dle\"post end", {"premid dlepost", "end"}},
        {"\"unclosed rest", {"unclosed rest"}},
        {"tab\tstays", {"tab\tstays"}},
    };
    for (const split_case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(split_command_words(c.text), c.words);
    }
}

TEST(LaunchNames, ExecutablesByPathOrOnPathAndDocuments) {
    char pattern[] = "/tmp/launch_test_XXXXXX";
    const std::string directory = mkdtemp(pattern);
    const std::string program = directory + "/program";
    const std::string text = directory + "/notes.txt";
    std::ofstream(program) << "#!/bin/sh\n";
    std::ofstream(text) << "notes\n";
    chmod(program.c_str(), 0755);
    chmod(text.c_str(), 0644);

    struct name_case {
        std::string name;
        bool executable;
        bool document;
    };
    const name_case cases[] = {
        {"sh", true, false},  // found on PATH
        {"/bin/sh", true, false},
        {program, true, false},
        {text, false, true},
        {directory, false, true},
        {"no-such-program-anywhere", false, false},
        {directory + "/missing", false, false},
        {"", false, false},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names_executable(c.name), c.executable);
        EXPECT_EQ(names_document(c.name), c.document);
    }
    // A bare name is looked up on PATH only, not in the current directory.
    const std::string here = std::filesystem::current_path();
    ASSERT_EQ(chdir(directory.c_str()), 0);
    EXPECT_FALSE(names_executable("program"));
    ASSERT_EQ(chdir(here.c_str()), 0);
    std::filesystem::remove_all(directory);
}

TEST(LaunchWaiting, ExitCodesAsShellsReportThem) {
    struct exit_case {
        std::vector<std::string> argv;
        bool started;
        int32_t exit_code;
    };
    const exit_case cases[] = {
        {{"true"}, true, 0},
        {{"false"}, true, 1},
        {{"sh", "-c", "exit 7"}, true, 7},
        {{"sh", "-c", "exit 255"}, true, 255},
        {{"sh", "-c", "kill -TERM $$"}, true, 128 + 15},
        {{"/no/such/program"}, false, 0},
        {{"no-such-program-anywhere"}, false, 0},
        {{}, false, 0},
    };
    for (const exit_case& c : cases) {
        SCOPED_TRACE(c.argv.empty() ? "(no words)" : c.argv.back());
        const launch_result result = run_waiting({c.argv, true, {}});
        EXPECT_EQ(result.started, c.started);
        if (c.started) { EXPECT_EQ(result.exit_code, c.exit_code); }
    }
}

TEST(LaunchWaiting, GivingUpSendsTheProgramSigterm) {
    int asked = 0;
    const launch_result result =
        run_waiting({{"sleep", "600"}, true, [&] { return ++asked >= 3; }});
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exit_code, 128 + 15);
    EXPECT_EQ(asked, 3);
}

// What a command started in the background dies with it when the wait is
// given up: the signal goes to the command's whole process group.
TEST(LaunchWaiting, GivingUpEndsWhatTheProgramStarted) {
    char pattern[] = "/tmp/launch_test_XXXXXX";
    const std::string directory = mkdtemp(pattern);
    const std::string pid_file = directory + "/grandchild";
    const auto grandchild = [&]() -> pid_t {
        std::ifstream in(pid_file);
        pid_t pid = 0;
        in >> pid;
        return pid;
    };
    const launch_result result =
        run_waiting({interpreter_argv("sleep 600 & echo $! > " + pid_file + ".new && mv " +
                                      pid_file + ".new " + pid_file + "; wait"),
                     true, [&] { return grandchild() != 0; }});
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exit_code, 128 + 15);
    ASSERT_NE(grandchild(), 0);
    EXPECT_TRUE(process_ends(grandchild())) << "the command's own child outlived the stop";
    std::filesystem::remove_all(directory);
}

// The runtime ignores SIGPIPE and SIGXFSZ (so that writes fail with EPIPE and
// EFBIG instead); programs it starts get them back at their defaults.
TEST(LaunchWaiting, ProgramsGetTheDefaultSignalHandling) {
    EXPECT_EXIT(
        {
            signal(SIGPIPE, SIG_IGN);
            signal(SIGXFSZ, SIG_IGN);
            // Bits 13 (SIGPIPE) and 25 (SIGXFSZ) of the mask of ignored signals.
            const launch_result result = run_waiting(
                {interpreter_argv("mask=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status); "
                                  "test $(( 0x$mask & ((1 << 12) | (1 << 24)) )) -eq 0"),
                 true,
                 {}});
            std::_Exit(result.started && result.exit_code == 0 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(LaunchWaiting, ChildrenGetNoneOfOurDescriptors) {
    // A descriptor left inheritable on purpose: the child must not see it.
    const int inheritable = dup(STDIN_FILENO);
    ASSERT_GE(inheritable, 3);
    const std::string check = "test ! -e /proc/self/fd/" + std::to_string(inheritable);
    EXPECT_EQ(run_waiting({{"sh", "-c", check}, true, {}}).exit_code, 0);
    close(inheritable);
}

TEST(LaunchDetached, StartFailsForAMissingProgram) {
    EXPECT_FALSE(start_detached({"no-such-program-anywhere"}, true));
    EXPECT_FALSE(start_detached({}, true));
}

}  // namespace
