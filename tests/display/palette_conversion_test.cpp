// Indexed pixels to 32-bit colours: the vector path of small palettes gives
// exactly what the plain loop gives, also for bytes beyond 15 and for every
// length of tail.
#include "runtime/display/palette_conversion.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace basic_runtime;

namespace {

TEST(PaletteConversion, SmallPaletteMatchesThePlainLoop) {
    std::mt19937 random(7);
    uint32_t palette[256];
    for (uint32_t& c : palette) c = static_cast<uint32_t>(random());
    for (const size_t n : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{31},
                           size_t{32}, size_t{33}, size_t{100}, size_t{640 * 480}}) {
        for (const bool strays : {false, true}) {
            std::vector<uint8_t> in(n);
            for (size_t i = 0; i < n; ++i) in[i] = static_cast<uint8_t>(random() % 16);
            // A byte beyond the 16 colours here and there: its block takes all 256 entries.
            if (strays)
                for (size_t i = 3; i < n; i += 97)
                    in[i] = static_cast<uint8_t>(16 + random() % 240);
            std::vector<uint8_t> copy(n, 0xAA), expected_copy(n);
            std::vector<uint32_t> out(n, 1), expected(n);
            convert_indexed(in.data(), copy.data(), out.data(), n, palette, true);
            convert_indexed_plain(in.data(), expected_copy.data(), expected.data(), n, palette);
            EXPECT_EQ(out, expected) << n << (strays ? " with strays" : "");
            EXPECT_EQ(copy, in) << n;
        }
    }
}

TEST(PaletteConversion, PlainLoopLooksUpEveryByte) {
    const uint8_t in[] = {0, 1, 255, 16, 2};
    uint32_t palette[256] = {};
    palette[0] = 0xFF000000;
    palette[1] = 0xFF0000AA;
    palette[2] = 0xFF00AA00;
    palette[16] = 0x12345678;
    palette[255] = 0xFFFFFFFF;
    uint8_t copy[5];
    uint32_t out[5];
    convert_indexed(in, copy, out, 5, palette, false);
    const uint32_t expected[] = {0xFF000000, 0xFF0000AA, 0xFFFFFFFF, 0x12345678, 0xFF00AA00};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(out[i], expected[i]) << i;
        EXPECT_EQ(copy[i], in[i]) << i;
    }
}

}  // namespace
