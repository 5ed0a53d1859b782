// The mouse driver's interrupt for machine-code calls: reset (function 0)
// and position and buttons (function 3) in the driver's coordinates.
#include <gtest/gtest.h>

#include "runtime/api/input.h"
#include "runtime/input/mouse_events.h"
#include "runtime/legacy/x86_registers.h"
#include "tests/input/mouse_fixture.h"

namespace {

class MouseInterrupt : public MouseFixture {
  protected:
    void SetUp() override {
        MouseFixture::SetUp();
        clear_x86_registers();
    }
    static void call(uint16_t function) {
        set_low_word(x86_registers.eax, function);
        mouse_interrupt(0x33);
    }
};

TEST_F(MouseInterrupt, ResetReportsADriverWithTwoButtons) {
    x86_registers.eax = 0x12340000;
    call(0);
    EXPECT_EQ(x86_registers.eax, 0x1234FFFFu) << "AX -1, the high word kept";
    EXPECT_EQ(low_word(x86_registers.ebx), 2);
}

TEST_F(MouseInterrupt, OtherInterruptsAndFunctionsDoNothing) {
    set_low_word(x86_registers.eax, 0);
    mouse_interrupt(0x21);
    set_low_word(x86_registers.eax, 9);
    mouse_interrupt(0x33);
    EXPECT_EQ(x86_registers.eax, 9u);
    EXPECT_EQ(x86_registers.ebx, 0u);
    EXPECT_EQ(x86_registers.ecx, 0u);
    EXPECT_EQ(x86_registers.edx, 0u);
}

struct position_case {
    const char* name;
    int32_t mode, frame_width, frame_height;
    int32_t window_x, window_y;
    uint16_t cx, dx;
};

// The text cases use the start-up screen (80 x 25, 8 x 16 cells), so they come first.
const position_case position_cases[] = {
    // x p = 100, column 13.001, 12.501 * 8 = 100.008; y p = 50, row 3.626,
    // 3.126 * 8 = 25.008.
    {"screen 0: 8 per cell", 0, 640, 400, 100, 50, 100, 25},
    // The last cell: x p = 639, column 80.376, 79.876 * 8 = 639.008; y p = 399,
    // row 25.4385, 24.9385 * 8 = 199.508 rounds to 200, limited to 25 * 8 - 1.
    {"screen 0: last row", 0, 640, 400, 639, 399, 639, 199},
    {"screen 12: pixels", 12, 640, 480, 101, 201, 101, 201},
    {"screen 13: x doubled", 13, 320, 200, 100, 150, 200, 150},
};

TEST_F(MouseInterrupt, PositionAndButtonsOfTheNewestMessage) {
    for (const position_case& c : position_cases) {
        SCOPED_TRACE(c.name);
        if (c.mode != 0) screen(c.mode);
        ASSERT_EQ(image_table.display_image.load()->mode, c.mode);
        show_frame(c.frame_width, c.frame_height, c.frame_width, c.frame_height, view_settings{});
        mouse_press(1, 0, 0);
        mouse_press(3, c.window_x, c.window_y);
        call(3);
        EXPECT_EQ(low_word(x86_registers.ebx), 3) << "left and right down";
        EXPECT_EQ(low_word(x86_registers.ecx), c.cx);
        EXPECT_EQ(low_word(x86_registers.edx), c.dx);
        EXPECT_EQ(mouse_input(0, 0), -1) << "the read index is where it was";
        mouse_release(1, 0, 0);
        mouse_release(3, 0, 0);
    }
}

}  // namespace
