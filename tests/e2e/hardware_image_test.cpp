// Hardware images as a user sees them: tests/programs/hardware_puts queues
// three puts of an 8 x 4 image (left half red, right half blue) on the
// hardware layer every pass: one to one at (100, 100), twice the size at
// (200, 100), mirrored at (300, 100). Everything else stays black.
#include <gtest/gtest.h>

#include "runtime/api/window.h"
#include "x_session.h"

namespace {

constexpr uint32_t black = 0x000000;
constexpr uint32_t red = 0xFF0000;
constexpr uint32_t blue = 0x0000FF;

uint32_t expected_pixel(int x, int y) {
    if (y >= 100 && y <= 103 && x >= 100 && x <= 107) return x <= 103 ? red : blue;
    if (y >= 100 && y <= 107 && x >= 200 && x <= 215) return x <= 207 ? red : blue;
    if (y >= 100 && y <= 103 && x >= 300 && x <= 307) return x <= 303 ? blue : red;
    return black;
}

TEST(HardwareImages, PutsAppearOneToOneScaledAndMirrored) {
    // Every frame carries the puts queued since the one before; a picture
    // of a frame that happened to get none shows only black.
    expect_program_picture(TEST_PROGRAM_DIR "/hardware_puts", expected_pixel,
                           "hardware_image_failure.ppm");
}

// tests/programs/hardware_targets draws its 8 x 4 red and blue image into the
// top-left corner of a 16 x 16 green hardware image, frees the first image
// straight away, and shows the second at (400, 300)-(415, 315). The draw
// into the image happens before the freed image's texture goes.
uint32_t expected_target_pixel(int x, int y) {
    constexpr uint32_t green = 0x00FF00;
    if (x < 400 || x > 415 || y < 300 || y > 315) return black;
    if (y <= 303 && x <= 403) return red;
    if (y <= 303 && x <= 407) return blue;
    return green;
}

TEST(HardwareImages, DrawingIntoAHardwareImageBeforeItsSourceIsFreed) {
    expect_program_picture(TEST_PROGRAM_DIR "/hardware_targets", expected_target_pixel,
                           "hardware_target_failure.ppm");
}

// tests/programs/hardware_put_image puts the same 8 x 4 image through
// put_image: whole at (100, 100) from corner 1 alone, stretched twice and
// mirrored over (215, 100)-(200, 107), and its right (blue) half from source
// corners (4, 0)-(7, 3) at (300, 100). Nearest filtering: exact pixels.
uint32_t expected_put_image_pixel(int x, int y) {
    if (y >= 100 && y <= 103 && x >= 100 && x <= 107) return x <= 103 ? red : blue;
    if (y >= 100 && y <= 107 && x >= 200 && x <= 215) return x <= 207 ? blue : red;
    if (y >= 100 && y <= 103 && x >= 300 && x <= 303) return blue;
    return black;
}

TEST(HardwareImages, PutImageDrawsHardwareSourcesOnTheLayer) {
    expect_program_picture(TEST_PROGRAM_DIR "/hardware_put_image", expected_put_image_pixel,
                           "put_image_failure.ppm");
}

}  // namespace
