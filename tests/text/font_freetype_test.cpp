// Fonts loaded from files and drawn through FreeType: metrics, the layout of
// a rendered text, anti-aliased and monochrome drawing on 32-bit images, the
// option words, handles, broken files, and family names found through the
// system's font configuration. Expected values come from FreeType itself,
// asked directly (support/freetype_reference.h).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/api/images.h"
#include "runtime/api/text.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/font_metrics.h"
#include "runtime/image/image_record.h"
#include "runtime/platform/font_lookup.h"
#include "runtime/text/font_backend.h"
#include "support/freetype_reference.h"
#include "text/text_fixture.h"

using namespace basic_runtime;
using namespace freetype_reference;

namespace {

// Reads a whole file into memory; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FreeTypeFonts : public TextFixture {
  protected:
    // Skips when the build has no FreeType back-end or the two font files are absent. The text
    // fixture is set up only when the test actually runs.
    void SetUp() override {
#ifndef BASIC_RUNTIME_FREETYPE
        GTEST_SKIP() << "this build has no font back-end (BASIC_RUNTIME_FREETYPE is off)";
#else
        if (!std::filesystem::exists(sans_file) || !std::filesystem::exists(mono_file))
            GTEST_SKIP() << "the DejaVu fonts are not installed (fonts-dejavu-core)";
        TextFixture::SetUp();
#endif
    }
    void TearDown() override {
        // Frees the back-end handle of every slot from first_loaded_font on that still holds one,
        // then resets the font table so the next test again gets its fonts numbered from the first
        // loaded slot.
        for (size_t f = first_loaded_font; f < font_metrics.font_backend_table.size(); ++f) {
            if (font_metrics.font_backend_table[f] != 0)
                font_backend_free(font_metrics.font_backend_table[f]);
        }
        init_font_metrics();
        TextFixture::TearDown();
    }
    static int32_t load(const std::string& name, int32_t size, const char* options = nullptr) {
        // Both texts go in as temporaries; the last argument tells load_font whether an option
        // string was passed at all (1) or not (0).
        return load_font(temp_of(name), size, options ? temp_of(options) : nullptr,
                         options ? 1 : 0);
    }
    static int64_t backend_of(int32_t font) {
        return font_metrics.font_backend_table[static_cast<size_t>(font)];
    }
    // A 32-bit image as the destination, every pixel `background`, drawing
    // `font` in `foreground` with the given fill mode.
    image_record& canvas(int32_t font, uint32_t foreground, uint32_t background, int fill_mode) {
        // A 120 x 40, 32-bit image. Its handle is kept so a test can free it. Every pixel is
        // filled with the background so that changed() can find exactly what drawing touched.
        const int32_t handle = new_image(120, 40, 32, 1);
        canvas_handle_ = handle;
        set_destination(handle);
        image_record& r = *image_at(-handle);
        for (int y = 0; y < r.height; ++y) {
            for (int x = 0; x < r.width; ++x) pixel32_at(r, x, y) = background;
        }
        set_font(font, 0, 0);
        r.foreground = foreground;
        r.background = background;
        r.text_fill_mode = static_cast<uint8_t>(fill_mode);
        return r;
    }
    // The pixels of the image that are not `background`.
    static box changed(image_record& r, uint32_t background) {
        // The bounding box of every pixel that differs from the background.
        box b;
        for (int y = 0; y < r.height; ++y) {
            for (int x = 0; x < r.width; ++x) {
                if (pixel32_at(r, x, y) != background) b.add(x, y);
            }
        }
        return b;
    }
    int32_t canvas_handle_ = 0;
    static box ink_of(const font_bitmap& bitmap, int height) {
        // The bounding box of nonzero coverage in the first `height` rows of a rendered bitmap;
        // callers pass the font size as the height.
        box b;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < bitmap.width; ++x) {
                if (bitmap.pixels[y * bitmap.width + x] != 0) b.add(x, y);
            }
        }
        return b;
    }
};

TEST_F(FreeTypeFonts, MetricsOfAProportionalAndAMonospaceFace) {
    const int32_t sans = load(sans_file, 16);
    const int32_t mono = load(mono_file, 20);
    // Loaded fonts get numbers from 32 up (FreedHandlesAreReused expects 32 and 33).
    ASSERT_GE(sans, 32);
    ASSERT_GE(mono, 32);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(font_height_of(sans, 1), 16);
    // A proportional face reports width 0, having no single character width.
    EXPECT_EQ(font_width_of(sans, 1), 0);
    EXPECT_EQ(font_height_of(mono, 1), 20);
    const reference_text zero = reference_of(mono_file, 20, U"0", false);
    EXPECT_GT(zero.advance, 0);
    EXPECT_EQ(font_width_of(mono, 1), zero.advance);
    EXPECT_EQ(font_backend_monospace_width(backend_of(sans)), 0);
    EXPECT_EQ(font_backend_monospace_width(backend_of(mono)), zero.advance);

    // Every character of the monospace face takes its fixed advance, and a
    // run of n characters n times that.
    font_bitmap bitmap{};
    // Each bitmap width must be the length of the text times the advance of "0"; for example,
    // "Hello" at a 12-pixel advance would be 60 wide.
    for (const char* text : {"i", "W", "Hello"}) {
        ASSERT_NE(font_backend_render(backend_of(mono), text, static_cast<int32_t>(strlen(text)), 0,
                                      bitmap),
                  0);
        EXPECT_EQ(bitmap.width, zero.advance * static_cast<int32_t>(strlen(text))) << text;
        // Rendered pixels belong to the caller, who releases them with std::free.
        std::free(bitmap.pixels);
    }
}

TEST_F(FreeTypeFonts, RenderedHelloHasFreeTypesInkBoxAdvanceAndBaseline) {
    for (const int32_t size : {12, 16, 31}) {
        const int32_t f = load(sans_file, size);
        ASSERT_GE(f, 32) << size;
        const reference_text want = reference_of(sans_file, size, U"Hello", false);
        font_bitmap bitmap{};
        ASSERT_NE(font_backend_render(backend_of(f), "Hello", 5, 0, bitmap), 0);
        EXPECT_EQ(bitmap.width, want.advance) << size;
        // The ink box is compared with FreeType's own box over the first `size` rows.
        EXPECT_EQ(ink_of(bitmap, size), want.ink) << size;
        std::free(bitmap.pixels);

        // H stands on the baseline: its last inked row is the one above.
        ASSERT_NE(font_backend_render(backend_of(f), "H", 1, 0, bitmap), 0);
        EXPECT_EQ(ink_of(bitmap, size).bottom, want.baseline) << size;
        std::free(bitmap.pixels);

        // The same on a 32-bit image, from (7, 5).
        image_record& r = canvas(f, 0xFFFFFFFF, 0xFF000000, 1);
        print_at(7, 5, temp_of("Hello"), 0, 0);
        EXPECT_EQ(take_error(), 0u);
        const box drawn = changed(r, 0xFF000000);
        EXPECT_EQ(drawn, (box{want.ink.left + 7, want.ink.top + 5, want.ink.right + 7,
                              want.ink.bottom + 5}))
            << size;
    }
}

TEST_F(FreeTypeFonts, PartialCoverageIsTheForegroundBlendedWithThatAlpha) {
    const int32_t f = load(sans_file, 16);
    ASSERT_GE(f, 32);
    const reference_text want = reference_of(sans_file, 16, U"Hello", false);
    const uint32_t foreground = 0xFFF0C020, background = 0xFF203040;
    image_record& r = canvas(f, foreground, background, 1);
    print_at(3, 4, temp_of("Hello"), 0, 0);
    int partial = 0;
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            // Maps a canvas pixel to the reference bitmap, whose origin lies at the print position
            // (3, 4); pixels outside it have coverage 0.
            const int gx = x - 3, gy = y - 4;
            const bool inside = gx >= 0 && gy >= 0 && gx < want.advance && gy < want.height;
            const uint32_t v = inside ? want.at(gx, gy) : 0;
            // Ink only: coverage v is the foreground with alpha v, blended
            // over the background.
            const uint32_t expected =
                v == 0 ? background : blend_pixel((foreground & 0xFFFFFF) | (v << 24), background);
            ASSERT_EQ(pixel32_at(r, x, y), expected) << x << ", " << y << " coverage " << v;
            // Counts only strictly partial coverage, between 0 and 255.
            partial += v > 0 && v < 255;
        }
    }
    EXPECT_GT(partial, 10);  // the text is really anti-aliased
}

TEST_F(FreeTypeFonts, MonochromeDrawingForDontBlendAndNoBlendImages) {
    // The reference is rendered monochrome, so each pixel is either fully foreground or left as
    // background.
    const reference_text want = reference_of(sans_file, 16, U"Hello", true);
    const uint32_t foreground = 0xFFF0C020, background = 0xFF203040;
    struct {
        const char* options;
        bool no_blend;
    } cases[] = {{"DONTBLEND", false}, {nullptr, true}};
    for (const auto& c : cases) {
        const int32_t f = load(sans_file, 16, c.options);
        ASSERT_GE(f, 32);
        image_record& r = canvas(f, foreground, background, 1);
        r.no_blend = c.no_blend ? 1 : 0;
        print_at(3, 4, temp_of("Hello"), 0, 0);
        for (int y = 0; y < r.height; ++y) {
            for (int x = 0; x < r.width; ++x) {
                const int gx = x - 3, gy = y - 4;
                const bool ink = gx >= 0 && gy >= 0 && gx < want.advance && gy < want.height &&
                                 want.at(gx, gy) != 0;
                ASSERT_EQ(pixel32_at(r, x, y), ink ? foreground : background)
                    << x << ", " << y << (c.no_blend ? " no blend" : " DONTBLEND");
            }
        }
        // The canvas stops being the destination before it is freed, and the font is freed too, so
        // the next case loads and draws afresh.
        set_destination(0);
        free_image(canvas_handle_, 1);
        free_font(f);
    }
}

TEST_F(FreeTypeFonts, UnderlineFollowsTheFacesPositionAndThickness) {
    const int32_t f = load(sans_file, 32, "UNDERLINE");
    ASSERT_GE(f, 32);
    const reference_text want = reference_of(sans_file, 32, U"x", false);
    ASSERT_GT(want.underline_thickness, 0);
    font_bitmap bitmap{};
    ASSERT_NE(font_backend_render(backend_of(f), "x", 1, 0, bitmap), 0);
    std::vector<int> full_rows;
    // Rows fully inked at 255 across the whole bitmap width are counted as underline rows; their
    // number must equal the face's underline thickness.
    for (int y = 0; y < 32; ++y) {
        int inked = 0;
        for (int x = 0; x < bitmap.width; ++x) inked += bitmap.pixels[y * bitmap.width + x] == 255;
        if (inked == bitmap.width) full_rows.push_back(y);
    }
    std::free(bitmap.pixels);
    ASSERT_EQ(static_cast<int>(full_rows.size()), want.underline_thickness);
    // The rows are together, below the baseline, centred on the face's position.
    EXPECT_EQ(full_rows.back() - full_rows.front() + 1, want.underline_thickness);
    EXPECT_GE(full_rows.front(), want.baseline);
    // Centre of the underline rows: rows 27 and 28, for example, give (27 + 28 + 1) / 2 = 28.0. It
    // must lie within a pixel of the baseline plus the face's underline position.
    const double centre = (full_rows.front() + full_rows.back() + 1) / 2.0;
    EXPECT_NEAR(centre, want.baseline + want.underline_position, 1.0);
}

TEST_F(FreeTypeFonts, BoldWidensAndItalicSlantsTheGlyphs) {
    const int32_t plain = load(sans_file, 32);
    const int32_t bold = load(sans_file, 32, "BOLD");
    // The lower-case "italic" is expected to load just as "BOLD" does.
    const int32_t italic = load(sans_file, 32, "italic");
    ASSERT_GE(plain, 32);
    ASSERT_GE(bold, 32);
    ASSERT_GE(italic, 32);
    auto render = [](int32_t f, font_bitmap& b) {
        return font_backend_render(backend_of(f), "l", 1, 0, b);
    };
    font_bitmap p{}, b{}, i{};
    ASSERT_NE(render(plain, p), 0);
    ASSERT_NE(render(bold, b), 0);
    ASSERT_NE(render(italic, i), 0);
    const box pb = ink_of(p, 32), bb = ink_of(b, 32);
    EXPECT_GT(bb.right - bb.left, pb.right - pb.left);  // a thicker stem
    EXPECT_GE(b.width, p.width);
    // The upright stem of "l" leans right: its top row starts further right
    // than its bottom row.
    auto first_ink = [](const font_bitmap& bm, int y) {
        for (int x = 0; x < bm.width; ++x) {
            // A column counts as ink only from coverage 128 up, so faint anti-aliased edges do not
            // move the stem's start.
            if (bm.pixels[y * bm.width + x] >= 128) return x;
        }
        return -1;
    };
    const box ib = ink_of(i, 32);
    // One row in from the top and bottom of the ink box, to avoid the partly covered end rows. The
    // plain stem starts in the same column in both rows, while the italic one starts further right
    // at the top.
    EXPECT_EQ(first_ink(p, pb.top + 1), first_ink(p, pb.bottom - 1));
    EXPECT_GT(first_ink(i, ib.top + 1), first_ink(i, ib.bottom - 1));
    std::free(p.pixels);
    std::free(b.pixels);
    std::free(i.pixels);
}

TEST_F(FreeTypeFonts, ByteTextIsCodePage437AndUnicodeFontsTakeCodePoints) {
    const int32_t bytes = load(sans_file, 24);
    const int32_t unicode = load(sans_file, 24, "UNICODE");
    ASSERT_GE(bytes, 32);
    ASSERT_GE(unicode, 32);
    // 0x82 is e acute (U+00E9) and 0xE1 the sharp s (U+00DF) in code page 437.
    const uint8_t text[] = {0x82, 0xE1};
    const uint32_t codes[] = {0xE9, 0xDF};
    const reference_text want = reference_of(sans_file, 24, U"\u00E9\u00DF", false);
    font_bitmap from_bytes{}, from_codes{}, wide{};
    ASSERT_NE(font_backend_render(backend_of(bytes), text, 2, 0, from_bytes), 0);
    ASSERT_NE(font_backend_render(backend_of(unicode), codes, 2, 0, from_codes), 0);
    // The wide call takes code points even for a font loaded without UNICODE, and must match the
    // byte and Unicode paths pixel for pixel.
    ASSERT_NE(font_backend_render_wide(backend_of(bytes), codes, 2, 0, wide), 0);
    for (const font_bitmap* b : {&from_bytes, &from_codes, &wide}) {
        ASSERT_EQ(b->width, want.advance);
        EXPECT_TRUE(std::equal(want.coverage.begin(), want.coverage.end(), b->pixels));
        std::free(b->pixels);
    }
}

TEST_F(FreeTypeFonts, MonospaceWordGivesAProportionalFaceCellsForTextScreens) {
    const int32_t f = load(sans_file, 16, "MONOSPACE");
    ASSERT_GE(f, 32);
    // The widest printable ASCII character fits its cell.
    int widest = 0;
    // The cell width is the widest advance among the characters 32 to 126. Every character then
    // takes one cell, so "iW" is two cells wide.
    for (char32_t c = 32; c < 127; ++c)
        widest = std::max(widest, reference_of(sans_file, 16, std::u32string(1, c), false).advance);
    EXPECT_EQ(font_width_of(f, 1), widest);
    font_bitmap bitmap{};
    ASSERT_NE(font_backend_render(backend_of(f), "iW", 2, 0, bitmap), 0);
    EXPECT_EQ(bitmap.width, 2 * widest);
    std::free(bitmap.pixels);
    set_font(f, 0, 0);  // the text screen takes it
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(image_table.destination_image->font, f);
    // Puts the built-in font 8 back on the text screen.
    set_font(8, 0, 0);
}

TEST_F(FreeTypeFonts, FreedHandlesAreReused) {
    const int32_t a = load(sans_file, 16);
    const int32_t b = load(mono_file, 16);
    // The first two loads in a fresh table take slots 32 and 33 in order.
    ASSERT_EQ(a, 32);
    ASSERT_EQ(b, 33);
    const int64_t backend_a = backend_of(a);
    free_font(a);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_FALSE(is_loaded_font(a));
    font_bitmap bitmap{};
    EXPECT_EQ(font_backend_render(backend_a, "x", 1, 0, bitmap), 0);  // gone in the back-end too
    // The freed slot 32 is the one given out again, now holding the mono face at 18 pixels.
    EXPECT_EQ(load(mono_file, 18), a);
    EXPECT_EQ(font_height_of(a, 1), 18);
    EXPECT_GT(font_width_of(a, 1), 0);
    ASSERT_NE(font_backend_render(backend_of(a), "x", 1, 0, bitmap), 0);
    EXPECT_EQ(bitmap.width, font_width_of(a, 1));
    std::free(bitmap.pixels);
    free_font(b);
    free_font(a);
    EXPECT_EQ(take_error(), 0u);
    font_backend_free(backend_a);  // a stale handle frees nothing
}

// Each damaged byte set is loaded both as a file, which gives -1 with no error raised, and
// straight through the back-end, which gives handle 0.
TEST_F(FreeTypeFonts, BrokenFontFilesAnswerMinusOne) {
    const std::vector<uint8_t> sans = file_bytes(sans_file);
    ASSERT_GT(sans.size(), 1000u);
    std::vector<uint8_t> wrong_tag = sans;
    wrong_tag[0] = 'X';
    wrong_tag[1] = 'Y';
    std::vector<uint8_t> garbage(4096);
    // A fixed byte pattern, so every run tests the same bytes.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"the header only", {sans.begin(), sans.begin() + 12}},
        {"cut in the table directory", {sans.begin(), sans.begin() + 100}},
        {"cut after 1000 bytes", {sans.begin(), sans.begin() + 1000}},
        {"a wrong tag", wrong_tag},
        {"no font at all", garbage},
    };
    // The process id in the name keeps test processes running at the same time from sharing the
    // file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("font_freetype_test_" + std::to_string(::getpid()) + ".ttf"))
                                 .string();
    for (const auto& c : cases) {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(c.bytes.data()),
                      static_cast<std::streamsize>(c.bytes.size()));
        }
        EXPECT_EQ(load(path, 16), -1) << c.name;
        EXPECT_EQ(take_error(), 0u) << c.name;
        EXPECT_EQ(
            font_backend_load(c.bytes.data(), static_cast<int64_t>(c.bytes.size()), 16, -1, 0), 0)
            << c.name;
    }
    std::remove(path.c_str());
    EXPECT_EQ(font_backend_load(nullptr, 0, 16, -1, 0), 0);
}

// Where a table of a font file starts (0 when it has none).
size_t table_offset(const std::vector<uint8_t>& font, const char* tag) {
    // Reads big-endian 16-bit words. Word 4 is the number of tables, records of 16 bytes start at
    // byte 12 with the tag first, and the table's offset is the 32-bit value at bytes 8 to 11 of
    // its record. For example, record 2 starts at 44 and holds its offset at 52 to 55.
    auto word = [&](size_t at) { return static_cast<uint32_t>(font[at] << 8 | font[at + 1]); };
    for (uint32_t i = 0; font.size() > 12 && i < word(4); ++i) {
        const size_t record = 12 + 16 * static_cast<size_t>(i);
        // A record that runs past the end of the file is never read; files of 12 bytes or fewer,
        // and unknown tags, give 0.
        if (record + 16 <= font.size() && std::memcmp(&font[record], tag, 4) == 0)
            return word(record + 8) << 16 | word(record + 10);
    }
    return 0;
}

TEST_F(FreeTypeFonts, AbsurdAdvancesAreLimitedToSixteenTimesTheHeight) {
    // DejaVu Sans with the advance of "H" in its horizontal metrics set to
    // 65535 units, which at 16 pixels would be about 440 pixels.
    std::vector<uint8_t> font = file_bytes(sans_file);
    const size_t hmtx = table_offset(font, "hmtx");
    ASSERT_NE(hmtx, 0u);
    // Each horizontal metric is 4 bytes with the advance first, so glyph h's advance is at hmtx +
    // 4 * h. Expected width: each H is held to 16 times the 16-pixel height, 256 pixels, so "HH"
    // is 512.
    const unsigned h = glyph_index_of(sans_file, 'H');
    ASSERT_NE(h, 0u);
    font[hmtx + 4 * h] = 0xFF;
    font[hmtx + 4 * h + 1] = 0xFF;

    const int64_t f = font_backend_load(font.data(), static_cast<int64_t>(font.size()), 16, -1, 0);
    ASSERT_NE(f, 0);
    font_bitmap bitmap{};
    ASSERT_NE(font_backend_render(f, "HH", 2, 0, bitmap), 0);
    EXPECT_EQ(bitmap.width, 2 * 16 * 16);
    std::free(bitmap.pixels);
    font_backend_free(f);
}

TEST_F(FreeTypeFonts, AbsurdlyLargeGlyphsAreLeftOut) {
    // DejaVu Sans with an ascender of 80 units and a descender of 0: scaled
    // to fill 16 pixels with that, "H" (1493 units high) would be about 300
    // pixels high, more than 16 times the height.
    std::vector<uint8_t> font = file_bytes(sans_file);
    // In the horizontal header, the ascender is the big-endian word at offset 4 and the descender
    // the one at 6; the bytes set them to 80 and 0.
    const size_t hhea = table_offset(font, "hhea");
    ASSERT_NE(hhea, 0u);
    const uint8_t metrics[] = {0, 80, 0, 0};  // ascender, descender
    std::copy(std::begin(metrics), std::end(metrics),
              font.begin() + static_cast<ptrdiff_t>(hhea) + 4);

    const int64_t f = font_backend_load(font.data(), static_cast<int64_t>(font.size()), 16, -1, 0);
    ASSERT_NE(f, 0);
    font_bitmap bitmap{};
    ASSERT_NE(font_backend_render(f, "H", 1, 0, bitmap), 0);
    // The oversized H is dropped, leaving no ink in the 16 rows.
    EXPECT_TRUE(ink_of(bitmap, 16).empty());
    std::free(bitmap.pixels);
    font_backend_free(f);
}

TEST_F(FreeTypeFonts, FamilyNamesAreFoundThroughTheFontConfiguration) {
    std::string path;
    ASSERT_TRUE(font_file_of_family("DejaVu Sans", path));
    EXPECT_EQ(std::filesystem::path(path).filename(), "DejaVuSans.ttf");
    // Family names are matched regardless of case, and the generic "monospace" also resolves to a
    // real file.
    ASSERT_TRUE(font_file_of_family("dejavu sans mono", path));
    EXPECT_EQ(std::filesystem::path(path).filename(), "DejaVuSansMono.ttf");
    ASSERT_TRUE(font_file_of_family("monospace", path));  // a generic family
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    EXPECT_FALSE(font_file_of_family("No Such Family Anywhere", path));
    // An empty family name finds nothing.
    EXPECT_FALSE(font_file_of_family("", path));

    // load_font takes a family name as well as a path; an unknown family gives -1 without raising
    // an error.
    const int32_t f = load("DejaVu Sans Mono", 16);
    ASSERT_GE(f, 32);
    EXPECT_EQ(font_width_of(f, 1), reference_of(mono_file, 16, U"0", false).advance);
    EXPECT_EQ(load("No Such Family Anywhere", 16), -1);
    EXPECT_EQ(take_error(), 0u);
}

}  // namespace
