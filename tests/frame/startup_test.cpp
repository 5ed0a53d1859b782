// Start-up helpers: the command string and the executable's directory.
#include "runtime/frame/startup.h"

#include <gtest/gtest.h>

#include <string>

#include "support/string_text.h"
namespace {

// argv[0] is left out and an empty argument still adds its separating space, so {prog, "", a}
// gives " a".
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
        // A local copy, since c is const and argv.data() would otherwise give char* const*.
        auto argv = c.argv;
        rt_string* s = join_arguments(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(text_of(s), c.expected);
        EXPECT_EQ(s->temporary, 0) << "a permanent string";
        string_free(s);
    }
}

// Only the last slash splits the path: colons and backslashes stay in the directory, and a file at
// the root keeps "/".
TEST(Startup, DirectoryOfTheExecutable) {
    EXPECT_EQ(directory_of_executable("/usr/local/bin/prog"), "/usr/local/bin");
    EXPECT_EQ(directory_of_executable("/prog"), "/");
    EXPECT_EQ(directory_of_executable("/home/a:b/c\\d/prog"), "/home/a:b/c\\d");
}

}  // namespace
