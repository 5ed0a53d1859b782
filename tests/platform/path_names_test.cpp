// Path names split at their last "/".
#include "runtime/platform/path_names.h"

#include <gtest/gtest.h>

using namespace basic_runtime;

namespace {

// Each case names the expected directory and base of one path; with no "/", as in "*.txt", the
// directory part is empty and the base is the whole path.
TEST(PathNames, SplitAtTheLastSlash) {
    const struct {
        const char* path;
        const char* directory;
        const char* base;
    } cases[] = {
        {"*.txt", "", "*.txt"}, {"sub/*.txt", "sub/", "*.txt"}, {"/a/b/c?", "/a/b/", "c?"},
        {"/prog", "/", "prog"}, {"dir/", "dir/", ""},           {"", "", ""},
        {"a\\b", "", "a\\b"},  // "\" is a name character on Linux
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The directory part keeps the last "/" itself, so "/prog" gives "/" and "dir/" gives an
        // empty base.
        EXPECT_EQ(directory_part(c.path), c.directory);
        EXPECT_EQ(base_name(c.path), c.base);
    }
}

}  // namespace
