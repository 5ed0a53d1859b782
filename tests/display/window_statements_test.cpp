// The window statements' effect on the presenter's requests and settings,
// without a window: full screen, resizing, the display order, hiding.
#include "runtime/display/window_statements.h"
#include "runtime/frame/error_codes.h"

#include <gtest/gtest.h>

#include "runtime/display/presenter.h"
#include "runtime/display/software_frame.h"
#include "runtime/display/window.h"
#include "runtime/runtime.h"

using namespace basic_runtime;

namespace {

// The presenter is reset before and after each test, so requests, modes and orders start from
// their defaults every time.
class WindowStatements : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_presenter();
        pending_error = 0;
        frame_producer.force_refresh = 0;
    }
    void TearDown() override {
        reset_presenter();
        pending_error = 0;
    }
};

struct FullScreenCase {
    int32_t mode, options;
    int32_t request, smooth;
};

TEST_F(WindowStatements, FullScreenModesRequestTheirStates) {
    // Mode 0 requests stretched (1) and mode 3 square pixels (2); mode 1 asks for the window the
    // presenter is already in, so no request is left pending. Options 1 sets smoothing.
    // full_screen_function reports a pending request, and otherwise the current mode, 0 after a
    // reset.
    const FullScreenCase cases[] = {
        {0, 0, 1, 0},   // no mode: stretched
        {1, 0, -1, 0},  // windowed, already windowed: nothing to request
        {2, 1, 1, 1},   // stretched, smooth
        {3, 0, 2, 0},   // square pixels
        {3, 1, 2, 1},
    };
    for (const auto& c : cases) {
        reset_presenter();
        frame_producer.force_refresh = 0;
        full_screen(c.mode, c.options);
        EXPECT_EQ(presenter.fullscreen_request.load(), c.request) << "mode " << c.mode;
        EXPECT_EQ(presenter.fullscreen_smooth.load(), c.smooth) << "mode " << c.mode;
        // Every call asks for a refresh, even when nothing is requested.
        EXPECT_EQ(frame_producer.force_refresh.load(), 1) << "mode " << c.mode;
        EXPECT_EQ(full_screen_function(), c.request == -1 ? 0 : c.request);
    }
}

// Asking for the windowed state while a full-screen request is pending sets the request back to -1
// rather than queueing a return.
TEST_F(WindowStatements, AskingForTheCurrentStateWithdrawsAPendingRequest) {
    full_screen(3, 0);
    EXPECT_EQ(full_screen_function(), 2);
    full_screen(1, 0);
    EXPECT_EQ(presenter.fullscreen_request.load(), -1);
    EXPECT_EQ(full_screen_function(), 0);
}

TEST_F(WindowStatements, FullScreenCycleVisitsEveryStateAndReturns) {
    struct state {
        int32_t mode, smooth;
        // The defaulted comparison lets a whole state be checked in one expectation.
        bool operator==(const state&) const = default;
    };
    // Back in the window the smoothing flag stays set; the next turn clears it.
    const state expected[] = {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {0, 1}, {1, 0}};
    for (const state& next : expected) {
        full_screen_cycle();
        // The presenter applies each request at its next render.
        if (presenter.fullscreen_request.load() != -1) {
            presenter.fullscreen_mode.store(presenter.fullscreen_request.load());
            presenter.fullscreen_request.store(-1);
        }
        EXPECT_EQ((state{presenter.fullscreen_mode.load(), presenter.fullscreen_smooth.load()}),
                  next);
    }
}

// While the window follows the frame, a resize raises no event. Once resizing is allowed, the
// event reads -1 once and then 0, and the width and height keep the last size noted.
TEST_F(WindowStatements, ResizeSettingAndResizeEvent) {
    EXPECT_EQ(presenter.window_follows_frame.load(), 1);
    note_window_resize(800, 600);
    EXPECT_EQ(resize_event_function(), 0) << "the window follows the screen: no event";

    resize_setting(1, 2, 3);  // resizing allowed, smooth stretch
    EXPECT_EQ(presenter.window_follows_frame.load(), 0);
    EXPECT_EQ(presenter.resize_mode.load(), 2);
    note_window_resize(1024, 768);
    EXPECT_EQ(resize_event_function(), -1);
    EXPECT_EQ(resize_event_function(), 0) << "the event is reported once";
    EXPECT_EQ(resize_width_function(), 1024);
    EXPECT_EQ(resize_height_function(), 768);

    // Following the screen again with no scaling given sets resize_mode back to 0.
    resize_setting(2, 0, 1);  // follow the screen again, scaling not given: off
    EXPECT_EQ(presenter.window_follows_frame.load(), 1);
    EXPECT_EQ(presenter.resize_mode.load(), 0);
}

TEST_F(WindowStatements, DisplayOrderGivesEachLayerItsPosition) {
    set_display_order(2, 1, 0, 3);
    EXPECT_EQ(presenter.display_order[layer_hardware].load(), 1);
    EXPECT_EQ(presenter.display_order[layer_software_screen].load(), 2);
    EXPECT_EQ(presenter.display_order[layer_second_hardware].load(), 4);
    EXPECT_EQ(presenter.display_order[layer_opengl].load(), 0);

    // With a layer named twice the call raises an illegal function call and leaves every position
    // as the previous call set it.
    set_display_order(1, 2, 1, 0);
    EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call))
        << "a layer named twice";
    EXPECT_EQ(presenter.display_order[layer_hardware].load(), 1) << "the order is unchanged";
    pending_error = 0;

    // Presets 1 to 3 each set fixed positions for all four layers; 4 is refused.
    const struct {
        int32_t preset;
        int32_t software, hardware, second, opengl;
    } presets[] = {{1, 2, 3, 4, 1}, {2, 1, 2, 4, 3}, {3, 0, 0, 0, 1}};
    for (const auto& p : presets) {
        set_display_order_preset(p.preset);
        EXPECT_EQ(presenter.display_order[layer_software_screen].load(), p.software) << p.preset;
        EXPECT_EQ(presenter.display_order[layer_hardware].load(), p.hardware) << p.preset;
        EXPECT_EQ(presenter.display_order[layer_second_hardware].load(), p.second) << p.preset;
        EXPECT_EQ(presenter.display_order[layer_opengl].load(), p.opengl) << p.preset;
    }
    set_display_order_preset(4);
    EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call));
}

// Modes 0 and 3 are rejected; in full screen, mode 2 returns at once without an error.
TEST_F(WindowStatements, MoveWithModeZeroOrThreeIsAnIllegalCall) {
    for (int32_t mode : {0, 3}) {
        pending_error = 0;
        move_window(10, 10, mode);
        EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call)) << mode;
    }
    pending_error = 0;
    presenter.fullscreen_mode.store(1);
    move_window(10, 10, 2);  // full screen: nothing happens, no error, no wait
    EXPECT_EQ(pending_error.load(), 0u);
}

// The window gate and the hidden flag are saved and put back by the test itself, so later tests
// see them as before.
TEST_F(WindowStatements, HidingAndShowingBeforeTheWindowExists) {
    ASSERT_EQ(main_window.window_created.load(), 0);
    const int32_t gate = main_window.window_gate.load();
    hide_screen();
    EXPECT_EQ(screen_hidden_function(), -1);
    main_window.window_gate = 0;
    show_screen();
    EXPECT_EQ(screen_hidden_function(), 0);
    EXPECT_EQ(main_window.window_gate.load(), 1)
        << "showing opens the window that start-up waits for";
    main_window.window_gate = gate;
    main_window.screen_hidden = 0;
}

// Before the first render, the view size is that of the starting window, 640 x 400.
TEST_F(WindowStatements, ViewSizeBeforeTheFirstRenderIsTheStartingWindow) {
    EXPECT_EQ(view_width_function(), 640);
    EXPECT_EQ(view_height_function(), 400);
}

}  // namespace
