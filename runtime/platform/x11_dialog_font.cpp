// x11_dialog_font.cpp — the dialog's font: the first of a few fixed fonts the
// server has (the server's default when none), glyphs by code point, widths.
#include "runtime/platform/x11_dialog_font.h"

namespace basic_runtime {

// Each name is tried in order and the first font the server loads is kept. The list runs from
// Unicode-indexed fonts to a Latin-1 font to the "fixed" alias. On success the font is set on gc,
// so drawing through that context uses it.
DialogFont::DialogFont(Display* display, GC gc) : display_(display) {
    static const char* const names[] = {
        "-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso10646-1",
        "-misc-fixed-medium-r-semicondensed--13-*-*-*-*-*-iso10646-1",
        "-misc-fixed-medium-r-*--13-*-*-*-*-*-iso8859-1",
        "fixed",
    };
    for (const char* name : names)
        if ((info_ = XLoadQueryFont(display, name))) break;
    if (info_) {
        XSetFont(display, gc, info_->fid);
    } else {
        // No font could be loaded: measure with the server's default font,
        // which the graphics context already uses.
        info_ = XQueryFont(display, XGContextFromGC(gc));
        // With loaded_ false, the destructor frees only the queried metrics and not a font.
        loaded_ = false;
    }
    // If even the query failed, the defaults of ascent 11 and descent 2 stay, and substitute_
    // stays empty.
    if (info_) {
        ascent_ = info_->ascent;
        descent_ = info_->descent;
        substitute_ = map('?');
    }
}

DialogFont::~DialogFont() {
    if (!info_) return;
    if (loaded_)
        XFreeFont(display_, info_);
    else
        XFreeFontInfo(nullptr, info_, 1);
}

// The fallback order is the character's own glyph, then the font's '?', then a bare row-0 '?'
// cell.
XChar2b DialogFont::glyph(char32_t c) const {
    if (auto g = map(c)) return *g;
    if (substitute_) return *substitute_;
    return XChar2b{0, '?'};
}

std::vector<XChar2b> DialogFont::glyphs(std::u32string_view text) const {
    std::vector<XChar2b> out;
    out.reserve(text.size());
    for (char32_t c : text) out.push_back(glyph(c));
    return out;
}

int DialogFont::width(const std::vector<XChar2b>& text) const {
    // Without metrics, every glyph counts as 6 pixels, so 10 glyphs measure 60.
    if (!info_) return static_cast<int>(text.size()) * 6;
    return XTextWidth16(info_, const_cast<XChar2b*>(text.data()), static_cast<int>(text.size()));
}

int DialogFont::width(char32_t c) const {
    XChar2b g = glyph(c);
    return info_ ? XTextWidth16(info_, &g, 1) : 6;
}

std::optional<XChar2b> DialogFont::map(char32_t c) const {
    if (!info_ || c > 0xFFFF) return std::nullopt;
    // The code point is split into the two bytes of a 16-bit request. For example, U+20AC gives
    // row 0x20 and column 0xAC. Code points above 0xFFFF do not fit in two bytes.
    unsigned row = c >> 8, column = c & 0xFF;
    if (row < info_->min_byte1 || row > info_->max_byte1) return std::nullopt;
    if (column < info_->min_char_or_byte2 || column > info_->max_char_or_byte2) return std::nullopt;
    if (info_->per_char) {
        // per_char is a row-major table over the font's rows and columns. With columns 32..255
        // (224 per row) and min_byte1 0, U+0141 (row 1, column 0x41) is entry 1*224 + 33 = 257.
        unsigned columns = info_->max_char_or_byte2 - info_->min_char_or_byte2 + 1;
        const XCharStruct& m = info_->per_char[(row - info_->min_byte1) * columns +
                                               (column - info_->min_char_or_byte2)];
        // An all-zero metrics entry marks a character the font lacks. Without per_char, any
        // character within range counts as present.
        if (m.width == 0 && m.lbearing == 0 && m.rbearing == 0 && m.ascent == 0 && m.descent == 0)
            return std::nullopt;
    }
    return XChar2b{static_cast<unsigned char>(row), static_cast<unsigned char>(column)};
}

}  // namespace basic_runtime
