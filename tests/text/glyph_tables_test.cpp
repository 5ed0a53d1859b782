// The built-in glyph tables: layout, pixel values and the shapes of the
// code-page-437 characters whose form is fixed by their definition.
#include "runtime/text/glyph_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace basic_runtime;

namespace {

// The table holds 256 glyphs of rows * 8 bytes each, one byte per pixel in row-major order; name
// becomes the test-name suffix.
struct table_case {
    const char* name;
    const uint8_t* table;
    int rows;
};

class Glyph : public ::testing::TestWithParam<table_case> {
  protected:
    // Glyph code starts at code * rows * 8 bytes; for example, code 65 in the 16-row table starts
    // at 65 * 128 = 8320.
    const uint8_t* glyph(int code) const { return GetParam().table + code * GetParam().rows * 8; }
    // Pixel (x, y) is the byte at y * 8 + x within the glyph, and any non-zero byte counts as ink.
    bool ink(int code, int x, int y) const { return glyph(code)[y * 8 + x] != 0; }
    int rows() const { return GetParam().rows; }
    int ink_count(int code) const {
        int n = 0;
        for (int i = 0; i < rows() * 8; ++i) n += glyph(code)[i] != 0;
        return n;
    }
    // The explicit length keeps the zero bytes, so whole glyphs can be compared and stored in sets
    // as strings.
    std::string bitmap(int code) const {
        return std::string(reinterpret_cast<const char*>(glyph(code)),
                           static_cast<size_t>(rows()) * 8);
    }
};

TEST_P(Glyph, EveryByteIsInkOrPaper) {
    // ASSERT stops at the first byte that is neither 0 nor 255, instead of reporting every byte of
    // a bad table.
    for (int i = 0; i < 256 * rows() * 8; ++i) {
        const uint8_t v = GetParam().table[i];
        ASSERT_TRUE(v == 0 || v == 255) << "byte " << i;
    }
}

TEST_P(Glyph, BlankCodes) {
    for (int code : {0, 32, 255}) EXPECT_EQ(ink_count(code), 0) << code;
}

TEST_P(Glyph, EveryOtherCodeHasInk) {
    for (int code = 1; code < 255; ++code) {
        if (code == 32) continue;
        EXPECT_GT(ink_count(code), 0) << code;
    }
}

TEST_P(Glyph, FullBlockAndHalfBlocks) {
    // 0xDB has every pixel inked; 0xDD and 0xDE split the cell at column 4.
    EXPECT_EQ(ink_count(0xDB), rows() * 8);  // full block
    for (int y = 0; y < rows(); ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(ink(0xDD, x, y), x < 4) << "left half " << x << "," << y;
            EXPECT_EQ(ink(0xDE, x, y), x >= 4) << "right half " << x << "," << y;
        }
    }
    // Upper and lower half blocks: whole rows, the upper one from the top,
    // the lower one to the bottom, not overlapping, each near half the cell
    // (the 16-row font leaves its row 7 to neither).
    int upper_rows = 0, lower_rows = 0;
    for (int y = 0; y < rows(); ++y) {
        int upper = 0, lower = 0;
        for (int x = 0; x < 8; ++x) {
            upper += ink(0xDF, x, y);
            lower += ink(0xDC, x, y);
        }
        EXPECT_TRUE(upper == 0 || upper == 8) << y;
        EXPECT_TRUE(lower == 0 || lower == 8) << y;
        EXPECT_FALSE(upper && lower) << y;
        // For 16 rows the upper block may use only rows 0 to 7, and the lower block only rows 8 to
        // 15.
        if (upper) { EXPECT_LT(y, rows() / 2) << y; }
        if (lower) { EXPECT_GE(y, rows() / 2) << y; }
        upper_rows += upper == 8;
        lower_rows += lower == 8;
    }
    // Requires at least rows / 2 - 1 whole rows: 3 of 8, or 7 of 16, which allows the unused row.
    EXPECT_GE(upper_rows, rows() / 2 - 1);
    EXPECT_GE(lower_rows, rows() / 2 - 1);
    // The upper block must start on the top row and the lower block must reach the bottom row.
    EXPECT_TRUE(ink(0xDF, 0, 0));
    EXPECT_TRUE(ink(0xDC, 0, rows() - 1));
}

TEST_P(Glyph, ShadesGrowDarker) {
    const int cell = rows() * 8;
    const int light = ink_count(0xB0), medium = ink_count(0xB1), dark = ink_count(0xB2);
    // For the 128-pixel cell this means 32 ± 8, 64 ± 8 and 96 ± 8 inked pixels.
    EXPECT_NEAR(light, cell / 4, cell / 16);
    EXPECT_NEAR(medium, cell / 2, cell / 16);
    EXPECT_NEAR(dark, cell * 3 / 4, cell / 16);
}

TEST_P(Glyph, BoxLinesRunThroughTheCell) {
    // Horizontal line: one or two whole rows, nothing else.
    int full_rows = 0;
    for (int y = 0; y < rows(); ++y) {
        int n = 0;
        for (int x = 0; x < 8; ++x) n += ink(0xC4, x, y);
        EXPECT_TRUE(n == 0 || n == 8) << y;
        full_rows += n == 8;
    }
    EXPECT_GE(full_rows, 1);
    EXPECT_LE(full_rows, 2);
    // Vertical line: the same columns inked on every row.
    for (int y = 1; y < rows(); ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(ink(0xB3, x, y), ink(0xB3, x, 0)) << x << "," << y;
    // The cross joins both.
    for (int code : {0xC4, 0xB3}) {
        for (int i = 0; i < rows() * 8; ++i) {
            if (glyph(code)[i]) { EXPECT_TRUE(glyph(0xC5)[i]) << code << " " << i; }
        }
    }
}

TEST_P(Glyph, DoubleLinesDifferFromSingleLines) {
    EXPECT_NE(bitmap(0xCD), bitmap(0xC4));
    EXPECT_NE(bitmap(0xBA), bitmap(0xB3));
    EXPECT_NE(bitmap(0xC9), bitmap(0xDA));
}

TEST_P(Glyph, EveryCharacterHasAShapeOfItsOwn) {
    std::set<std::string> seen;
    for (int code = 1; code < 255; ++code) {
        if (code == 32) continue;
        // insert returns false for a bitmap already seen, so any two codes (except the blank ones)
        // with the same shape fail here.
        EXPECT_TRUE(seen.insert(bitmap(code)).second) << code;
    }
}

TEST_P(Glyph, BoxPiecesMeetEachOther) {
    // Where a piece of codes 179-218 reaches an edge of the cell, its strokes
    // there are those of the single (179, 196) or double (186, 205) lines.
    auto top = [&](int code) { return bitmap(code).substr(0, 8); };
    // Takes the last row of the glyph, which starts at (rows - 1) * 8.
    auto bottom = [&](int code) {
        return bitmap(code).substr(static_cast<size_t>(rows() - 1) * 8, 8);
    };
    // Collects column x from top to bottom as one string of rows() bytes.
    auto column = [&](int code, int x) {
        std::string c;
        for (int y = 0; y < rows(); ++y) c += static_cast<char>(glyph(code)[y * 8 + x]);
        return c;
    };
    const std::string blank_row(8, '\0'), blank_column(static_cast<size_t>(rows()), '\0');
    // A top or bottom row is allowed to be blank, to match the top of 179, or to match the top of
    // 186.
    const std::set<std::string> rows_ok{blank_row, top(179), top(186)};
    // Edge columns are compared with the left column of 196 and of 205; a horizontal line touches
    // both edges in the same way.
    const std::set<std::string> columns_ok{blank_column, column(196, 0), column(205, 0)};
    for (int code = 179; code <= 218; ++code) {
        EXPECT_TRUE(rows_ok.count(top(code))) << "top of " << code;
        EXPECT_TRUE(rows_ok.count(bottom(code))) << "bottom of " << code;
        EXPECT_TRUE(columns_ok.count(column(code, 0))) << "left of " << code;
        EXPECT_TRUE(columns_ok.count(column(code, 7))) << "right of " << code;
    }
}

TEST_P(Glyph, UnderscoreLowAndHyphenInTheMiddle) {
    for (int y = 0; y < rows(); ++y) {
        for (int x = 0; x < 8; ++x) {
            // The underscore may ink only from row rows * 3 / 4 down: row 6 or lower in 8 rows,
            // row 12 or lower in 16.
            if (ink('_', x, y)) { EXPECT_GE(y, rows() * 3 / 4) << "underscore " << x << "," << y; }
            if (ink('-', x, y)) {
                // The hyphen must lie strictly between rows / 4 and rows * 3 / 4; for 8 rows that
                // allows rows 3, 4 and 5.
                EXPECT_GT(y, rows() / 4) << "hyphen " << x << "," << y;
                EXPECT_LT(y, rows() * 3 / 4) << "hyphen " << x << "," << y;
            }
        }
    }
}

TEST_P(Glyph, TrianglesPointTheirWay) {
    // 16 and 17 point right and left, 30 and 31 up and down: the widest row
    // or column lies on the side they point away from.
    auto column_ink = [&](int code, int x) {
        int n = 0;
        for (int y = 0; y < rows(); ++y) n += ink(code, x, y);
        return n;
    };
    auto row_ink = [&](int code, int y) {
        int n = 0;
        for (int x = 0; x < 8; ++x) n += ink(code, x, y);
        return n;
    };
    // A right-pointing triangle is widest at its left side, so column 0 holds more ink than column
    // 5; code 17 mirrors this.
    EXPECT_GT(column_ink(16, 0), column_ink(16, 5));
    EXPECT_GT(column_ink(17, 6), column_ink(17, 1));
    // These track the first and last inked rows of code 30; the loop for 31 below does the same.
    int top = -1, bottom = -1;
    for (int y = 0; y < rows(); ++y)
        if (row_ink(30, y)) {
            if (top < 0) top = y;
            bottom = y;
        }
    // An up-pointing triangle has its widest row at the bottom; 31 must be the reverse.
    EXPECT_LT(row_ink(30, top), row_ink(30, bottom));
    top = bottom = -1;
    for (int y = 0; y < rows(); ++y)
        if (row_ink(31, y)) {
            if (top < 0) top = y;
            bottom = y;
        }
    EXPECT_GT(row_ink(31, top), row_ink(31, bottom));
    // Arrows (24, 25) are not the triangles.
    EXPECT_NE(bitmap(24), bitmap(30));
    EXPECT_NE(bitmap(25), bitmap(31));
}

INSTANTIATE_TEST_SUITE_P(GlyphTables, Glyph,
                         ::testing::Values(table_case{"Font8x8", glyph_8x8, 8},
                                           table_case{"Font8x16", glyph_8x16, 16}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(GlyphTables, SizesAndCodePoints) {
    // 256 glyphs * 8 * 8 = 16384 bytes, and 256 * 8 * 16 = 32768 bytes.
    EXPECT_EQ(sizeof glyph_8x8, 16384u);
    EXPECT_EQ(sizeof glyph_8x16, 32768u);
    EXPECT_EQ(cp437_code_points[0], 0x20);
    EXPECT_EQ(cp437_code_points[1], 0x263A);
    EXPECT_EQ(cp437_code_points[127], 0x2302);
    EXPECT_EQ(cp437_code_points[0xB3], 0x2502);
    EXPECT_EQ(cp437_code_points[0xFF], 0x20);
    // Printable ASCII 32 to 126 maps to the same code point; codes 0 and 255 both map to the
    // space.
    for (int code = 32; code < 127; ++code) EXPECT_EQ(cp437_code_points[code], code);
}

}  // namespace
