// Start-up: the command string, the executable's directory, the message
// without a display, and the memory start-up leaves unwritten.
#include "runtime/session/startup.h"
#include "runtime/api/strings.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/image/image_record.h"
#include "runtime/legacy/low_memory.h"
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

// Pages of [start, start + size) that are in memory.
size_t resident_pages(const void* start, size_t size) {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t first = reinterpret_cast<uintptr_t>(start) / page * page;
    const uintptr_t end = reinterpret_cast<uintptr_t>(start) + size;
    std::vector<unsigned char> state((end - first + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(first), end - first, state.data()) != 0) return SIZE_MAX;
    size_t count = 0;
    for (const unsigned char s : state) count += s & 1;
    return count;
}

// With huge pages on for all memory, one byte written brings in 2 MiB.
bool huge_pages_always() {
    std::string setting;
    std::getline(std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"), setting);
    return setting.find("[always]") != std::string::npos;
}

// Brings the runtime state up as start-up does, then ends the process with 0
// when only a few pages of the emulated memory and of the image table are in
// memory (and says how many are).
[[noreturn]] void start_up_and_count_written_pages() {
    char name[] = "startup_test";
    char* argv[] = {name, nullptr};
    init_runtime_state(1, argv);
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t table_size = 4096 * sizeof(image_record);
    const size_t low = resident_pages(low_memory, low_memory_size);
    const size_t table = resident_pages(image_at(0), table_size);
    std::fprintf(stderr,
                 "in memory: %zu of %zu pages of low memory, %zu of %zu of the image table\n", low,
                 low_memory_size / page, table, table_size / page);
    std::_Exit(low <= 8 && table <= 8 ? 0 : 1);
}

// Start-up zeroes the megabyte of emulated memory and the 4,096 image records
// but uses a few pages of them: the rest must not be written (each page
// written costs a page fault, several milliseconds for the whole). Run in a
// process of its own, so that no other test has used them before.
TEST(Startup, LeavesTheMemoryItDoesNotUseUnwritten) {
    if (huge_pages_always()) GTEST_SKIP() << "transparent huge pages are always on";
    EXPECT_EXIT(start_up_and_count_written_pages(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
