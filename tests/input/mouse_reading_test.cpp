// Window positions read back as page coordinates through the presenter's
// mapping. Expected values worked out by hand from
// p = round-half-even((x - x1 + 0.5) / scale - 0.5), limited to the frame and
// the page, and on text pages c = p / cell + 0.5, nudged by 0.001 away from
// the rounded r by the comparison of p with r.
#include "runtime/input/mouse_reading.h"
#include "runtime/api/input.h"

#include <gtest/gtest.h>

#include "runtime/image/font_metrics.h"
#include "runtime/input/mouse_events.h"
#include "tests/input/mouse_fixture.h"

namespace {

struct mapping_case {
    const char* name;
    int32_t window_width, window_height;
    view_settings settings;
    int32_t window_x, window_y;
    float x, y;
};

constexpr view_settings windowed{0, 0, 0};
constexpr view_settings stretched{0, 0, 1};
constexpr view_settings square_full_screen{2, 0, 0};

// Screen 12, a 640 x 480 frame.
const mapping_case graphics_cases[] = {
    {"one to one", 640, 480, windowed, 639, 479, 639, 479},
    {"one to one, beyond the frame", 640, 480, windowed, 700, 500, 639, 479},
    {"bigger window, unscaled: beyond the frame", 800, 600, windowed, 700, 10, 639, 10},
    // Letterboxed: x1 240, scale 2.25 both ways (1080 / 480).
    {"letterbox, first frame pixel", 1920, 1080, square_full_screen, 240, 0, 0, 0},
    // (760.5 / 2.25) - 0.5 = 337.5, a tie: even 338. (540.5 / 2.25) - 0.5 = 239.72.
    {"letterbox, inside", 1920, 1080, square_full_screen, 1000, 540, 338, 240},
    // (1439.5 / 2.25) - 0.5 = 639.28; (1079.5 / 2.25) - 0.5 = 479.28.
    {"letterbox, last frame pixel", 1920, 1080, square_full_screen, 1679, 1079, 639, 479},
    // (100 - 240 + 0.5) / 2.25 - 0.5 = -62.5: the left bar counts as column 0.
    {"letterbox, left bar", 1920, 1080, square_full_screen, 100, 0, 0, 0},
    {"letterbox, right bar", 1920, 1080, square_full_screen, 1900, 0, 639, 0},
    // Stretched by 1.25: 400.5 / 1.25 - 0.5 = 319.9; 2.5 / 1.25 - 0.5 = 1.5, a tie: 2.
    {"stretched", 800, 600, stretched, 400, 2, 320, 2},
    // 3.5 / 1.25 - 0.5 = 2.3; 7.5 / 1.25 - 0.5 = 5.5, a tie: 6.
    {"stretched, rounding", 800, 600, stretched, 3, 7, 2, 6},
    // 799.5 / 1.25 - 0.5 = 639.1; 599.5 / 1.25 - 0.5 = 479.1.
    {"stretched, last pixel", 800, 600, stretched, 799, 599, 639, 479},
};

class MouseReading : public MouseFixture {};

TEST_F(MouseReading, GraphicsPagesGivePixels) {
    screen(12);
    for (const mapping_case& c : graphics_cases) {
        SCOPED_TRACE(c.name);
        show_frame(640, 480, c.window_width, c.window_height, c.settings);
        mouse_press(1, c.window_x, c.window_y);
        ASSERT_EQ(mouse_input(0, 0), -1);
        EXPECT_EQ(mouse_x(0, 0), c.x);
        EXPECT_EQ(mouse_y(0, 0), c.y);
    }
}

// The 80 x 25 text screen with its 8 x 16 font: a 640 x 400 frame.
const mapping_case text_cases[] = {
    // p = 0: c = 0.5, r = 0 (tie to even), p = r: no nudge.
    {"first pixel", 640, 400, windowed, 0, 0, 0.5f, 0.5f},
    // x: p = 12, c = 2.0, r = 2 < 12: 2.001. y: p = 1, c = 0.5625, r = 1 = p: as it is.
    {"pixel equal to its rounded cell", 640, 400, windowed, 12, 1, 2.0f + 0.001f, 0.5625f},
    // x: p = 639, c = 80.375, r = 80: 80.376. y: p = 100, c = 6.75, r = 7: 6.751.
    {"last column", 640, 400, windowed, 639, 100, 80.375f + 0.001f, 6.75f + 0.001f},
    // Beyond the frame: p = 639 and 399; y: c = 25.4375, r = 25: 25.4385.
    {"beyond the frame", 640, 400, windowed, 900, 450, 80.375f + 0.001f, 25.4375f + 0.001f},
};

TEST_F(MouseReading, TextPagesGiveColumnsAndRows) {
    const image_record& text = page(0);
    ASSERT_EQ(text.mode, 0);
    ASSERT_EQ(text.width, 80);
    ASSERT_EQ(text.height, 25);
    ASSERT_EQ(font_width(text.font), 8);
    ASSERT_EQ(font_height(text.font), 16);
    for (const mapping_case& c : text_cases) {
        SCOPED_TRACE(c.name);
        show_frame(640, 400, c.window_width, c.window_height, c.settings);
        mouse_motion(c.window_x, c.window_y);
        ASSERT_EQ(mouse_input(0, 0), -1);
        EXPECT_EQ(mouse_x(0, 0), c.x);
        EXPECT_EQ(mouse_y(0, 0), c.y);
        mouse_input(0, 0);  // the motion's second message
    }
}

TEST_F(MouseReading, AnOpenedQueueIsReadThroughTheSameMapping) {
    screen(12);
    show_frame(640, 480, 800, 600, stretched);
    const int32_t queue = mouse_queue_open();
    mouse_press(1, 400, 2);
    ASSERT_EQ(mouse_input(queue, 1), -1);
    EXPECT_EQ(mouse_x(queue, 1), 320.0f);
    EXPECT_EQ(mouse_y(queue, 1), 2.0f);
}

}  // namespace
