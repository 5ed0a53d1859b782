// The UTF-8 codec: which sequences decode, what the whole-text decoder makes
// of the others, and the two encodings. Expected code points are worked out
// by hand from the byte patterns.
#include "runtime/platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace basic_runtime;

namespace {

TEST(Utf8, DecodesOnlyTheShortestFormOfAScalarValue) {
    const struct {
        const char* name;
        std::string bytes;
        char32_t code;
        size_t length;  // 0: no character starts here
    } cases[] = {
        {"ASCII", "A", U'A', 1},
        {"zero byte", std::string(1, '\0'), 0, 1},
        {"two bytes, lowest", "\xC2\x80", 0x80, 2},
        {"two bytes, highest", "\xDF\xBF", 0x7FF, 2},
        {"three bytes, lowest", "\xE0\xA0\x80", 0x800, 3},
        {"euro sign", "\xE2\x82\xAC", 0x20AC, 3},
        {"last before the surrogates", "\xED\x9F\xBF", 0xD7FF, 3},
        {"first after the surrogates", "\xEE\x80\x80", 0xE000, 3},
        {"four bytes, lowest", "\xF0\x90\x80\x80", 0x10000, 4},
        {"highest code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"continuation byte alone", "\x80", 0, 0},
        {"overlong zero", "\xC0\x80", 0, 0},
        {"overlong two-byte lead", "\xC1\xBF", 0, 0},
        {"overlong three bytes", "\xE0\x9F\xBF", 0, 0},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0, 0},
        {"surrogate", "\xED\xA0\x80", 0, 0},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"lead F5", "\xF5\x80\x80\x80", 0, 0},
        {"lead FF", "\xFF", 0, 0},
        {"cut short", "\xE2\x82", 0, 0},
        {"second byte no continuation", "\xC3\x41", 0, 0},
        {"third byte no continuation", "\xE2\x82\x41", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const utf8_character got = decode_utf8_at(c.bytes, 0);
        EXPECT_EQ(got.length, c.length);
        if (c.length > 0) { EXPECT_EQ(got.code, c.code); }
    }
}

TEST(Utf8, DecodesAtAnOffset) {
    const std::string text = "a\xC3\xA9z";
    const utf8_character e = decode_utf8_at(text, 1);
    EXPECT_EQ(e.code, char32_t{0xE9});
    EXPECT_EQ(e.length, 2u);
    EXPECT_EQ(decode_utf8_at(text, 2).length, 0u);  // inside the character
}

TEST(Utf8, AByteThatStartsNoCharacterStandsForItself) {
    // é in UTF-8, then é as a single Latin-1 byte, then a surrogate's bytes.
    EXPECT_EQ(decode_utf8("\xC3\xA9-\xE9-\xED\xA0\x80"),
              (std::u32string{0xE9, U'-', 0xE9, U'-', 0xED, 0xA0, 0x80}));
}

TEST(Utf8, EncodesEveryLength) {
    EXPECT_EQ(encode_utf8(std::u32string{U'A', 0xE9, 0x20AC, 0x1F600}),
              "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    std::string out = "x";
    append_utf8(out, 0x7FF);
    EXPECT_EQ(out, "x\xDF\xBF");
}

TEST(Utf8, Latin1KeepsItsRangeOnly) {
    EXPECT_EQ(encode_latin1(std::u32string{U'A', 0xFF, 0x100, 0x20AC}), "A\xFF??");
}

}  // namespace
