// Where the window opens: at the origin, wholly on the screen, when nothing
// manages windows; where the window manager puts it when one runs.
#include <gtest/gtest.h>

#include <thread>

#include "x_session.h"

namespace {

using namespace std::chrono_literals;

// The position the window asked for in its size hints, if any.
std::optional<std::pair<int, int>> requested_position(Display* display, Window window) {
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(display, window, &hints, &supplied)) return std::nullopt;
    if (!(hints.flags & (USPosition | PPosition))) return std::nullopt;
    return std::make_pair(hints.x, hints.y);
}

TEST(WindowPlacement, OpensAtTheOriginWhenNothingManagesWindows) {
    XSession x;
    ProgramUnderTest program(ANIMATION_PATH);
    auto window = x.find_window(program.pid(), "Untitled", 15s);
    ASSERT_TRUE(window);
    EXPECT_EQ(x.window_position(*window), std::make_pair(0, 0));
    EXPECT_EQ(requested_position(x.display(), *window), std::make_pair(0, 0));

    x.send_close_request(*window);
    auto status = program.wait_for_exit(30s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
}

// Maps and configures windows as they ask, as the simplest window manager
// would.
void grant_requests(Display* display) {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapRequest) {
            XMapWindow(display, event.xmaprequest.window);
        } else if (event.type == ConfigureRequest) {
            const XConfigureRequestEvent& request = event.xconfigurerequest;
            XWindowChanges changes{
                request.x,     request.y,     request.width, request.height, request.border_width,
                request.above, request.detail};
            XConfigureWindow(display, request.window, static_cast<unsigned>(request.value_mask),
                             &changes);
        }
    }
    XFlush(display);
}

// The test's session takes the part of a window manager: it redirects the
// root window's children to itself, as every window manager does.
TEST(WindowPlacement, LeavesThePlaceToTheWindowManager) {
    XSession x;
    XSelectInput(x.display(), DefaultRootWindow(x.display()), SubstructureRedirectMask);
    XSync(x.display(), False);
    ProgramUnderTest program(ANIMATION_PATH);
    std::optional<Window> window;
    const auto end = std::chrono::steady_clock::now() + 15s;
    while (!window && std::chrono::steady_clock::now() < end) {
        grant_requests(x.display());
        window = x.find_window(program.pid(), "Untitled", 0ms);
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(window);
    EXPECT_EQ(requested_position(x.display(), *window), std::nullopt);

    x.send_close_request(*window);
    auto status = program.wait_for_exit(30s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
}

}  // namespace
