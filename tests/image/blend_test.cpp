// Pixel access, alpha blending, transparent colours and alpha changes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "image_fixture.h"
#include "runtime/api/images.h"
#include "runtime/frame/error_codes.h"

using namespace basic_runtime;

namespace {

// Each test starts with a fresh 4 x 4 mode-32 image that is both destination and source, so
// put_pixel writes into it and get_pixel reads from that same image.
class ImageBlend : public ImageFixture {
  protected:
    void SetUp() override {
        ImageFixture::SetUp();
        image = new_image(4, 4, 32, 1);
        set_destination(image);
        set_source(image);
    }
    // Stores `colour` over a pixel holding `pixel` and answers the result.
    uint32_t draw(uint32_t colour, uint32_t pixel) {
        // The starting pixel is written straight into memory through the fixture, so only
        // put_pixel applies the store rule. Pixel (1, 2) is simply a point inside the 4 x 4 image.
        pixel32_at(record(image), 1, 2) = pixel;
        put_pixel(1, 2, colour);
        return get_pixel(1, 2);
    }
    // Holds the handle returned by new_image in SetUp; it is 0 before SetUp runs.
    int32_t image = 0;
};

// One channel as the rule states it: x = a / 255 in single precision, the
// nearest integer to x * s + (1 - x) * d, ties to even.
uint32_t reference_channel(uint32_t a, uint32_t s, uint32_t d) {
    // Example: a = 64, s = 200, d = 0 gives x = 0.25098, first = 50.196 and second = 0, so v =
    // 50.196 and the result is 50.
    const float x = static_cast<float>(a) / 255.0f;
    const float first = x * static_cast<float>(s);
    const float second = (1.0f - x) * static_cast<float>(d);
    const float v = first + second;
    // The floor and the fraction are taken in double, so the split of the float sum loses nothing.
    const double down = std::floor(static_cast<double>(v));
    const double fraction = static_cast<double>(v) - down;
    // A fraction of exactly 0.5 adds fmod(down, 2), so ties go to the even neighbour: 12.5 gives
    // 12 and 13.5 gives 14.
    double result = fraction > 0.5 ? down + 1 : fraction < 0.5 ? down : down + std::fmod(down, 2.0);
    return static_cast<uint32_t>(result);
}

TEST_F(ImageBlend, HalfAlphaWhiteOnOpaqueBlack) {
    // Alpha 0x80 halves each channel with the low bits dropped: 0xFF >> 1 plus 0 >> 1 gives 0x7F,
    // not the 128 the float rule would round to. Alpha stays 0xFF because the pixel is opaque.
    EXPECT_EQ(draw(0x80FFFFFF, 0xFF000000), 0xFF7F7F7Fu);
}

TEST_F(ImageBlend, StoreRuleCases) {
    const struct {
        uint32_t colour, pixel, result;
        const char* why;
    } cases[] = {
        {0x00FFFFFF, 0x12345678, 0x12345678, "alpha 0 leaves the pixel"},
        {0xFF102030, 0x12345678, 0xFF102030, "alpha 255 stores the colour"},
        // Halves per channel: (0xFE + 0x10) / 2 = 0x87 ...; alpha 127 + 64 - 127 * 64 / 255 =
        // 159.1.
        {0x7F102030, 0x40FFFFFF, 0x9F878F97, "alpha 127: sum of halves"},
        {0x80030507, 0x00010101, 0x80010203, "alpha 128: low bits dropped before adding"},
        // Alpha 64 over opaque black: 200 * 64 / 255 = 50.2, 100 -> 25.1, 50 -> 12.5 (rounds
        // up: 12.549).
        {0x40C86432, 0xFF000000, 0xFF32190D, "table blend, opaque destination"},
        // Alpha 64 over transparent white: 50.2 + 191 = 241.2, 25.1 + 191, 12.5 + 191
        // = 203.5 (rounds up: 203.549); alpha 0 combined with 64 is 64.
        {0x40C86432, 0x00FFFFFF, 0x40F1D8CC, "table blend, alpha of the colour"},
    };
    // The message names the rule each case checks. In the alpha column, a + d - a * d / 255 gives
    // 64 + 255 - 64 = 255 over an opaque pixel.
    for (const auto& c : cases) EXPECT_EQ(draw(c.colour, c.pixel), c.result) << c.why;
}

// All three colour channels carry the same s and d, so checking the blue byte alone against
// reference_channel covers the per-channel rule. The destination is always opaque.
TEST_F(ImageBlend, TableChannelsFollowTheFormula) {
    const struct {
        uint32_t a, s, d;
    } cases[] = {{64, 200, 0},  {64, 0, 255},   {1, 255, 0},
                 {254, 0, 255}, {200, 17, 230}, {3, 128, 129}};
    for (const auto& c : cases) {
        // Example: {64, 200, 0} gives colour 0x40C8C8C8 over pixel 0xFF000000, and the reference
        // answers 50 (0x32).
        const uint32_t colour = c.a << 24 | c.s << 16 | c.s << 8 | c.s;
        const uint32_t pixel = 0xFF000000 | c.d << 16 | c.d << 8 | c.d;
        const uint32_t expected = reference_channel(c.a, c.s, c.d);
        EXPECT_EQ(draw(colour, pixel) & 0xFF, expected) << c.a << " " << c.s << " " << c.d;
    }
}

// The fixed seed 12345 makes the 2,000,000 random pairs repeatable. The default
// uniform_int_distribution spans all of uint32_t, so alphas 0 and 255 appear too. FAIL() returns
// from the test at the first mismatch and prints both results in hex.
TEST_F(ImageBlend, TablesAndDirectComputationAgree) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<uint32_t> any;
    for (int i = 0; i < 2'000'000; ++i) {
        const uint32_t colour = any(random), pixel = any(random);
        const uint32_t by_tables = blend_pixel(colour, pixel);
        const uint32_t computed = blend_colours_computed(colour, pixel);
        if (by_tables != computed) {
            FAIL() << std::hex << colour << " over " << pixel << ": " << by_tables << " vs "
                   << computed;
        }
    }
    // Every alpha of every channel pair for a few alphas, including the edges.
    for (uint32_t a : {1u, 2u, 126u, 129u, 253u, 254u}) {
        // This sweep puts s in the blue byte only and gives the pixel alpha 0. It uses alphas next
        // to the ends and next to 128. ASSERT_EQ stops at the first of up to 393,216 comparisons
        // that differs.
        for (uint32_t s = 0; s < 256; ++s) {
            for (uint32_t d = 0; d < 256; ++d) {
                const uint32_t colour = a << 24 | s, pixel = d;
                ASSERT_EQ(blend_pixel(colour, pixel), blend_colours_computed(colour, pixel))
                    << a << " " << s << " " << d;
            }
        }
    }
}

// blend_state answers 0 for off and -1 for on. With blending off, even alpha 0 and alpha 0x80
// colours are stored verbatim.
TEST_F(ImageBlend, NoBlendStoresColoursUnchanged) {
    blend_off(image, 1);
    EXPECT_EQ(blend_state(image, 1), 0);
    EXPECT_EQ(draw(0x00123456, 0xFFFFFFFF), 0x00123456u);
    EXPECT_EQ(draw(0x80FFFFFF, 0xFF000000), 0x80FFFFFFu);
    blend_on(image, 1);
    EXPECT_EQ(blend_state(image, 1), -1);
    // Once blending is back on, an alpha 0 colour leaves the white pixel as it was.
    EXPECT_EQ(draw(0x00123456, 0xFFFFFFFF), 0xFFFFFFFFu);
}

// Mode 12 images are indexed: switching blending off is silently accepted, switching it on is
// refused, and the state stays 0. An unknown handle such as -3000 raises invalid_handle instead.
TEST_F(ImageBlend, BlendSwitchesOnIndexedImages) {
    const int32_t indexed = new_image(4, 4, 12, 1);
    blend_off(indexed, 1);
    EXPECT_EQ(take_error(), 0u) << "switching off does nothing there";
    blend_on(indexed, 1);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    EXPECT_EQ(blend_state(indexed, 1), 0);
    blend_on(-3000, 1);
    EXPECT_EQ(take_error(), number(error_code::invalid_handle));
}

using ImagePixels = ImageFixture;

// Stored pixels are masked to the mode's colour mask: 0x1F becomes 0x0F under mode 12's mask of
// 15. In the mode-11 image the mask is 1, so 6 stores 0 and 7 stores 1.
TEST_F(ImagePixels, IndexedPixelsKeepOnlyTheMaskBits) {
    screen(12);
    put_pixel(639, 479, 0x1F);
    EXPECT_EQ(byte_at(page(0), 639, 479), 0x0F);
    EXPECT_EQ(get_pixel(639, 479), 0x0Fu);
    const int32_t mono = new_image(8, 8, 11, 1);
    set_destination(mono);
    set_source(mono);
    put_pixel(3, 3, 6);
    EXPECT_EQ(get_pixel(3, 3), 0u);
    put_pixel(3, 3, 7);
    EXPECT_EQ(get_pixel(3, 3), 1u);
}

TEST_F(ImagePixels, ClippedPixelsStayInsideTheView) {
    screen(12);
    // The view bounds are written straight into the destination's graphics state, so no
    // view-setting call is involved.
    graphics_state& g = image_table.destination_image->gfx;
    g.view_x1 = 10;
    g.view_y1 = 20;
    g.view_x2 = 30;
    g.view_y2 = 40;
    const struct {
        int32_t x, y;
        bool drawn;
    } cases[] = {{10, 20, true},  {30, 40, true},  {9, 20, false}, {31, 40, false},
                 {10, 19, false}, {30, 41, false}, {0, 0, false}};
    // Both view corners are drawn, so the bounds are inclusive. One step outside on any side, or
    // the origin, stays 0 on the freshly set screen.
    for (const auto& c : cases) {
        put_pixel_clipped(c.x, c.y, 4);
        EXPECT_EQ(get_pixel(c.x, c.y), c.drawn ? 4u : 0u) << c.x << "," << c.y;
    }
}

using ImageTransparency = ImageFixture;

// Each case sees the clear colour left by the one before, so a refused call keeps the previous
// 255. The 4 bit is set on every call. Flag 2 gives the colour form and flag 1 the no-colour form,
// which answers -1.
TEST_F(ImageTransparency, ClearColourOfIndexedImages) {
    const int32_t h = new_image(4, 4, 13, 1);
    const struct {
        uint32_t colour;
        int32_t flags;
        uint32_t error;
        int32_t after;
    } cases[] = {
        {200, 2, 0, 200},                           // colour form
        {0, 1, 0, -1},                              // no-colour form
        {255, 2, 0, 255},        {256, 2, 5, 255},  // beyond the palette
        {0xFFFFFFFF, 2, 5, 255},                    // compared unsigned
        {3, 3, 5, 255},                             // both forms at once
        {3, 0, 5, 255},                             // neither
    };
    for (const auto& c : cases) {
        set_clear_colour(c.colour, h, c.flags | 4);
        EXPECT_EQ(take_error(), c.error) << c.colour << " flags " << c.flags;
        EXPECT_EQ(clear_colour_of(h, 1), c.after) << c.colour << " flags " << c.flags;
    }
}

TEST_F(ImageTransparency, ClearColourOfTextImages) {
    // On the text destination (handle 0, flags without 4) only the no-colour form is accepted; the
    // colour form is refused and the clear colour stays -1.
    set_clear_colour(0, 0, 1);
    EXPECT_EQ(take_error(), 0u);
    set_clear_colour(3, 0, 2);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    EXPECT_EQ(clear_colour_of(0, 0), -1);
}

TEST_F(ImageTransparency, ClearColourOfDirectImagesMakesMatchingPixelsTransparent) {
    const int32_t h = new_image(2, 2, 32, 1);
    image_record& r = record(h);
    pixel32_at(r, 0, 0) = 0xFF123456;
    pixel32_at(r, 1, 0) = 0x80123456;
    pixel32_at(r, 0, 1) = 0xFF123457;
    pixel32_at(r, 1, 1) = 0xFFFFFFFF;
    // The colour form recolours every pixel whose RGB matches 0x123456, whatever its alpha (0xFF
    // or 0x80), to the given colour with alpha 0. A pixel one step away in blue, and white, are
    // left alone.
    set_clear_colour(0x00123456, h, 2 | 4);
    EXPECT_EQ(pixel32_at(r, 0, 0), 0x00123456u);
    EXPECT_EQ(pixel32_at(r, 1, 0), 0x00123456u);
    EXPECT_EQ(pixel32_at(r, 0, 1), 0xFF123457u);
    EXPECT_EQ(pixel32_at(r, 1, 1), 0xFFFFFFFFu);
    set_clear_colour(0, h, 1 | 4);
    EXPECT_EQ(take_error(), 0u);
    // The 4 bit alone names neither form and is refused. The clear colour then reads 0, the same
    // value a fresh mode-32 image starts with.
    set_clear_colour(0, h, 4);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    EXPECT_EQ(clear_colour_of(h, 1), 0);
}

// Pixels i = 0 to 3 sit at (i % 2, i / 2). Flag 2 alone changes every pixel's alpha and keeps its
// RGB. Adding 1 matches the whole 32-bit value of c1, so 0x80102030 is skipped. Adding 4 matches a
// c1-to-c2 range, and c1 equal to c2 behaves like equality.
TEST_F(ImageTransparency, SetAlphaForms) {
    const uint32_t start[4] = {0xFF102030, 0xFF405060, 0x80102030, 0xFFA0B0C0};
    const struct {
        int32_t flags;
        uint32_t c1, c2;
        uint32_t expected[4];
    } cases[] = {
        {2, 0, 0, {0x40102030, 0x40405060, 0x40102030, 0x40A0B0C0}},               // every pixel
        {1 | 2, 0xFF102030, 0, {0x40102030, 0xFF405060, 0x80102030, 0xFFA0B0C0}},  // equal to c1
        {1 | 2 | 4, 0xFF102030, 0xFF102030, {0x40102030, 0xFF405060, 0x80102030, 0xFFA0B0C0}},
        // Per-byte ranges 0x80-0xFF, 0x10-0x40, 0x20-0x50, 0x30-0x60 (either order).
        {1 | 2 | 4, 0xFF402030, 0x80105060, {0x40102030, 0x40405060, 0x40102030, 0xFFA0B0C0}},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh image, so no case sees the pixels changed by another.
        const int32_t h = new_image(2, 2, 32, 1);
        image_record& r = record(h);
        for (int i = 0; i < 4; ++i) pixel32_at(r, i % 2, i / 2) = start[i];
        set_alpha(0x40, c.c1, c.c2, h, c.flags);
        EXPECT_EQ(take_error(), 0u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(pixel32_at(r, i % 2, i / 2), c.expected[i])
                << "flags " << c.flags << " pixel " << i;
        }
    }
}

TEST_F(ImageTransparency, SetAlphaRefusals) {
    // Alpha must lie in 0 to 255, and images with a palette are refused. The last check shows that
    // none of the refused calls wrote to the direct image.
    const int32_t direct = new_image(2, 2, 32, 1), indexed = new_image(2, 2, 12, 1);
    set_alpha(256, 0, 0, direct, 2);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    set_alpha(-1, 0, 0, direct, 2);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    set_alpha(10, 0, 0, indexed, 2);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    set_alpha(10, 0, 0, 0, 0);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call))
        << "the text destination has a palette";
    EXPECT_EQ(pixel32_at(record(direct), 0, 0), 0u);
}

}  // namespace
