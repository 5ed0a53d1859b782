// 3D triangles on the hardware layer as a user sees them:
// tests/programs/hardware_depth draws, every pass, a red quarter (top left)
// nearer than a green top half drawn after it, and a yellow bottom half
// farther than a blue quarter (bottom right) drawn after it. With the depth
// buffer the nearer triangle wins whichever comes first: red and green above
// the middle row, yellow and blue below. The triangles' edges run through
// the window's centre lines, half a pixel from the nearest pixel centres, so
// every pixel has one exact colour.
#include <gtest/gtest.h>

#include "x_session.h"

namespace {

uint32_t expected_pixel(int x, int y) {
    constexpr uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, yellow = 0xFFFF00;
    if (y < 240) return x < 320 ? red : green;
    return x < 320 ? yellow : blue;
}

TEST(HardwareTriangles, TheNearerTriangleWinsWhicheverIsDrawnFirst) {
    // A picture of a frame that happened to get no triangles shows black.
    expect_program_picture(TEST_PROGRAM_DIR "/hardware_depth", expected_pixel,
                           "hardware_depth_failure.ppm");
}

}  // namespace
