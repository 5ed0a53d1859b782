// The window statements as a user sees them: a title and a position set by
// the program, full screen with square pixels (letterboxed), and clicks and
// keystrokes sent to the desktop.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <thread>

#include "runtime/api/window.h"
#include "x_session.h"

namespace {

using namespace std::chrono_literals;

TEST(WindowStatements, TitleAndPositionSetByTheProgram) {
    XSession x;
    ProgramUnderTest program(TEST_PROGRAM_DIR "/window_moves");
    auto window = x.find_window(program.pid(), "Moved window", 15s);
    ASSERT_TRUE(window) << "no window titled \"Moved window\"";
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (x.window_position(*window) != std::make_pair(50, 60) &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(x.window_position(*window), std::make_pair(50, 60));

    // The program reads the position back and tells it in its exit status.
    x.send_close_request(*window);
    auto status = program.wait_for_exit(15s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 40) << "41: the program did not read (50, 60) back";
}

bool viewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    return attributes.map_state == IsViewable;
}

bool wait_for_viewable(Display* display, Window window, bool wanted,
                       std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (viewable(display, window) != wanted) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(WindowStatements, HiddenWindowDisappearsAndComesBack) {
    XSession x;
    ProgramUnderTest program(TEST_PROGRAM_DIR "/hide_and_show");
    auto window = x.find_window(program.pid(), "Untitled", 15s);
    ASSERT_TRUE(window);
    EXPECT_TRUE(wait_for_viewable(x.display(), *window, false, 30s)) << "never hidden";
    EXPECT_TRUE(wait_for_viewable(x.display(), *window, true, 30s)) << "never shown again";

    x.send_close_request(*window);
    auto status = program.wait_for_exit(30s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 40) << "41: not reported hidden; 42: still reported hidden";
}

// Screen 12 all red (0xAA0000) on the 1280 x 1024 desktop, square pixels:
// the frame keeps its shape, 1280 wide and 1280 / (640 / 480) high. In single
// precision 640 / 480 is 1.33333337, and 1280 / 1.33333337 = 959.99998 rounds
// to the float 960.0: 960 rows, centred from row 512 - 960 / 2 = 32 to row
// 991, with black bars above and below.
TEST(WindowStatements, FullScreenWithSquarePixelsIsLetterboxed) {
    XSession x;
    ProgramUnderTest program(TEST_PROGRAM_DIR "/fullscreen_letterbox");
    auto window = x.find_window(program.pid(), "Untitled", 15s);
    ASSERT_TRUE(window);
    ASSERT_TRUE(x.wait_for_size(*window, 1280, 1024, 30s)) << "not full screen";
    // Where a window manager puts a full-screen window (without one, freeglut
    // leaves it a pixel off).
    x.move_window(*window, 0, 0);

    const auto expected = [](int, int y) -> uint32_t { return y >= 32 && y <= 991 ? 0xAA0000 : 0; };
    std::this_thread::sleep_for(50ms);  // the move takes effect
    EXPECT_EQ(x.wait_for_picture(*window, expected, "letterbox_failure.ppm"), 0)
        << "pixels differing from the letterboxed picture (-1: unreadable)";

    x.send_close_request(*window);
    auto status = program.wait_for_exit(30s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
}

// With resizing allowed and stretching on, a window dragged to another shape
// takes the screen's 4:3 shape again, following the side that changed more:
// 640 x 480 dragged to 800 x 520 changed its width more, so it keeps 800 and
// gets 800 / (640 / 480) = 600 rows. The screen, red on its left half and
// blue on its right, is stretched over the window: the halves meet at x 400.
TEST(WindowStatements, StretchedWindowKeepsTheScreenShape) {
    XSession x;
    ProgramUnderTest program(TEST_PROGRAM_DIR "/resizable_stretch");
    auto window = x.find_window(program.pid(), "Untitled", 15s);
    ASSERT_TRUE(window);
    x.move_window(*window, 20, 20);
    ASSERT_TRUE(x.wait_for_size(*window, 640, 480, 30s));
    std::this_thread::sleep_for(200ms);

    x.resize_window(*window, 800, 520);
    ASSERT_TRUE(x.wait_for_size(*window, 800, 600, 30s)) << "the 4:3 shape was not restored";
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(x.window_size(*window), std::make_pair(800, 600)) << "the window did not stay";

    const auto halves = [](int px, int) { return px < 400 ? 0xAA0000u : 0x0000AAu; };
    EXPECT_EQ(x.wait_for_picture(*window, halves, "stretch_failure.ppm"), 0)
        << "pixels differing from the stretched picture (-1: unreadable)";

    x.send_close_request(*window);
    auto status = program.wait_for_exit(30s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
}

// A window of the test's own receives what the program sends to the desktop.
class Receiver {
  public:
    Receiver() {
        display_ = open_test_display();
        if (!display_) return;
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.event_mask = KeyPressMask | ButtonPressMask | ButtonReleaseMask;
        window_ = XCreateWindow(display_, DefaultRootWindow(display_), 700, 600, 200, 100, 0,
                                CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWEventMask, &attributes);
        XMapRaised(display_, window_);
        XSync(display_, False);
        std::this_thread::sleep_for(100ms);
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        XSync(display_, False);
    }
    ~Receiver() {
        if (display_) XCloseDisplay(display_);
    }
    Display* display() const { return display_; }

    struct Key {
        KeySym symbol;
        unsigned modifiers;
        bool operator==(const Key&) const = default;
    };
    std::vector<Key> keys;
    std::vector<std::tuple<int, int, int, bool>> buttons;  // button, x, y, pressed

    void collect(std::chrono::milliseconds limit, size_t key_count, size_t button_count) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end &&
               (keys.size() < key_count || buttons.size() < button_count)) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == KeyPress) {
                    const KeySym symbol = XLookupKeysym(&event.xkey, 0);
                    if (!IsModifierKey(symbol))
                        keys.push_back({symbol, event.xkey.state & (ShiftMask | ControlMask)});
                } else if (event.type == ButtonPress || event.type == ButtonRelease) {
                    buttons.emplace_back(event.xbutton.button, event.xbutton.x_root,
                                         event.xbutton.y_root, event.type == ButtonPress);
                }
            }
            std::this_thread::sleep_for(10ms);
        }
    }

  private:
    Display* display_ = nullptr;
    Window window_ = 0;
};

TEST(WindowStatements, ScreenPrintAndScreenClickReachTheDesktop) {
    Receiver receiver;
    ASSERT_TRUE(receiver.display());
    XSession x;
    ProgramUnderTest program(TEST_PROGRAM_DIR "/desktop_input");

    receiver.collect(10s, 6, 2);
    using Key = Receiver::Key;
    const std::vector<Key> expected_keys{
        {XK_a, 0}, {XK_b, ShiftMask}, {XK_1, 0}, {XK_Tab, 0}, {XK_a, ControlMask}, {XK_Left, 0},
    };
    EXPECT_EQ(receiver.keys, expected_keys);
    const std::vector<std::tuple<int, int, int, bool>> expected_buttons{{1, 750, 650, true},
                                                                        {1, 750, 650, false}};
    EXPECT_EQ(receiver.buttons, expected_buttons);

    auto window = x.find_window(program.pid(), "Untitled", 15s);
    ASSERT_TRUE(window);
    x.send_close_request(*window);
    auto status = program.wait_for_exit(30s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 40);
}

}  // namespace
