// Placement of the frame in the window: one to one, stretched, letterboxed,
// and the mapping of frame rectangles to window pixels. Values worked out by
// hand from the placement rules.
#include "runtime/display/view_mapping.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace basic_runtime;

namespace {

// One placement case: frame and window sizes, settings, the expected inclusive window corners,
// scales, letterbox kind and smoothing flag.
struct MappingCase {
    const char* name;
    int32_t frame_width, frame_height, window_width, window_height;
    view_settings settings;
    int32_t x1, y1, x2, y2;
    float scale_x, scale_y;
    int32_t letterbox, smooth;
};

// Judging by the cases, the first field picks windowed (0), stretched full screen (1) or
// square-pixel full screen (2); in full screen the second field turns smoothing on; in a window
// the third turns on stretching (1) or smooth stretching (2).
constexpr view_settings windowed{0, 0, 0};
constexpr view_settings stretch{0, 0, 1};
constexpr view_settings smooth_stretch{0, 0, 2};
constexpr view_settings full_stretched_smooth{1, 1, 0};
constexpr view_settings full_square{2, 0, 0};
constexpr view_settings full_square_smooth{2, 1, 0};

// Square pixels use the smaller of the two scales. For 1920 x 1080 that is min(3, 2.25) = 2.25, so
// 640 becomes 1440 wide, bars are (1920 - 1440) / 2 = 240 and x2 = 240 + 1440 - 1 = 1679. At 1366
// x 768 the scale is 1.6, the width 1024, the bar 342 / 2 = 171. For 640 x 400 in 1280 x 1024 the
// scale is 2, the height 800 and the top bar 112. Equal sizes are never smoothed, even when asked.
const MappingCase cases[] = {
    {"same size is one to one, never smoothed", 640, 480, 640, 480, smooth_stretch, 0, 0, 639, 479,
     1.0f, 1.0f, letterbox_none, 0},
    {"same size in full screen", 640, 480, 640, 480, full_square_smooth, 0, 0, 639, 479, 1.0f, 1.0f,
     letterbox_none, 0},
    {"bigger window without scaling: top left, unscaled", 640, 480, 800, 600, windowed, 0, 0, 639,
     479, 1.0f, 1.0f, letterbox_none, 0},
    {"smaller window without scaling", 640, 480, 640, 400, windowed, 0, 0, 639, 479, 1.0f, 1.0f,
     letterbox_none, 0},
    {"stretch", 640, 480, 800, 600, stretch, 0, 0, 799, 599, 1.25f, 1.25f, letterbox_none, 0},
    {"smooth stretch to another shape", 640, 480, 1280, 480, smooth_stretch, 0, 0, 1279, 479, 2.0f,
     1.0f, letterbox_none, 1},
    {"full screen stretched", 640, 480, 1280, 1024, full_stretched_smooth, 0, 0, 1279, 1023, 2.0f,
     1024.0f / 480.0f, letterbox_none, 1},
    {"square pixels, wide screen: bars left and right", 640, 480, 1920, 1080, full_square, 240, 0,
     1679, 1079, 2.25f, 2.25f, letterbox_left_right, 0},
    {"square pixels, odd width: halves truncated", 640, 480, 1366, 768, full_square_smooth, 171, 0,
     1194, 767, 1.6f, 1.6f, letterbox_left_right, 1},
    {"square pixels, tall screen: bars top and bottom", 640, 400, 1280, 1024, full_square, 0, 112,
     1279, 911, 2.0f, 2.0f, letterbox_top_bottom, 0},
    {"square pixels, same shape: no bars", 640, 480, 1280, 960, full_square, 0, 0, 1279, 959, 2.0f,
     2.0f, letterbox_none, 0},
};

class ComputeViewMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(ComputeViewMapping, PlacesTheFrame) {
    const MappingCase& c = GetParam();
    const view_mapping m = compute_view_mapping(c.frame_width, c.frame_height, c.window_width,
                                                c.window_height, c.settings);
    EXPECT_EQ(m.x1, c.x1);
    EXPECT_EQ(m.y1, c.y1);
    EXPECT_EQ(m.x2, c.x2);
    EXPECT_EQ(m.y2, c.y2);
    // Corners are inclusive, so each view size is the corner difference plus one.
    EXPECT_EQ(m.view_width, c.x2 - c.x1 + 1);
    EXPECT_EQ(m.view_height, c.y2 - c.y1 + 1);
    EXPECT_FLOAT_EQ(m.scale_x, c.scale_x);
    EXPECT_FLOAT_EQ(m.scale_y, c.scale_y);
    EXPECT_EQ(m.letterbox, c.letterbox);
    EXPECT_EQ(m.smooth, c.smooth);
}

// Test names may hold only letters, digits and underscores, so every other character of the case
// name becomes '_'.
INSTANTIATE_TEST_SUITE_P(Cases, ComputeViewMapping, ::testing::ValuesIn(cases),
                         [](const auto& param_info) {
                             std::string name;
                             for (const char* p = param_info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// One rectangle case: the same values serve for x and y, since scale and offset are applied alike
// on both axes.
struct RectCase {
    const char* what;
    float scale;
    int32_t offset;
    float x1, x2;
    int32_t window_x1, window_x2;
};

// The starts scale and round half to even: 1 x 1.25 = 1.25 gives 1 and 6 x 1.25 = 7.5 gives 8. A
// one-pixel width of 1.25 covers two window pixels, while an exact 2 x 2 = 4 stays four, 6 to 9.
// With the letterbox offset, 0 to 639 at 2.25 lands at 240 to 1679.
const RectCase rect_cases[] = {
    {"one to one", 1.0f, 0, 10, 19, 10, 19},
    {"one pixel at 1.25 widens to two", 1.25f, 0, 0, 0, 0, 1},
    {"1 x 1.25 = 1.25 rounds to 1", 1.25f, 0, 1, 1, 1, 2},
    {"2 x 1.25 = 2.5 rounds to even 2", 1.25f, 0, 2, 2, 2, 3},
    {"6 x 1.25 = 7.5 rounds to even 8", 1.25f, 0, 6, 6, 8, 9},
    {"exact double adds no pixel", 2.0f, 0, 3, 4, 6, 9},
    {"letterbox offset", 2.25f, 240, 0, 639, 240, 1679},
    {"reversed corners give the same size", 1.0f, 0, 5, 5, 5, 5},
};

TEST(FrameToWindow, RoundsStartsToEvenAndSizesUpFromPointZeroOne) {
    for (const RectCase& c : rect_cases) {
        view_mapping m;
        m.x1 = c.offset;
        m.y1 = c.offset;
        m.scale_x = c.scale;
        m.scale_y = c.scale;
        // The same value is passed as the x and y of each corner, so the y results must equal the
        // x results.
        const pixel_rect r = frame_to_window(m, c.x1, c.x1, c.x2, c.x2);
        EXPECT_EQ(r.x1, c.window_x1) << c.what;
        EXPECT_EQ(r.x2, c.window_x2) << c.what;
        EXPECT_EQ(r.y1, c.window_x1) << c.what;
        EXPECT_EQ(r.y2, c.window_x2) << c.what;
    }
}

// Neighbouring frame pixels may overlap in the window but must never leave a gap; 0.75 checks this
// when the frame is scaled down as well.
TEST(FrameToWindow, NeighbouringPixelsLeaveNoGapWhenScaled) {
    for (float scale : {1.25f, 1.5f, 1.6f, 2.25f, 0.75f}) {
        view_mapping m;
        m.scale_x = m.scale_y = scale;
        for (int x = 0; x < 200; ++x) {
            const float left = static_cast<float>(x);
            const pixel_rect here = frame_to_window(m, left, 0, left, 0);
            const pixel_rect next = frame_to_window(m, left + 1, 0, left + 1, 0);
            // The next pixel must start no later than one past where this one ends.
            EXPECT_GE(here.x2 + 1, next.x1) << "gap after pixel " << x << " at scale " << scale;
        }
    }
}

}  // namespace
