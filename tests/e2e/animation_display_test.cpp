// The animation as a user sees it: the window takes the size of screen 12,
// shows the bordered view with the three coloured lines and white circles,
// moves, and snaps back to the screen's size when resized by hand.
//
// Expected colours are those of the default 16-colour palette: 1 blue
// 0x0000AA, 2 green 0x00AA00, 4 red 0xAA0000, 15 white 0xFFFFFF. The view is
// (100, 100)-(500, 450), its border one pixel outside: (99, 99)-(501, 451).
// The line pivot is (200, 100) in view coordinates: (300, 200) on the screen.
#include <gtest/gtest.h>

#include <thread>

#include "runtime/api/window.h"
#include "x_session.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t black = 0x000000;
constexpr uint32_t blue = 0x0000AA;
constexpr uint32_t green = 0x00AA00;
constexpr uint32_t red = 0xAA0000;
constexpr uint32_t white = 0xFFFFFF;

constexpr int border_x1 = 99, border_y1 = 99, border_x2 = 501, border_y2 = 451;

bool inside_view(int x, int y) {
    return x > border_x1 && x < border_x2 && y > border_y1 && y < border_y2;
}
bool on_border(int x, int y) {
    const bool within = x >= border_x1 && x <= border_x2 && y >= border_y1 && y <= border_y2;
    return within && !inside_view(x, y);
}

// Pixels outside the view that are not as they must be: the border blue,
// everything beyond it black.
int wrong_pixels_outside_view(const Screenshot& shot) {
    int wrong = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            if (inside_view(x, y)) continue;
            const uint32_t expected = on_border(x, y) ? blue : black;
            if (shot.at(x, y) != expected) ++wrong;
        }
    return wrong;
}

struct ViewContent {
    int blue = 0, green = 0, red = 0, white = 0, other = 0;
    bool pivot_lit = false;
};

ViewContent view_content(const Screenshot& shot) {
    ViewContent c;
    for (int y = border_y1 + 1; y < border_y2; ++y)
        for (int x = border_x1 + 1; x < border_x2; ++x) {
            switch (shot.at(x, y)) {
                case black: break;
                case blue: ++c.blue; break;
                case green: ++c.green; break;
                case red: ++c.red; break;
                case white: ++c.white; break;
                default: ++c.other; break;
            }
        }
    c.pivot_lit = shot.at(300, 200) != black;
    return c;
}

// The frames show the page while the program draws on it, so one picture may
// catch the view just cleared; a complete picture comes within a few tries.
bool complete_picture(const ViewContent& c) {
    return c.pivot_lit && c.blue >= 20 && c.green >= 20 && c.red >= 20 && c.white >= 40 &&
           c.other == 0;
}

class AnimationDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        program_ = std::make_unique<ProgramUnderTest>(ANIMATION_PATH);
        auto found = x_.find_window(program_->pid(), "Untitled", 15s);
        ASSERT_TRUE(found) << "no window titled Untitled";
        window_ = *found;
        // Where a window manager would place it: wholly on the desktop.
        x_.move_window(window_, 20, 20);
        ASSERT_TRUE(x_.wait_for_size(window_, 640, 480, 30s))
            << "the window did not take the 640 x 480 size of screen 12";
        // The first picture after a resize is drawn at the size before it.
        std::this_thread::sleep_for(200ms);
    }

    Screenshot complete_screenshot() {
        Screenshot shot;
        for (int attempt = 0; attempt < 50; ++attempt) {
            shot = x_.capture(window_);
            if (!shot.empty() && complete_picture(view_content(shot))) return shot;
            std::this_thread::sleep_for(50ms);
        }
        shot.save_ppm("animation_display_failure.ppm");
        return {};
    }

    XSession x_;
    std::unique_ptr<ProgramUnderTest> program_;
    Window window_ = 0;
};

TEST_F(AnimationDisplay, ShowsTheBorderedViewWithLinesAndCircles) {
    const Screenshot shot = complete_screenshot();
    ASSERT_FALSE(shot.empty()) << "no picture with the pivot, three lines and circles";
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    EXPECT_EQ(wrong_pixels_outside_view(shot), 0);
    for (int x = border_x1; x <= border_x2; ++x) {
        EXPECT_EQ(shot.at(x, border_y1), blue) << "top border at x " << x;
        EXPECT_EQ(shot.at(x, border_y2), blue) << "bottom border at x " << x;
    }
    for (int y = border_y1; y <= border_y2; ++y) {
        EXPECT_EQ(shot.at(border_x1, y), blue) << "left border at y " << y;
        EXPECT_EQ(shot.at(border_x2, y), blue) << "right border at y " << y;
    }
}

TEST_F(AnimationDisplay, MovesInsideTheViewAndNowhereElse) {
    const Screenshot first = x_.capture(window_);
    std::this_thread::sleep_for(1s);
    const Screenshot second = x_.capture(window_);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(wrong_pixels_outside_view(first), 0);
    EXPECT_EQ(wrong_pixels_outside_view(second), 0);
    int changed_inside = 0;
    for (int y = border_y1 + 1; y < border_y2; ++y)
        for (int x = border_x1 + 1; x < border_x2; ++x)
            if (first.at(x, y) != second.at(x, y)) ++changed_inside;
    EXPECT_GT(changed_inside, 0) << "nothing moved in a second";
}

TEST_F(AnimationDisplay, SnapsBackToTheScreenSizeWhenResizedByHand) {
    x_.watch_window(window_);
    x_.resize_window(window_, 800, 600);
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(x_.wait_for_size(window_, 640, 480, 30s)) << "the window kept its new size";
    const auto sizes = x_.size_changes(window_);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.front(), std::make_pair(800, 600)) << "the resize did not happen";
    EXPECT_EQ(sizes.back(), std::make_pair(640, 480));

    // Drawn one to one again, and the close button still ends the program.
    const Screenshot shot = complete_screenshot();
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(wrong_pixels_outside_view(shot), 0);
    x_.send_close_request(window_);
    auto status = program_->wait_for_exit(30s);
    ASSERT_TRUE(status) << "still running 30 s after the close request";
    EXPECT_EQ(*status, 0);
}

}  // namespace
