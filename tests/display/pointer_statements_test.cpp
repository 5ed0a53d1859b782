// The pointer statements' checks: shape names and page positions. The
// window is hidden, so nothing waits for it.
#include "runtime/display/pointer_statements.h"
#include "runtime/api/input.h"
#include "runtime/api/program.h"
#include "runtime/api/strings.h"

#include <gtest/gtest.h>

#include "runtime/display/window.h"
#include "tests/input/mouse_fixture.h"

namespace {

// The window is hidden so the statements return without waiting on it. The shape is reset to 1 so
// each test starts from a known cursor.
class PointerStatements : public MouseFixture {
  protected:
    void SetUp() override {
        MouseFixture::SetUp();
        main_window.screen_hidden = 1;
        mouse_cursor_shape = 1;
    }
    void TearDown() override {
        main_window.screen_hidden = 0;
        MouseFixture::TearDown();
    }
};

// Names match in any letter case. The unknown name "HAND" raises error 5 and leaves the shape as
// the last good name set it, which is 17. A null string with 0 also leaves it.
TEST_F(PointerStatements, ShapeNamesInAnyCaseChooseTheirCursors) {
    const struct {
        const char* name;
        int32_t cursor;
    } shapes[] = {
        {"crosshair", 9},
        {"DEFAULT", 1},
        {"Link", 2},
        {"text", 8},
        {"VERTICAL", 10},
        {"horizontal", 11},
        {"TOPLEFT_BOTTOMRIGHT", 16},
        {"topright_bottomleft", 17},
    };
    for (const auto& s : shapes) {
        mouse_show(string_from_text(s.name), 1);
        EXPECT_EQ(mouse_cursor_shape, s.cursor) << s.name;
        EXPECT_EQ(pending_error.load(), 0u) << s.name;
    }
    mouse_show(string_from_text("HAND"), 1);
    EXPECT_EQ(take_error(), 5u);
    EXPECT_EQ(mouse_cursor_shape, 17) << "unchanged by a bad name";
    mouse_show(nullptr, 0);
    EXPECT_EQ(mouse_cursor_shape, 17);
}

// Each entry lies just beyond the page. Mode 12 is measured in pixels from 0 to 639 and 0 to 479;
// mode 0 in cells from 1 to 80 and 1 to 25. Each one must be refused with error 5 after the screen
// statement for its mode.
TEST_F(PointerStatements, PositionsOffThePageAreRefused) {
    const struct {
        int32_t mode;
        float x, y;
    } outside[] = {
        {12, 640, 0}, {12, 0, 479.5f}, {12, -0.6f, 0}, {12, 1e30f, 0},
        {0, 0.4f, 1}, {0, 1, 25.6f},   {0, 80.6f, 1},
    };
    for (const auto& o : outside) {
        screen(o.mode);
        mouse_move(o.x, o.y);
        EXPECT_EQ(take_error(), 5u) << "mode " << o.mode << " at " << o.x << ", " << o.y;
    }
}

}  // namespace
