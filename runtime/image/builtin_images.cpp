// builtin_images.cpp — the two small 32-bit images every program starts with.
#include <array>
#include <cstring>

#include "runtime/image/image_record.h"
#include "runtime/image/screen_state.h"

namespace basic_runtime {

namespace {

// 16 x 16: a white disc with a grey rim on a transparent background.
constexpr std::array<uint32_t, 16 * 16> disc_icon() {
    std::array<uint32_t, 16 * 16> pixels{};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int dx = 2 * x - 15, dy = 2 * y - 15;  // doubled offsets from the centre
            const int d2 = dx * dx + dy * dy;
            pixels[static_cast<size_t>(y * 16 + x)] = d2 <= 144   ? 0xFFFFFFFF
                                                      : d2 <= 225 ? 0xFF808080
                                                                  : 0x00000000;
        }
    }
    return pixels;
}

// 32 x 32: an opaque checkerboard of 4 x 4 squares in two greys.
constexpr std::array<uint32_t, 32 * 32> checker_tile() {
    std::array<uint32_t, 32 * 32> pixels{};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            pixels[static_cast<size_t>(y * 32 + x)] =
                ((x / 4 + y / 4) % 2) == 0 ? 0xFFC0C0C0 : 0xFF404040;
        }
    }
    return pixels;
}

constexpr auto disc_pixels = disc_icon();
constexpr auto checker_pixels = checker_tile();

int32_t image_from(const uint32_t* pixels, int32_t size) {
    const int32_t slot = create_image(size, size, 32);
    if (slot == 0) return -1;
    std::memcpy(image_at(slot)->pixels, pixels, static_cast<size_t>(size) * size * 4);
    return -slot;
}

}  // namespace

int32_t builtin_image_handles[2] = {0, 0};

void create_builtin_images() {
    builtin_image_handles[0] = image_from(disc_pixels.data(), 16);
    builtin_image_handles[1] = image_from(checker_pixels.data(), 32);
}

}  // namespace basic_runtime
