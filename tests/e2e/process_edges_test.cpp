// The program at the edges of its process: started where there is no X
// display to open.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "x_session.h"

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

}  // namespace
