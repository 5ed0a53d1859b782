// PALETTE and PALETTE USING: adapter colours, range checks, defaults, array bounds.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "image_fixture.h"
#include "runtime/api/errors.h"
#include "runtime/api/images.h"
#include "runtime/frame/error_codes.h"

using namespace basic_runtime;

namespace {

// Fixture for the PALETTE tests: destination_in() puts the program into a given mode and points
// the destination at the image whose palette the statement should change.
class PaletteStatement : public ImageFixture {
  protected:
    // The destination in `mode`: screen page 0, or for mode 256 (no screen
    // mode) an image of its own.
    static image_record& destination_in(int32_t mode) {
        // Mode 256 has no screen layout of its own, so screen 13 is set first to leave a
        // 256-colour page 0 behind; the 16 by 16 image created below is then the destination.
        screen(mode == 256 ? 13 : mode);
        // The destination is reset to page 0 on every call, because the previous case may have
        // left it on an image created for mode 256.
        set_destination_slot(image_table.page_table[0]);
        if (mode != 256) return page(0);
        // create_image answers 0 when no image was made; the EXPECT_NE reports that, but the
        // function still goes on to look up the slot.
        const int32_t slot = create_image(16, 16, 256);
        EXPECT_NE(slot, 0);
        set_destination_slot(slot);
        return *image_at(slot);
    }
};

// Copies all 256 entries by value, so comparing two copies catches a write to any entry, not only
// to the one a case targets.
std::array<uint32_t, 256> palette_of(const image_record& r) {
    std::array<uint32_t, 256> copy{};
    std::memcpy(copy.data(), r.palette, sizeof(uint32_t) * 256);
    return copy;
}

// Each case writes one attribute and expects exactly one entry to change. VGA and mode 13/256
// values leave the alpha byte 0, while EGA and 16-colour forms store alpha 0xFF. Components are
// rounded: green 31 gives 31 * 255 / 63 = 125.48, so 125 (0x7D). For EGA colour 20 (bits 2 and 4),
// bit 2 adds 0xAA red and bit 4 adds 0x55 green, giving 0xFFAA5500.
TEST_F(PaletteStatement, ColourInTheTermsOfTheModesAdapter) {
    const struct {
        int32_t mode, attribute, colour;
        int entry;
        uint32_t value;
    } cases[] = {
        // VGA form: red bits 0-5, green 8-13, blue 16-21, each 6-bit v scaled
        // to 8 bits (0 → 0, 21 → 85, 42 → 170, 63 → 255); alpha byte 0.
        {12, 1, 63, 1, 0x00FF0000},
        {12, 2, 0x003F00, 2, 0x0000FF00},
        {12, 15, 0x3F0000, 15, 0x000000FF},
        {12, 3, 0x2A1500, 3, 0x000055AA},
        {12, 0, 0, 0, 0x00000000},
        // red 32 → 130, green 31 → 125, blue 10 → 40; attribute 257 is entry 1
        {13, 257, 0x0A1F20, 1, 0x00827D28},
        {13, 255, 1, 255, 0x00040000},
        {13, -1, 0x3F, 255, 0x00FF0000},  // low 8 bits of -1: 255
        {256, 200, 0x3F3F3F, 200, 0x00FFFFFF},
        {11, 1, 0x151515, 1, 0x00555555},
        // EGA colour numbers (bit 0/3 blue, 1/4 green, 2/5 red)
        {9, 6, 20, 6, 0xFFAA5500},
        {9, 0, 9, 0, 0xFF0000FF},
        {9, 15, 0, 15, 0xFF000000},
        {0, 0, 63, 0, 0xFFFFFFFF},
        {0, 7, 36, 7, 0xFFFF0000},
        // the 16 standard colours
        {7, 1, 14, 1, 0xFFFFFF55},
        {8, 15, 4, 15, 0xFFAA0000},
        {1, 3, 9, 3, 0xFF5555FF},
        {1, 15, 6, 15, 0xFFAA5500},
        {2, 1, 12, 1, 0xFFFF5555},
        // mode 10: the attribute number goes into entry attribute + 4
        {10, 3, 8, 7, 8},
        {10, 0, 5, 4, 5},
    };
    // Entering the same mode again leaves the palette alone, so writes from earlier cases stay in
    // place; the expected palette is therefore taken from the current palette, not from the
    // defaults.
    for (const auto& c : cases) {
        image_record& p = destination_in(c.mode);
        auto expected = palette_of(p);
        expected[static_cast<size_t>(c.entry)] = c.value;
        // With the last argument 1 the attribute and colour are applied; with 0 the mode's
        // defaults come back, as WithoutArgumentsTheModesDefaultsComeBack shows.
        palette_set(c.attribute, c.colour, 1);
        EXPECT_EQ(take_error(), 0u) << c.mode << " " << c.attribute << " " << c.colour;
        EXPECT_EQ(palette_of(p), expected) << c.mode << " " << c.attribute << " " << c.colour;
    }
}

// Each case must raise error 5 and leave all 256 entries untouched. Attribute -1 is refused in
// mode 12 because its low 8 bits, 255, lie beyond the 16 attributes; mode 13 accepts the same
// value. Mode 10 accepts attributes 0-3 and colours 0-8, and mode 2 accepts only attributes 0-1.
TEST_F(PaletteStatement, ValuesOutsideTheirRangeRaiseFiveAndWriteNothing) {
    const struct {
        int32_t mode, attribute, colour;
    } cases[] = {
        {12, 1, 64},                                      // bit 6
        {12, 0, 0x4000},                                  // bit 14
        {12, 0, 0x400000},                                // bit 22
        {12, 0, 0x01000000},                              // above blue
        {12, 0, -1},         {12, 16, 0},   {12, -1, 0},  // attribute 255
        {11, 2, 0},          {13, 0, 0x80}, {256, 0, 0x40000000}, {9, 0, 64},
        {9, 16, 0},          {0, 0, 64},    {0, 16, 1},           {7, 1, 16},
        {7, 16, 0},          {8, 0, -1},    {1, 16, 0},           {2, 2, 0},
        {2, 0, 16},          {10, 4, 0},    {10, 0, 9},           {10, 0, -1},
    };
    for (const auto& c : cases) {
        image_record& p = destination_in(c.mode);
        const auto before = palette_of(p);
        palette_set(c.attribute, c.colour, 1);
        EXPECT_EQ(take_error(), 5u) << c.mode << " " << c.attribute << " " << c.colour;
        EXPECT_EQ(palette_of(p), before) << c.mode << " " << c.attribute << " " << c.colour;
    }
}

// A case first changes one entry and then calls PALETTE with no arguments. That call must restore
// the whole palette to the snapshot taken right after the mode was entered.
TEST_F(PaletteStatement, WithoutArgumentsTheModesDefaultsComeBack) {
    const struct {
        int32_t mode, attribute, colour;
        int entry;
        uint32_t default_value;
    } cases[] = {
        {12, 1, 63, 1, 0xFF0000AA},
        {13, 200, 0x3F, 200, 0xFF202041},  // hue ramp 7: components (8,
                                           // 8, 16)
        {9, 6, 0, 6, 0xFFAA5500},
        {0, 3, 0, 3, 0xFF00AAAA},
        {7, 15, 0, 15, 0xFFFFFFFF},
        {10, 3, 0, 7, 8},
    };
    for (const auto& c : cases) {
        image_record& p = destination_in(c.mode);
        const auto defaults = palette_of(p);
        palette_set(c.attribute, c.colour, 1);
        ASSERT_EQ(take_error(), 0u) << c.mode;
        // Guards the test itself: if a case did not change the palette, the restore check below
        // would pass without proving anything.
        ASSERT_NE(palette_of(p), defaults) << c.mode;
        palette_set(0, 0, 0);
        EXPECT_EQ(take_error(), 0u) << c.mode;
        EXPECT_EQ(palette_of(p), defaults) << c.mode;
        // Pins the default value as a constant, so a snapshot that was already wrong cannot hide a
        // faulty table.
        EXPECT_EQ(p.palette[c.entry], c.default_value) << c.mode;
    }
}

// A 32-bit image has no palette. The no-argument form still succeeds, but setting an entry or
// PALETTE USING raises error 5. 1024 bytes is 256 elements of 4 bytes.
TEST_F(PaletteStatement, ThirtyTwoBitDestinationHasNoPalette) {
    const int32_t slot = create_image(8, 8, 32);
    ASSERT_NE(slot, 0);
    set_destination_slot(slot);
    palette_set(0, 0, 0);
    EXPECT_EQ(take_error(), 0u);
    palette_set(1, 1, 1);
    EXPECT_EQ(take_error(), 5u);
    const std::vector<int32_t> colours(256, -1);
    palette_using(colours.data(), 1024, 32);
    EXPECT_EQ(take_error(), 5u);
}

// Entry 1 is given a non-default value, so a reset to defaults by form 1 would show up as a
// difference. Each form must keep the pending error 6 and change nothing. 64 bytes is 16 elements
// of 4 bytes.
TEST_F(PaletteStatement, PendingErrorLeavesEverythingAlone) {
    screen(12);
    image_record& p = page(0);
    p.palette[1] = 0xFF123456u;
    const auto before = palette_of(p);
    const std::vector<int32_t> colours(16, 0);
    for (int form = 0; form < 3; ++form) {
        raise_error(error_code::overflow);
        if (form == 0) palette_set(1, 63, 1);
        if (form == 1) palette_set(0, 0, 0);
        if (form == 2) palette_using(colours.data(), 64, 32);
        EXPECT_EQ(take_error(), 6u) << form;
        EXPECT_EQ(palette_of(p), before) << form;
    }
}

// The screen pages of mode 9 share one palette: a write made through page 1 shows up in page 0.
// EGA colour 63 is white, 0xFFFFFFFF.
TEST_F(PaletteStatement, SharedPaletteOfTheScreenPagesChangesForAllOfThem) {
    screen(9);
    const int32_t second = page_image(1);
    ASSERT_NE(second, 0);
    set_destination_slot(second);
    palette_set(2, 63, 1);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(page(0).palette[2], 0xFFFFFFFFu);
}

// ---------------------------------------------------------------------------
// PALETTE USING
// ---------------------------------------------------------------------------

struct using_case {
    const char* name;
    int32_t mode;
    int32_t bits;                 // 16 or 32
    std::vector<int32_t> values;  // stored as elements of `bits`
    // The loop replaces -1 with the full size of the built byte array.
    int64_t byte_count;           // as passed; -1 stands for the whole array
    uint32_t error;
    // Pairs of entry index and new value; every other entry must keep its value.
    std::vector<std::pair<int, uint32_t>> changed;  // entries that change
};

// USING reads one element per attribute of the mode, and -1 leaves that attribute unchanged. A
// byte count that is too small fails with 5 before anything is written. A bad element, by
// contrast, stops the statement after the earlier attributes have already been written: "out of
// range stops" keeps entries 0 and 1. Mode 2 reads only two elements, so its -7 and 99 are never
// checked.
TEST_F(PaletteStatement, UsingAppliesOneColourPerAttribute) {
    const std::vector<int32_t> minus_sixteen(16, -1);
    std::vector<int32_t> mode13_all(256, -1);
    mode13_all[0] = 0x3F;
    mode13_all[255] = 0x3F0000;
    std::vector<int32_t> ega_16(16, -1);
    ega_16[0] = 63;
    ega_16[6] = 0;
    std::vector<int32_t> stops_mid(16, 1);
    stops_mid[0] = 20;
    stops_mid[1] = 36;
    stops_mid[2] = 64;  // out of the EGA range: attribute 2 on are not set
    std::vector<int32_t> below_minus_one(16, 9);
    below_minus_one[0] = 20;
    below_minus_one[1] = -2;
    std::vector<int32_t> vga_16(16, -1);
    vga_16[1] = 63;
    vga_16[15] = 0x2A1500;

    const using_case cases[] = {
        {"all -1 change nothing", 12, 32, minus_sixteen, -1, 0, {}},
        {"all -1 in 16 bits", 9, 16, minus_sixteen, -1, 0, {}},
        {"VGA colours", 12, 32, vga_16, -1, 0, {{1, 0x00FF0000}, {15, 0x000055AA}}},
        {"all 256 attributes", 13, 32, mode13_all, -1, 0, {{0, 0x00FF0000}, {255, 0x000000FF}}},
        {"EGA in 16 bits", 9, 16, ega_16, -1, 0, {{0, 0xFFFFFFFF}, {6, 0xFF000000}}},
        {"mode 10 attributes", 10, 16, {8, -1, 0, 5}, -1, 0, {{4, 8}, {6, 0}, {7, 5}}},
        {"mode 2 reads two elements",
         2,
         32,
         {15, 4, -7, 99},
         -1,
         0,
         {{0, 0xFFFFFFFF}, {1, 0xFFAA0000}}},
        {"out of range stops", 9, 32, stops_mid, -1, 5, {{0, 0xFFAA5500}, {1, 0xFFFF0000}}},
        {"below -1 stops", 9, 16, below_minus_one, -1, 5, {{0, 0xFFAA5500}}},
        {"one element short", 12, 32, minus_sixteen, 60, 5, {}},
        {"one byte short", 12, 32, vga_16, 63, 5, {}},
        {"short in 16 bits", 9, 16, ega_16, 31, 5, {}},
        {"negative byte count", 9, 16, ega_16, -2, 5, {}},
        {"16 bits refused in mode 12", 12, 16, vga_16, -1, 5, {}},
        {"16 bits refused in mode 11", 11, 16, {1, 1}, -1, 5, {}},
        {"16 bits refused in mode 13", 13, 16, mode13_all, -1, 5, {}},
        {"16 bits refused in mode 256", 256, 16, mode13_all, -1, 5, {}},
        {"other element width", 9, 8, ega_16, -1, 5, {}},
    };
    for (const auto& c : cases) {
        image_record& p = destination_in(c.mode);
        auto expected = palette_of(p);
        for (const auto& [entry, value] : c.changed) expected[static_cast<size_t>(entry)] = value;

        // The array holds exactly the elements given: any read past the byte
        // count would leave it.
        std::vector<uint8_t> array;
        // Elements are stored in host byte order. 16-bit values are narrowed to int16_t, and any
        // other width stores one byte per value, so the array has exactly the size the case
        // declares.
        for (int32_t v : c.values) {
            if (c.bits == 16) {
                const auto element = static_cast<int16_t>(v);
                const auto* b = reinterpret_cast<const uint8_t*>(&element);
                array.insert(array.end(), b, b + 2);
            } else if (c.bits == 32) {
                const auto* b = reinterpret_cast<const uint8_t*>(&v);
                array.insert(array.end(), b, b + 4);
            } else {
                array.push_back(static_cast<uint8_t>(v));
            }
        }
        const int64_t count =
            c.byte_count == -1 ? static_cast<int64_t>(array.size()) : c.byte_count;
        // Makes sure no case passes a byte count larger than the buffer actually holds.
        ASSERT_LE(count, static_cast<int64_t>(array.size())) << c.name;
        palette_using(array.data(), count, c.bits);
        EXPECT_EQ(take_error(), c.error) << c.name;
        EXPECT_EQ(palette_of(p), expected) << c.name;
    }
}

// A null array with a non-zero byte count is refused with error 5.
TEST_F(PaletteStatement, UsingWithoutAnArrayRaisesFive) {
    screen(12);
    palette_using(nullptr, 64, 32);
    EXPECT_EQ(take_error(), 5u);
}

}  // namespace
