// x11_dialog_font.h — the font the message dialog draws its text and labels
// in: a core X font, loaded on the dialog's own connection.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string_view>
#include <vector>

namespace basic_runtime {

// A core font, drawn with 16-bit requests so that a Unicode-indexed font shows
// any character it has; an 8-bit font shows the Latin-1 range.
class DialogFont {
  public:
    DialogFont(Display* display, GC gc);
    ~DialogFont();
    DialogFont(const DialogFont&) = delete;
    DialogFont& operator=(const DialogFont&) = delete;

    int ascent() const { return ascent_; }
    int height() const { return ascent_ + descent_; }

    XChar2b glyph(char32_t c) const;
    std::vector<XChar2b> glyphs(std::u32string_view text) const;
    int width(const std::vector<XChar2b>& text) const;
    int width(char32_t c) const;

  private:
    // The glyph of a character, if the font has one.
    std::optional<XChar2b> map(char32_t c) const;

    Display* display_;
    XFontStruct* info_ = nullptr;
    bool loaded_ = true;
    int ascent_ = 11, descent_ = 2;
    std::optional<XChar2b> substitute_;
};

}  // namespace basic_runtime
