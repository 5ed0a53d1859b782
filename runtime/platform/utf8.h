// utf8.h — the UTF-8 codec of the text the runtime exchanges with X: the
// dialog's texts and titles, and the clipboard. Decoding is strict: a
// sequence counts only in the shortest form of a code point up to U+10FFFF
// that is no surrogate; what a caller makes of other bytes is its own choice.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace basic_runtime {

// The character whose UTF-8 form starts at text[at] (at < text.size()): its
// code point and its length in bytes, or a length of 0 when no valid
// sequence starts there (a continuation byte, an overlong form, a surrogate,
// a code point beyond U+10FFFF, a sequence cut short).
struct utf8_character {
    char32_t code = 0;
    std::size_t length = 0;
};
utf8_character decode_utf8_at(std::string_view text, std::size_t at);

// The text as code points; a byte that does not start a valid sequence
// stands for itself (Latin-1), so text in a single-byte code page still shows.
std::u32string decode_utf8(std::string_view text);

// Appends the UTF-8 form of a code point; the UTF-8 form of a whole text.
void append_utf8(std::string& out, char32_t code);
std::string encode_utf8(std::u32string_view text);

// The text in Latin-1: code points beyond U+00FF become "?".
std::string encode_latin1(std::u32string_view text);

}  // namespace basic_runtime
