// utf8.cpp — strict UTF-8 decoding and the UTF-8 and Latin-1 encodings.
#include "runtime/platform/utf8.h"

namespace basic_runtime {

// Validates the sequence while building the code point: the lead byte fixes the length and its
// payload bits, and each following byte adds six bits. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
utf8_character decode_utf8_at(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t code = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // C0 and C1 could only start overlong two-byte forms of ASCII, and F5 to FF code points beyond
    // U+10FFFF, so these leads keep length 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F;
        // Only the second byte's range depends on the lead; later bytes are always 80 to BF.
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    }
    // A sequence running past the end of the text is rejected instead of read beyond it.
    if (length == 0 || at + length > text.size()) return {};
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(at + k);
        const unsigned char min = k == 1 ? low : 0x80, max = k == 1 ? high : 0xBF;
        if (next < min || next > max) return {};
        code = (code << 6) | (next & 0x3F);
    }
    return {code, length};
}

std::u32string decode_utf8(std::string_view text) {
    std::u32string out;
    // A code point never takes fewer than one byte, so the byte count bounds the result's size.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const utf8_character c = decode_utf8_at(text, i);
        if (c.length > 0) {
            out.push_back(c.code);
            i += c.length;
        } else {
            out.push_back(static_cast<unsigned char>(text[i]));
            ++i;
        }
    }
    return out;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Four bytes for the rest: U+1F600 becomes F0 9F 98 80.
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string encode_utf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) append_utf8(out, c);
    return out;
}

std::string encode_latin1(std::u32string_view text) {
    std::string out;
    // Code points up to U+00FF map to the same byte value.
    for (char32_t c : text) out += c <= 0xFF ? static_cast<char>(c) : '?';
    return out;
}

}  // namespace basic_runtime
