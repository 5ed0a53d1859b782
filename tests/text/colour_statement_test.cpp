// COLOR by screen mode: accepted ranges, and what the values change.
#include "runtime/api/errors.h"
#include "runtime/api/text.h"
#include "runtime/frame/error_codes.h"
#include "text/text_fixture.h"

using namespace basic_runtime;

namespace {

using ColourStatementTest = TextFixture;

// Bits of the last argument of set_colours, which says which of the three values were given; for
// example, fg_given | bg_given is 3 and asks for foreground and background only.
constexpr int32_t fg_given = 1, bg_given = 2, border_given = 4;
// Marks a mode whose range has no upper bound to test, so the one-past-the-limit checks are
// skipped for it.
constexpr uint32_t any = 0xFFFFFFFFu;

// In the fixture's starting text screen, foreground 20 is kept as given while background 9 comes
// back as 1.
TEST_F(ColourStatementTest, TextScreenStoresBlinkingForegroundAndLowBackground) {
    set_colours(20, 9, 0, fg_given | bg_given);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(image_table.destination_image->foreground, 20);
    EXPECT_EQ(image_table.destination_image->background, 1u);
    // A border value is an error in every other mode (see the end of RangesByMode).
    set_colours(0, 0, 3, border_given);  // accepted and ignored in mode 0
    EXPECT_EQ(take_error(), 0u);
    // A zero mask changes nothing, so the foreground set above is still 20.
    set_colours(0, 0, 0, 0);  // nothing given: nothing happens
    EXPECT_EQ(image_table.destination_image->foreground, 20);
}

// For each mode, the largest foreground and background that are accepted. The loop runs the modes
// in turn without a reset, so each mode starts from what the previous one left.
TEST_F(ColourStatementTest, RangesByMode) {
    const struct {
        int32_t mode;
        uint32_t fg_max, bg_max;
    } modes[] = {{0, 31, 15},  {1, 15, any},   {2, 1, 15},    {7, 15, 15},
                 {8, 15, 15},  {9, 15, 63},    {10, 3, 8},    {11, 1, 1},
                 {12, 15, 15}, {13, 255, 255}, {32, any, any}};
    for (const auto& m : modes) {
        // 32 is not passed to screen; a 32-bit image is made the destination instead.
        if (m.mode == 32) {
            const int32_t slot = create_image(8, 8, 32);
            ASSERT_NE(slot, 0);
            set_destination_slot(slot);
        } else {
            screen(m.mode);
        }
        // Each limit is tried on its own with only its own flag set, and must raise no error.
        set_colours(m.fg_max, 0, 0, fg_given);
        EXPECT_EQ(take_error(), 0u) << "mode " << m.mode;
        set_colours(0, m.bg_max, 0, bg_given);
        EXPECT_EQ(take_error(), 0u) << "mode " << m.mode;
        // One past the limit is given together with a valid background, and the foreground must
        // stay as it was, so a bad value rejects the whole statement rather than storing the valid
        // part.
        if (m.fg_max != any) {
            const int32_t before = image_table.destination_image->foreground;
            set_colours(m.fg_max + 1, 0, 0, fg_given | bg_given);
            EXPECT_EQ(take_error(), number(error_code::illegal_function_call)) << "mode " << m.mode;
            EXPECT_EQ(image_table.destination_image->foreground, before);
        }
        if (m.bg_max != any) {
            // The foreground is captured here as well, because the check is that the valid
            // foreground 0 given alongside the bad background is not stored.
            const int32_t before = image_table.destination_image->foreground;
            set_colours(0, m.bg_max + 1, 0,
                        fg_given | bg_given);  // the valid foreground is not stored either
            EXPECT_EQ(take_error(), number(error_code::illegal_function_call)) << "mode " << m.mode;
            EXPECT_EQ(image_table.destination_image->foreground, before);
        }
        // Only mode 0 accepts the border flag.
        if (m.mode != 0) {
            set_colours(1, 0, 0, fg_given | border_given);
            EXPECT_EQ(take_error(), number(error_code::illegal_function_call))
                << "border in mode " << m.mode;
        }
    }
}

// In mode 1, the first value becomes palette entry 0. A background of 1 gives entries 1 to 3 the
// table colours 3, 5 and 7, and a background of 4 gives them 2, 4 and 6.
TEST_F(ColourStatementTest, PaletteBackgrounds) {
    image_record* r = &screen(1);
    set_colours(5, 1, 0, fg_given | bg_given);
    EXPECT_EQ(r->palette[0], default_palettes.vga_palette_256[5]);
    EXPECT_EQ(r->palette[1], default_palettes.vga_palette_256[3]);
    EXPECT_EQ(r->palette[2], default_palettes.vga_palette_256[5]);
    EXPECT_EQ(r->palette[3], default_palettes.vga_palette_256[7]);
    EXPECT_EQ(r->foreground, 3);  // mode 1's foreground is not changed
    set_colours(0, 4, 0, bg_given);
    EXPECT_EQ(r->palette[1], default_palettes.vga_palette_256[2]);
    EXPECT_EQ(r->palette[2], default_palettes.vga_palette_256[4]);
    EXPECT_EQ(r->palette[3], default_palettes.vga_palette_256[6]);

    // In modes 2, 7 and 8, the background is turned into a table colour in palette entry 0, while
    // the record's own background field stays 0.
    for (const int32_t mode : {2, 7, 8}) {
        r = &screen(mode);
        set_colours(1, 12, 0, fg_given | bg_given);
        EXPECT_EQ(r->palette[0], default_palettes.vga_palette_256[12]) << mode;
        EXPECT_EQ(r->foreground, 1) << mode;
        EXPECT_EQ(r->background, 0u) << mode;
    }
    // Mode 9 picks from the 64-entry EGA table instead of the 256-entry one.
    r = &screen(9);
    set_colours(0, 40, 0, bg_given);
    EXPECT_EQ(r->palette[0], default_palettes.ega_palette_64[40]);
    // Mode 10 stores the raw background number 8 in palette entry 4, not a table colour.
    r = &screen(10);
    set_colours(2, 8, 0, fg_given | bg_given);
    EXPECT_EQ(r->palette[4], 8u);
    EXPECT_EQ(r->foreground, 2);
}

// Modes 11 to 13 keep both values as given, with no palette involved.
TEST_F(ColourStatementTest, PlainBackgrounds) {
    for (const int32_t mode : {11, 12, 13}) {
        image_record& r = screen(mode);
        set_colours(1, 1, 0, fg_given | bg_given);
        EXPECT_EQ(r.foreground, 1) << mode;
        EXPECT_EQ(r.background, 1u) << mode;
    }
    // A 32-bit image takes whole 32-bit values, alpha byte included; the foreground field is
    // signed, so the expected value is the same bit pattern cast.
    const int32_t slot = create_image(8, 8, 32);
    set_destination_slot(slot);
    set_colours(0xFF00FF00u, 0x80000000u, 0, fg_given | bg_given);
    EXPECT_EQ(image_table.destination_image->foreground, static_cast<int32_t>(0xFF00FF00u));
    EXPECT_EQ(image_table.destination_image->background, 0x80000000u);
}

// While an error is pending, the call does nothing: the pending overflow is still the one taken,
// and the foreground keeps its starting value 7.
TEST_F(ColourStatementTest, PendingErrorChangesNothing) {
    raise_error(error_code::overflow);
    set_colours(3, 3, 0, fg_given | bg_given);
    EXPECT_EQ(take_error(), number(error_code::overflow));
    EXPECT_EQ(image_table.destination_image->foreground, 7);
}

}  // namespace
