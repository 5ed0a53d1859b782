// One character at the cursor: text cells with their attribute byte, and
// glyphs of the built-in fonts by fill mode, font and colour depth.
#include "runtime/text/glyph_tables.h"
#include "text/text_fixture.h"

using namespace basic_runtime;

namespace {

class PutCharTest : public TextFixture {
  protected:
    // Ink of glyph c of a font at glyph pixel (x, y), in the layout drawn for it.
    static bool ink(int32_t font, int32_t c, int32_t x, int32_t y) {
        // Font 8 reads glyph_8x8 (64 bytes per character). Font 14 takes rows 1 to 14 of the 8x16
        // glyph, skipping its top row. Any other font takes the 8x16 rows as they are.
        switch (font) {
            case 8: return glyph_8x8[c * 64 + y * 8 + x] != 0;
            case 14: return glyph_8x16[c * 128 + (y + 1) * 8 + x] != 0;
            default: return glyph_8x16[c * 128 + y * 8 + x] != 0;
        }
    }
};

TEST_F(PutCharTest, TextCellGetsCharacterAndAttribute) {
    // The attribute is foreground bits 0-3 plus background times 16, with foreground bit 4 adding
    // 0x80. For example 20 on 1 gives 4 + 0x10 + 0x80 = 0x94, and 15 on 9 gives 15 + 144 = 0x9F.
    const struct {
        int32_t foreground;
        uint32_t background;
        uint8_t attribute;
    } cases[] = {
        {7, 0, 0x07},   {20, 1, 0x94},  // blink bit from the foreground's bit 4
        {31, 7, 0xFF},  {15, 9, 0x9F},  // background 9 reaches into the blink bit (modulo 256)
        {14, 36, 0x4E},                 // (72 + 0) * 8 + 14 = 590, modulo 256
    };
    for (const auto& c : cases) {
        image_record& r = *image_table.destination_image;
        r.foreground = c.foreground;
        r.background = c.background;
        at(2, 3);
        // put_char writes the cell without advancing the cursor, so each case reuses row 2, column
        // 3.
        put_char('A');
        EXPECT_EQ(char_at(3, 2), 'A');
        EXPECT_EQ(attr_at(3, 2), c.attribute) << c.foreground << " on " << c.background;
        EXPECT_EQ(r.cursor_col, 3);  // the cursor stays
        EXPECT_EQ(r.cursor_row, 2);
    }
}

TEST_F(PutCharTest, GlyphByFillMode) {
    // Fill mode 3 draws ink and paper, 1 draws only ink and 2 only paper. Any pixel not drawn
    // keeps the fill colour 9.
    const struct {
        uint8_t fill_mode;
        bool ink_drawn, paper_drawn;
    } cases[] = {{3, true, true}, {1, true, false}, {2, false, true}};
    for (const auto& c : cases) {
        image_record& r = screen(12);
        fill_pixels(r, 9);
        r.foreground = 14;
        r.background = 1;
        r.text_fill_mode = c.fill_mode;
        at(2, 3);
        put_char('A');
        // Glyph cell: x 16-23, y 16-31 (font 16).
        for (int32_t y = 16; y < 32; ++y) {
            for (int32_t x = 16; x < 24; ++x) {
                const bool is_ink = ink(16, 'A', x - 16, y - 16);
                const uint8_t expected = is_ink ? (c.ink_drawn ? 14 : 9) : (c.paper_drawn ? 1 : 9);
                ASSERT_EQ(byte_at(r, x, y), expected)
                    << "mode " << int(c.fill_mode) << " at " << x << "," << y;
            }
            // The pixel columns just left and right of the cell, and the pixel rows just above and
            // below it, keep 9, so nothing spills out of the glyph cell.
            EXPECT_EQ(byte_at(r, 15, y), 9);
            EXPECT_EQ(byte_at(r, 24, y), 9);
        }
        EXPECT_EQ(byte_at(r, 16, 15), 9);
        EXPECT_EQ(byte_at(r, 16, 32), 9);
    }
}

TEST_F(PutCharTest, FontsEightAndFourteenDrawTheirRows) {
    for (const int32_t font : {8, 14}) {
        image_record& r = screen(12);
        apply_font(font, &r);
        r.foreground = 15;
        r.background = 0;
        fill_pixels(r, 9);
        at(3, 2);
        put_char('g');
        // Row 3, column 2 starts at x = 8 and y = 2 * font, that is y 16 for font 8 and y 28 for
        // font 14.
        const int32_t x0 = 8, y0 = 2 * font;
        for (int32_t y = 0; y < font; ++y)
            for (int32_t x = 0; x < 8; ++x)
                ASSERT_EQ(byte_at(r, x0 + x, y0 + y), ink(font, 'g', x, y) ? 15 : 0) << font;
        EXPECT_EQ(byte_at(r, x0, y0 + font), 9) << font;  // the row below is untouched
        EXPECT_EQ(byte_at(r, x0, y0 - 1), 9) << font;
    }
}

// On this page only the low 4 bits of each colour are used.
TEST_F(PutCharTest, IndexedColoursAreMasked) {
    image_record& r = screen(12);
    r.foreground = 0x1C;  // 4 bits: 12
    r.background = 0x13;  // 3
    at(1, 1);
    put_char(219);  // full block: every pixel ink
    // Glyph 0 drawn over the block at column 1 overwrites it, so pixel (0, 0) becomes paper 3.
    put_char(0);    // glyph 0 is blank
    EXPECT_EQ(byte_at(r, 0, 0), 3);
    r.cursor_col = 2;
    put_char(219);
    EXPECT_EQ(byte_at(r, 8, 0), ink(16, 219, 0, 0) ? 12 : 3);
}

// On a 32-bit image, colours with alpha 0xFF come out exactly as given.
TEST_F(PutCharTest, ThirtyTwoBitImageBlendsOpaqueColoursExactly) {
    const int32_t slot = create_image(32, 32, 32);
    ASSERT_NE(slot, 0);
    set_destination_slot(slot);
    image_record& r = *image_table.destination_image;
    r.foreground = static_cast<int32_t>(0xFF112233);
    r.background = 0xFF445566;
    at(1, 2);
    put_char('W');
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 8; ++x)
            ASSERT_EQ(pixel32_at(r, 8 + x, y), ink(16, 'W', x, y) ? 0xFF112233u : 0xFF445566u);
    // x = 16 lies just past the glyph at column 2 (x 8 to 15), so it keeps the new image's 0.
    EXPECT_EQ(pixel32_at(r, 16, 0), 0u);
}

// A 4 x 4 mode 13 image takes only the top-left 4 x 4 pixels of the 8x8 'M' glyph.
TEST_F(PutCharTest, ImageSmallerThanACharacterGetsThePartThatFits) {
    const int32_t slot = create_image(4, 4, 13);
    ASSERT_NE(slot, 0);
    set_destination_slot(slot);
    image_record& r = *image_table.destination_image;
    r.foreground = 7;
    r.background = 1;
    at(1, 1);
    put_char('M');
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(byte_at(r, x, y), ink(8, 'M', x, y) ? 7 : 1);  // mode 13: font 8
}

TEST_F(PutCharTest, AdvanceIsTheFontWidth) {
    // Both the text screen with font 16 and mode 13 with font 8 advance 8 pixels per character.
    EXPECT_EQ(char_advance('A'), 8);  // text screen, font 16
    screen(13);
    EXPECT_EQ(char_advance('A'), 8);
}

}  // namespace
