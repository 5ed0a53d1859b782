// The modifier keys as the user leaves them: a key let go while another window
// had the keyboard is let go in the program too, once the focus comes back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "x_session.h"

namespace {

using namespace std::chrono_literals;

bool xdotool(const std::string& arguments) {
    return std::system(("xdotool " + arguments + " 2>/dev/null").c_str()) == 0;
}

// A plain window of the test's own, to take the keyboard away from the program.
Window other_window(Display* display) {
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 700, 600, 200, 100, 0, 0, 0);
    XMapRaised(display, window);
    XSync(display, False);
    XWindowAttributes attributes{};
    for (int i = 0; i < 500; ++i) {
        XGetWindowAttributes(display, window, &attributes);
        if (attributes.map_state == IsViewable) break;
        std::this_thread::sleep_for(10ms);
    }
    return window;
}

// Alt held in the window, the focus moved to another window, Alt let go
// there, the focus back: the program sees Alt let go (its title says so), a
// letter then arrives as itself and Enter as Enter, not as Alt+Enter (which
// would switch to full screen). modifier_focus exits with 40 when all is so.
TEST(ModifierKeys, AltLetGoElsewhereIsLetGoWhenTheFocusReturns) {
    XSession x;
    ProgramUnderTest program(TEST_PROGRAM_DIR "/modifier_focus");
    auto window = x.find_window(program.pid(), "Untitled", 15s);
    ASSERT_TRUE(window);
    const std::string program_window = std::to_string(*window);

    ASSERT_TRUE(xdotool("windowfocus --sync " + program_window));
    ASSERT_TRUE(xdotool("keydown alt"));
    ASSERT_TRUE(x.find_window(program.pid(), "Alt held", 15s)) << "Alt never reached the program";

    const Window elsewhere = other_window(x.display());
    ASSERT_TRUE(xdotool("windowfocus --sync " + std::to_string(elsewhere)));
    ASSERT_TRUE(xdotool("keyup alt"));
    ASSERT_TRUE(xdotool("windowfocus --sync " + program_window));
    EXPECT_TRUE(x.find_window(program.pid(), "Alt released", 15s))
        << "Alt still held after the focus came back";

    ASSERT_TRUE(xdotool("key --delay 60 a Return"));
    auto status = program.wait_for_exit(20s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 40)
        << "43: the keys arrived as other keys; 44: Enter switched to full screen";
}

}  // namespace
