// The program at the edges of its process: started where there is no X
// display to open, losing its X server while it runs, and asked to end by a
// signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "x_session.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// A file for the program's standard error, named after the test.
std::string error_file(const std::string& what) {
    return "process_edges_" + what + "_" + std::to_string(getpid()) + ".txt";
}

std::string program_name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A display number no server listens on.
std::string unused_display() {
    for (int n = 900;; ++n) {
        struct stat info;
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (stat(socket.c_str(), &info) != 0 && stat(lock.c_str(), &info) != 0)
            return ":" + std::to_string(n);
    }
}

// Without a display the program says in one line what is missing and how to
// run it without a screen, and ends with status 69 before it starts anything.
TEST(ProcessEdges, StartingWithoutADisplaySaysSoInOneLine) {
    const std::string absent = unused_display();
    const std::string advice =
        "; the program shows a window and needs one. To run it without a screen, start it under "
        "Xvfb: xvfb-run -a " ANIMATION_PATH;
    const struct {
        const char* what;
        std::optional<std::string> display;
        std::string line;
    } cases[] = {
        {"unset", std::nullopt, "animation: no X display to open (DISPLAY is not set)" + advice},
        {"absent", absent, "animation: cannot open the X display \"" + absent + "\"" + advice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string errors = error_file(c.what);
        ProgramUnderTest program(ANIMATION_PATH, {}, {{{"DISPLAY", c.display}}, errors});
        const auto status = program.wait_for_exit(20s);
        ASSERT_TRUE(status) << "still running without a display";
        EXPECT_EQ(*status, 69);
        EXPECT_EQ(lines_of(errors), std::vector<std::string>{c.line});
        unlink(errors.c_str());
    }
}

// An X server of the test's own, which the test may take away.
class PrivateDisplay {
  public:
    // Extra arguments go to the server (for example to leave out an extension).
    explicit PrivateDisplay(const std::vector<std::string>& server_arguments = {}) {
        int ready[2];
        if (pipe(ready) != 0) throw std::runtime_error("no pipe");
        // The server writes its display number to the pipe once it takes connections.
        std::string fd = std::to_string(ready[1]);
        std::vector<std::string> words{"Xvfb",       "-displayfd", fd,    "-screen", "0",
                                       "640x480x24", "-nolisten",  "tcp", "-noreset"};
        words.insert(words.end(), server_arguments.begin(), server_arguments.end());
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int failed = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        if (failed != 0) {
            close(ready[0]);
            throw std::runtime_error("cannot start Xvfb");
        }
        std::string number;
        char c;
        while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        if (number.empty()) throw std::runtime_error("Xvfb gave no display number");
        name_ = ":" + number;
    }
    ~PrivateDisplay() { take_away(); }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    const std::string& name() const { return name_; }

    // The server ends at once, as a crashed or killed server would.
    void take_away() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    std::string name_;
};

// Losing the server stops the program in order on whichever threads notice
// (the window's, the housekeeping loop's key-state reads, the program's error
// dialog), says so in one line and ends with status 74, whether or not the
// program polls for exit.
TEST(ProcessEdges, LosingTheDisplayStopsTheProgramInOrder) {
    const struct {
        const char* what;
        std::string path;
        const char* window;  // shown once the program runs
    } cases[] = {
        {"animation", ANIMATION_PATH, "Untitled"},
        {"polling", TEST_PROGRAM_DIR "/break_key", "Untitled"},
        {"dialog", TEST_PROGRAM_DIR "/error_dialog", "Unhandled Error #53"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateDisplay server;
        const std::string errors = error_file(c.what);
        ProgramUnderTest program(c.path, {}, {{{"DISPLAY", server.name()}}, errors});
        {
            // Closed before the server goes, or the test would lose it too.
            XSession x(server.name());
            ASSERT_TRUE(x.find_window(program.pid(), c.window, 15s)) << "never showed " << c.window;
        }
        server.take_away();
        const auto status = program.wait_for_exit(20s);
        ASSERT_TRUE(status) << "still running without its server";
        EXPECT_EQ(*status, 74);
        const std::string line = program_name_of(c.path) +
                                 ": lost the connection to the X display \"" + server.name() +
                                 "\"; the program was stopped.";
        EXPECT_EQ(lines_of(errors), std::vector<std::string>{line});
        unlink(errors.c_str());
    }
}

// A display without GLX cannot have the window; the window library's fatal
// error stops the program in order, after one line, with status 1 (it called
// exit() under the running threads).
TEST(ProcessEdges, AWindowThatCannotBeMadeStopsTheProgramInOrder) {
    PrivateDisplay server({"-extension", "GLX"});
    const std::string errors = error_file("no_glx");
    ProgramUnderTest program(ANIMATION_PATH, {}, {{{"DISPLAY", server.name()}}, errors});
    const auto status = program.wait_for_exit(20s);
    ASSERT_TRUE(status) << "still running without a window";
    EXPECT_EQ(*status, 1);
    const auto lines = lines_of(errors);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("animation: the window cannot be made: ", 0), 0u) << lines[0];
    unlink(errors.c_str());
}

// Whether the process has a thread of that name, waiting up to the limit.
bool wait_for_thread(int pid, const std::string& name, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        std::error_code error;
        for (const auto& task :
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
            std::ifstream comm(task.path() / "comm");
            std::string thread;
            if (std::getline(comm, thread) && thread == name) return true;
        }
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

// SIGINT is the break key, SIGTERM and SIGHUP the close button: the program
// shuts down in order with the close button's status, or, when it polls for
// exit, receives the request bits (break_key exits with 40 + the bits). A
// program waiting for a window that never comes ends as well.
TEST(ProcessEdges, StopSignalsEndTheProgramAsTheWindowWould) {
    const std::string break_key = TEST_PROGRAM_DIR "/break_key";
    const std::string hidden_position = TEST_PROGRAM_DIR "/hidden_position";
    const struct {
        int signal;
        std::string path;
        bool has_window;
        int status;
    } cases[] = {
        {SIGTERM, ANIMATION_PATH, true, 0},   {SIGHUP, ANIMATION_PATH, true, 0},
        {SIGINT, ANIMATION_PATH, true, 0},    {SIGTERM, break_key, true, 41},
        {SIGHUP, break_key, true, 41},        {SIGINT, break_key, true, 42},
        {SIGTERM, hidden_position, false, 0},
    };
    XSession x;
    for (const auto& c : cases) {
        SCOPED_TRACE(program_name_of(c.path) + " " + strsignal(c.signal));
        ProgramUnderTest program(c.path);
        // Running: the worker threads are there (a hidden program has no window).
        ASSERT_TRUE(wait_for_thread(program.pid(), "housekeeping", 15s));
        if (c.has_window) { ASSERT_TRUE(x.find_window(program.pid(), "Untitled", 15s)); }
        kill(program.pid(), c.signal);
        const auto status = program.wait_for_exit(15s);
        ASSERT_TRUE(status) << "still running after the signal";
        EXPECT_EQ(*status, c.status);
    }
}

}  // namespace
