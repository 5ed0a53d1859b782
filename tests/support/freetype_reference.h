// freetype_reference.h — what FreeType itself makes of a text, for the tests
// of loaded fonts: the layout the font back-end promises, worked out here
// through FreeType's own calls. In a build without the back-end the
// functions answer nothing (the tests that use them are skipped).
#pragma once

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#ifdef BASIC_RUNTIME_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace freetype_reference {

inline const std::string dejavu_dir = "/usr/share/fonts/truetype/dejavu/";
inline const std::string sans_file = dejavu_dir + "DejaVuSans.ttf";
inline const std::string mono_file = dejavu_dir + "DejaVuSansMono.ttf";

// A box of pixels, right and bottom exclusive; empty when right <= left.
struct box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    void add(int x, int y) {
        if (empty()) {
            *this = {x, y, x + 1, y + 1};
            return;
        }
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
    }
    bool operator==(const box&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const box& b) {
    return o << "(" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
}

// The layout of a text in a face, worked out with FreeType directly: scaled
// so that ascender to descender is the pixel height, the baseline at the
// rounded ascender, glyphs loaded hinted and placed at the rounded pen
// position, the pen moved by each advance and the kerning between pairs.
// coverage holds the glyphs' pixels over a canvas of the text's advance and
// the pixel height (the larger value where glyphs overlap).
struct reference_text {
    int height = 0, baseline = 0, advance = 0;
    int underline_position = 0;  // pixels below the baseline to the stroke's centre
    int underline_thickness = 0;
    std::vector<uint8_t> coverage;
    box ink;
    uint8_t at(int x, int y) const { return coverage[static_cast<size_t>(y * advance + x)]; }
};

#ifdef BASIC_RUNTIME_FREETYPE

inline reference_text reference_of(const std::string& path, int pixel_height,
                                   const std::u32string& text, bool mono) {
    reference_text out;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) return out;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(library);
        return out;
    }
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_CELL;
    request.height = pixel_height * 64;
    FT_Request_Size(face, &request);
    out.height = pixel_height;
    out.baseline = static_cast<int>((face->size->metrics.ascender + 32) >> 6);
    const FT_Fixed y_scale = face->size->metrics.y_scale;
    out.underline_position =
        -static_cast<int>((FT_MulFix(face->underline_position, y_scale) + 32) >> 6);
    out.underline_thickness =
        static_cast<int>((FT_MulFix(face->underline_thickness, y_scale) + 32) >> 6);

    struct placed {
        int x, y;
        unsigned width, rows;
        int pitch;
        bool mono;
        std::vector<uint8_t> bits;
    };
    std::vector<placed> glyphs;
    FT_Pos pen = 0;
    FT_UInt previous = 0;
    for (const char32_t c : text) {
        const FT_UInt index = FT_Get_Char_Index(face, c);
        if (previous != 0 && FT_HAS_KERNING(face)) {
            FT_Vector delta{};
            FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta);
            pen += delta.x;
        }
        FT_Load_Glyph(face, index, FT_LOAD_DEFAULT);
        FT_Render_Glyph(face->glyph, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL);
        const FT_Bitmap& b = face->glyph->bitmap;
        placed g{static_cast<int>((pen + 32) >> 6) + face->glyph->bitmap_left,
                 out.baseline - face->glyph->bitmap_top,
                 b.width,
                 b.rows,
                 b.pitch,
                 mono,
                 {}};
        g.bits.assign(b.buffer,
                      b.buffer + static_cast<size_t>(b.rows) * static_cast<size_t>(b.pitch));
        glyphs.push_back(std::move(g));
        pen += face->glyph->advance.x;
        previous = index;
    }
    out.advance = static_cast<int>((pen + 32) >> 6);
    out.coverage.assign(static_cast<size_t>(out.advance * pixel_height), 0);
    for (const placed& g : glyphs) {
        for (unsigned r = 0; r < g.rows; ++r) {
            for (unsigned c = 0; c < g.width; ++c) {
                const uint8_t* row =
                    g.bits.data() + static_cast<size_t>(r) * static_cast<size_t>(g.pitch);
                const uint8_t v = g.mono ? ((row[c / 8] >> (7 - c % 8)) & 1 ? 255 : 0) : row[c];
                const int x = g.x + static_cast<int>(c), y = g.y + static_cast<int>(r);
                if (v == 0 || x < 0 || y < 0 || x >= out.advance || y >= pixel_height) continue;
                uint8_t& p = out.coverage[static_cast<size_t>(y * out.advance + x)];
                p = std::max(p, v);
                out.ink.add(x, y);
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return out;
}

// The glyph index of a character in the face of a font file.
inline unsigned glyph_index_of(const std::string& path, char32_t c) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) return 0;
    unsigned index = 0;
    if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
        index = FT_Get_Char_Index(face, c);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return index;
}

#else

// Without the back-end every test is skipped before it asks FreeType.
inline reference_text reference_of(const std::string&, int, const std::u32string&, bool) {
    return {};
}
inline unsigned glyph_index_of(const std::string&, char32_t) { return 0; }

#endif

}  // namespace freetype_reference
