// Start-up helpers: the command string and the executable's directory.
#include "runtime/session/startup.h"

#include <gtest/gtest.h>

#include <string>

#include "support/string_text.h"

using namespace basic_runtime;

namespace {

TEST(Startup, CommandStringJoinsArgumentsWithSingleSpaces) {
    char prog[] = "prog", a[] = "a", bc[] = "b c", empty[] = "";
    const struct {
        std::vector<char*> argv;
        const char* expected;
    } cases[] = {
        {{prog}, ""},
        {{prog, a}, "a"},
        {{prog, a, bc}, "a b c"},
        {{prog, empty, a}, " a"},
    };
    for (const auto& c : cases) {
        auto argv = c.argv;
        rt_string* s = join_arguments(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(text_of(s), c.expected);
        EXPECT_EQ(s->temporary, 0) << "a permanent string";
        string_free(s);
    }
}

TEST(Startup, DirectoryOfTheExecutable) {
    EXPECT_EQ(directory_of_executable("/usr/local/bin/prog"), "/usr/local/bin");
    EXPECT_EQ(directory_of_executable("/prog"), "/");
    EXPECT_EQ(directory_of_executable("/home/a:b/c\\d/prog"), "/home/a:b/c\\d");
}

// One line: the program by name, what is missing, and the way to run it
// without a screen with the path it was started by.
TEST(Startup, MissingDisplayMessage) {
    const struct {
        const char* path;
        const char* display;
        const char* expected;
    } cases[] = {
        {"build/bin/animation", "",
         "animation: no X display to open (DISPLAY is not set); the program shows a window and "
         "needs one. To run it without a screen, start it under Xvfb: xvfb-run -a "
         "build/bin/animation"},
        {"./prog", ":7",
         "prog: cannot open the X display \":7\"; the program shows a window and needs one. To "
         "run it without a screen, start it under Xvfb: xvfb-run -a ./prog"},
        {"prog", "host:0",
         "prog: cannot open the X display \"host:0\"; the program shows a window and needs one. "
         "To run it without a screen, start it under Xvfb: xvfb-run -a prog"},
    };
    for (const auto& c : cases) {
        const std::string message = missing_display_message(c.path, c.display);
        EXPECT_EQ(message, c.expected);
        EXPECT_EQ(message.find('\n'), std::string::npos);
    }
}

}  // namespace
