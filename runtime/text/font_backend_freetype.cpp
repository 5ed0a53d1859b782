// font_backend_freetype.cpp — the font back-end on FreeType: a face made from
// the font file image in memory, scaled so that ascender to descender fills
// the requested pixel height, and text rendered into rows of one byte per
// pixel with the baseline at the face's ascender.
//
// Glyphs are loaded hinted (FreeType's default) whatever the output, so a
// monochrome rendering of a text is laid out exactly like its anti-aliased
// one. Fonts with a fixed advance (fixed-pitch faces, and any face loaded
// with the monospace bit) put each glyph in a cell of that width; the others
// advance glyph by glyph with kerning.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "runtime/image/font_metrics.h"
#include "runtime/text/font_backend.h"
#include "runtime/text/glyph_tables.h"

namespace basic_runtime {

namespace {

// One loaded font. FreeType reads the face from file_image for as long as the
// face lives, so the copy goes with it.
struct freetype_font {
    std::vector<uint8_t> file_image;
    FT_Face face = nullptr;
    int32_t height = 0;         // rows of every rendered bitmap
    int32_t baseline = 0;       // row of the baseline, counted from the top
    int32_t option_bits = 0;    // the font option bits of font_metrics.h
    int32_t fixed_advance = 0;  // cell width; 0 for a proportional layout
    int32_t underline_top = 0;  // first row of the underline
    int32_t underline_rows = 0;

    ~freetype_font() {
        if (face != nullptr) FT_Done_Face(face);
    }
};

// Every loaded font; the back-end handle is the index plus one. One lock
// covers FreeType and the table: loads, renders and frees may come from more
// than one thread.
struct freetype_fonts {
    std::mutex lock;
    FT_Library library = nullptr;
    std::vector<std::unique_ptr<freetype_font>> fonts;
};
freetype_fonts& loaded = *new freetype_fonts;

// A rendered text larger than this many bytes is refused rather than
// allocated (a long text in a huge font).
constexpr int64_t largest_bitmap = int64_t{1} << 26;

// No glyph advances, or kerns, by more than this many times the pixel
// height: real glyphs are a few ems wide at most, and a broken font's
// advance of millions of pixels would make every rendering huge.
constexpr int32_t widest_advance_in_heights = 16;

// Whole pixels of a 26.6 value, kept within 2^24 so that sums of a few stay
// in range whatever a broken font says.
int32_t rounded_pixels(FT_Pos v) {
    constexpr FT_Pos bound = FT_Pos{1} << 24;
    return static_cast<int32_t>(std::clamp<FT_Pos>((v + 32) >> 6, -bound, bound));
}

freetype_font* font_of(int64_t handle) {
    if (handle < 1 || handle > static_cast<int64_t>(loaded.fonts.size())) return nullptr;
    return loaded.fonts[static_cast<size_t>(handle - 1)].get();
}

// Scalable faces are scaled by their ascender-to-descender height; a face of
// bitmap strikes takes the strike nearest in height.
bool set_pixel_height(FT_Face face, int32_t pixel_height) {
    if (FT_IS_SCALABLE(face)) {
        FT_Size_RequestRec request{};
        request.type = FT_SIZE_REQUEST_TYPE_CELL;
        request.height = static_cast<FT_Long>(pixel_height) * 64;
        return FT_Request_Size(face, &request) == 0;
    }
    if (face->num_fixed_sizes < 1 || face->available_sizes == nullptr) return false;
    FT_Int nearest = 0;
    for (FT_Int i = 1; i < face->num_fixed_sizes; ++i) {
        if (std::abs(face->available_sizes[i].height - pixel_height) <
            std::abs(face->available_sizes[nearest].height - pixel_height))
            nearest = i;
    }
    return FT_Select_Size(face, nearest) == 0;
}

// Loads the glyph of a character into the face's slot, with the synthetic
// styles of the option bits applied.
bool load_glyph(const freetype_font& font, FT_UInt index) {
    if (FT_Load_Glyph(font.face, index, FT_LOAD_DEFAULT) != 0) return false;
    FT_GlyphSlot slot = font.face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (font.option_bits & font_flag_italic) FT_GlyphSlot_Oblique(slot);
        if (font.option_bits & font_flag_bold) FT_GlyphSlot_Embolden(slot);
    } else if (font.option_bits & font_flag_bold) {
        FT_GlyphSlot_Embolden(slot);
    }
    return true;
}

FT_UInt glyph_index(const freetype_font& font, uint32_t code) {
    return FT_Get_Char_Index(font.face, code);
}

// The cell width of a font that lays its glyphs out in cells: the advance of
// a fixed-pitch face; with the monospace bit on a proportional face, the
// widest advance of the printable ASCII characters, so that every one fits.
int32_t cell_width(const freetype_font& font) {
    const bool fixed = FT_IS_FIXED_WIDTH(font.face);
    if (!fixed && !(font.option_bits & font_flag_monospace)) return 0;
    int32_t widest = 0;
    for (uint32_t code = fixed ? '0' : 32; code <= (fixed ? '0' : 126u); ++code) {
        const FT_UInt index = glyph_index(font, code);
        if (index == 0 || !load_glyph(font, index)) continue;
        widest = std::max(widest, rounded_pixels(font.face->glyph->advance.x));
    }
    if (widest == 0) {
        widest = rounded_pixels(
            FT_MulFix(font.face->max_advance_width, font.face->size->metrics.x_scale));
    }
    return std::clamp(widest, 1, widest_advance_in_heights * font.height);
}

// Underline rows from the face's underline position (the centre of the
// stroke, below the baseline) and thickness; one row under the baseline for
// faces without them.
void place_underline(freetype_font& font) {
    FT_Face face = font.face;
    int32_t rows = 1;
    int32_t top = font.baseline + 1;
    if (FT_IS_SCALABLE(face) && face->underline_thickness > 0) {
        const FT_Fixed y_scale = face->size->metrics.y_scale;
        rows = std::max(rounded_pixels(FT_MulFix(face->underline_thickness, y_scale)), 1);
        top =
            font.baseline - rounded_pixels(FT_MulFix(face->underline_position, y_scale)) - rows / 2;
    }
    rows = std::min(rows, font.height);
    font.underline_rows = rows;
    font.underline_top = std::clamp(top, 0, font.height - rows);
}

// The coverage (0-255) of pixel x of a bitmap row.
uint8_t coverage_at(const FT_Bitmap& bitmap, const uint8_t* row, unsigned x) {
    switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_MONO: return (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        case FT_PIXEL_MODE_GRAY: {
            const unsigned levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1u : 255u;
            return static_cast<uint8_t>(std::min(row[x] * 255u / levels, 255u));
        }
        case FT_PIXEL_MODE_BGRA: return row[4 * x + 3];
        default: return 0;
    }
}

// Draws the glyph in the face's slot with its origin at column origin_x of
// the baseline, keeping the larger coverage where glyphs overlap.
void add_glyph(const freetype_font& font, int32_t origin_x, int32_t width, uint8_t* pixels) {
    const FT_GlyphSlot slot = font.face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.buffer == nullptr) return;
    const int32_t left = origin_x + slot->bitmap_left;
    const int32_t top = font.baseline - slot->bitmap_top;
    const int32_t pitch = bitmap.pitch;
    for (unsigned r = 0; r < bitmap.rows; ++r) {
        const int32_t y = top + static_cast<int32_t>(r);
        if (y < 0 || y >= font.height) continue;
        const uint8_t* row =
            pitch >= 0 ? bitmap.buffer + static_cast<ptrdiff_t>(r) * pitch
                       : bitmap.buffer + static_cast<ptrdiff_t>(bitmap.rows - 1 - r) * -pitch;
        for (unsigned c = 0; c < bitmap.width; ++c) {
            const int32_t x = left + static_cast<int32_t>(c);
            if (x < 0 || x >= width) continue;
            uint8_t& pixel = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) +
                                    static_cast<size_t>(x)];
            pixel = std::max(pixel, coverage_at(bitmap, row, c));
        }
    }
}

// Whether the outline in the face's slot is of a sane size: no wider or
// higher than the advance limit. A broken font's glyph of millions of
// pixels would make FreeType fill a bitmap of gigabytes, of which only the
// font's rows could be shown; such a glyph is left out.
bool fits_limits(const freetype_font& font) {
    const FT_GlyphSlot slot = font.face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return true;
    FT_BBox box{};
    FT_Outline_Get_CBox(&slot->outline, &box);
    const FT_Pos limit = FT_Pos{widest_advance_in_heights} * font.height * 64;
    return box.xMax - box.xMin <= limit && box.yMax - box.yMin <= limit;
}

// Where each glyph of the text goes, and the width of the whole.
struct text_layout {
    std::vector<FT_UInt> glyphs;
    std::vector<int32_t> origins;
    int64_t width = 0;
};

text_layout lay_out(const freetype_font& font, const uint32_t* codes, int32_t count) {
    text_layout layout;
    layout.glyphs.reserve(static_cast<size_t>(count));
    layout.origins.reserve(static_cast<size_t>(count));
    const bool kerning = font.fixed_advance == 0 && FT_HAS_KERNING(font.face);
    const FT_Pos limit = FT_Pos{widest_advance_in_heights} * font.height * 64;
    FT_Pos pen = 0;  // 26.6
    FT_UInt previous = 0;
    for (int32_t i = 0; i < count; ++i) {
        const FT_UInt index = glyph_index(font, codes[i]);
        const bool have = load_glyph(font, index);
        const FT_Pos advance = have ? std::clamp<FT_Pos>(font.face->glyph->advance.x, 0, limit) : 0;
        if (font.fixed_advance != 0) {
            // The glyph centred in its cell.
            const int64_t cell = int64_t{font.fixed_advance} * i;
            const int32_t inset = (font.fixed_advance - rounded_pixels(advance)) / 2;
            layout.origins.push_back(
                static_cast<int32_t>(std::min<int64_t>(cell + inset, INT32_MAX)));
        } else {
            if (kerning && previous != 0 && index != 0) {
                FT_Vector delta{};
                if (FT_Get_Kerning(font.face, previous, index, FT_KERNING_DEFAULT, &delta) == 0)
                    pen += std::clamp<FT_Pos>(delta.x, -limit, limit);
            }
            layout.origins.push_back(rounded_pixels(pen));
            pen += advance;
        }
        layout.glyphs.push_back(index);
        previous = index;
    }
    layout.width = font.fixed_advance != 0 ? int64_t{font.fixed_advance} * count
                                           : std::max<int64_t>(rounded_pixels(pen), 0);
    return layout;
}

int32_t render_codes(int64_t handle, const uint32_t* codes, int32_t count, int32_t monochrome,
                     font_bitmap& out) {
    out = font_bitmap{};
    if (codes == nullptr || count < 0) return 0;
    std::lock_guard<std::mutex> guard(loaded.lock);
    const freetype_font* font = font_of(handle);
    if (font == nullptr) return 0;
    const text_layout layout = lay_out(*font, codes, count);
    if (layout.width * font->height > largest_bitmap) return 0;
    const auto width = static_cast<int32_t>(layout.width);
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(font->height);
    auto* pixels = static_cast<uint8_t*>(std::calloc(std::max<size_t>(bytes, 1), 1));
    if (pixels == nullptr) return 0;

    const bool mono = monochrome != 0 || (font->option_bits & font_flag_dont_blend);
    const FT_Render_Mode mode = mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL;
    for (size_t i = 0; i < layout.glyphs.size(); ++i) {
        if (!load_glyph(*font, layout.glyphs[i]) || !fits_limits(*font)) continue;
        if (font->face->glyph->format != FT_GLYPH_FORMAT_BITMAP &&
            FT_Render_Glyph(font->face->glyph, mode) != 0)
            continue;
        add_glyph(*font, layout.origins[i], width, pixels);
    }
    if (font->option_bits & font_flag_underline) {
        std::memset(pixels + static_cast<size_t>(font->underline_top) * static_cast<size_t>(width),
                    255, static_cast<size_t>(font->underline_rows) * static_cast<size_t>(width));
    }
    if (mono) {
        for (size_t i = 0; i < bytes; ++i) pixels[i] = pixels[i] >= 128 ? 255 : 0;
    }
    out.pixels = pixels;
    out.width = width;
    return 1;
}

}  // namespace

int64_t font_backend_load(const uint8_t* file_image, int64_t length, int32_t pixel_height, int32_t,
                          int32_t option_bits) {
    if (file_image == nullptr || length <= 0 || pixel_height < 1) return 0;
    std::lock_guard<std::mutex> guard(loaded.lock);
    if (loaded.library == nullptr && FT_Init_FreeType(&loaded.library) != 0) {
        loaded.library = nullptr;
        return 0;
    }
    auto font = std::make_unique<freetype_font>();
    font->file_image.assign(file_image, file_image + length);
    if (FT_New_Memory_Face(loaded.library, font->file_image.data(), static_cast<FT_Long>(length), 0,
                           &font->face) != 0) {
        font->face = nullptr;
        return 0;
    }
    if (!set_pixel_height(font->face, pixel_height)) return 0;
    font->height = pixel_height;
    font->option_bits = option_bits;
    font->baseline =
        std::clamp(rounded_pixels(font->face->size->metrics.ascender), 0, pixel_height);
    font->fixed_advance = cell_width(*font);
    place_underline(*font);

    auto free_slot = std::find(loaded.fonts.begin(), loaded.fonts.end(), nullptr);
    if (free_slot == loaded.fonts.end()) {
        loaded.fonts.push_back(std::move(font));
        return static_cast<int64_t>(loaded.fonts.size());
    }
    *free_slot = std::move(font);
    return (free_slot - loaded.fonts.begin()) + 1;
}

int32_t font_backend_render(int64_t font, const void* text, int32_t count, int32_t monochrome,
                            font_bitmap& out) {
    int32_t bits = 0;
    {
        std::lock_guard<std::mutex> guard(loaded.lock);
        const freetype_font* f = font_of(font);
        if (f == nullptr || text == nullptr || count < 0) {
            out = font_bitmap{};
            return 0;
        }
        bits = f->option_bits;
    }
    if (bits & font_flag_unicode) {
        return render_codes(font, static_cast<const uint32_t*>(text), count, monochrome, out);
    }
    // 8-bit characters are code page 437.
    std::vector<uint32_t> codes(static_cast<size_t>(count));
    const auto* bytes = static_cast<const uint8_t*>(text);
    for (size_t i = 0; i < codes.size(); ++i) codes[i] = cp437_code_points[bytes[i]];
    return render_codes(font, codes.data(), count, monochrome, out);
}

int32_t font_backend_render_wide(int64_t font, const uint32_t* text, int32_t count,
                                 int32_t monochrome, font_bitmap& out) {
    return render_codes(font, text, count, monochrome, out);
}

int32_t font_backend_monospace_width(int64_t font) {
    std::lock_guard<std::mutex> guard(loaded.lock);
    const freetype_font* f = font_of(font);
    return f == nullptr ? 0 : f->fixed_advance;
}

void font_backend_free(int64_t font) {
    std::lock_guard<std::mutex> guard(loaded.lock);
    if (font_of(font) != nullptr) loaded.fonts[static_cast<size_t>(font - 1)].reset();
}

}  // namespace basic_runtime
