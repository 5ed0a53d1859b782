// The mouse as a user works it: a click in a letterboxed full-screen window
// reaches the program as the page position under the pointer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "runtime/api/window.h"
#include "x_session.h"

namespace {

using namespace std::chrono_literals;

bool xdotool(const std::string& arguments) {
    return std::system(("xdotool " + arguments + " 2>/dev/null").c_str()) == 0;
}

// Screen 12 full screen with square pixels on the 1280 x 1024 desktop: the
// frame is scaled by 1280 / 640 = 2 and 960 rows high, from row 32 (as the
// letterbox test of the window statements works out). A click at window
// (401, 133) is page x (401.5 / 2) - 0.5 = 200.25 -> 200 and page y
// ((133 - 32 + 0.5) / 2) - 0.5 = 50.25 -> 50.
TEST(Mouse, AClickInALetterboxedWindowGivesItsPagePosition) {
    XSession x;
    ProgramUnderTest program(TEST_PROGRAM_DIR "/mouse_click");
    auto window = x.find_window(program.pid(), "Untitled", 15s);
    ASSERT_TRUE(window);
    ASSERT_TRUE(x.wait_for_size(*window, 1280, 1024, 30s)) << "not full screen";
    x.move_window(*window, 0, 0);
    // Drawn in full screen: the program places its frame, and maps the
    // pointer, by the window's new size.
    ASSERT_TRUE(x.wait_until_drawn(*window, 30s)) << "the window never showed its picture";

    const std::string id = std::to_string(*window);
    ASSERT_TRUE(xdotool("mousemove --window " + id + " 401 133"));
    ASSERT_TRUE(xdotool("click 1"));
    EXPECT_TRUE(x.find_window(program.pid(), "Click 200 50", 15s))
        << "the program did not report the click at page (200, 50)";

    x.send_close_request(*window);
    auto status = program.wait_for_exit(30s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 40);
}

}  // namespace
