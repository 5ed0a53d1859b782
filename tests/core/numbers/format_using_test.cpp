// PRINT USING: numeric fields (rounding with carries, overflow, fill, dollar,
// separators, exponents, signs), string fields, literal text, the walk over
// the template from value to value, and the refusals. Expected texts are
// worked out by hand from the layout rules; a leading space is part of the
// field.
#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include "number_test_support.h"
#include "runtime/api/numbers.h"
#include "runtime/api/program.h"
#include "runtime/api/strings.h"
#include "runtime/frame/error_codes.h"

using namespace basic_runtime;

namespace {

using UsingFormat = NumberTest;

using value = std::variant<int64_t, uint64_t, float, double, long double, std::string>;

// Formats one value with the template from `position`; answers the output and
// the next position.
struct using_result {
    std::string text;
    int32_t next;
};

using_result run_using(const std::string& pattern, const value& v, int32_t position = 0) {
    rt_string* t = variable_of(pattern);
    rt_string* o = variable_of("");
    int32_t next = 0;
    if (auto* i = std::get_if<int64_t>(&v)) next = format_using_i64(t, position, o, *i);
    if (auto* u = std::get_if<uint64_t>(&v)) next = format_using_u64(t, position, o, *u);
    if (auto* f = std::get_if<float>(&v)) next = format_using_single(t, position, o, *f);
    if (auto* d = std::get_if<double>(&v)) next = format_using_double(t, position, o, *d);
    if (auto* e = std::get_if<long double>(&v)) next = format_using_extended(t, position, o, *e);
    if (auto* s = std::get_if<std::string>(&v)) next = format_using(t, position, o, temp_of(*s));
    using_result r{text_of(o), next};
    string_free(t);
    string_free(o);
    return r;
}

std::string describe(const value& v) {
    return std::visit(
        [](const auto& x) -> std::string {
            if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>)
                return '"' + x + '"';
            else
                return std::to_string(x);
        },
        v);
}

TEST_F(UsingFormat, NumericFields) {
    const struct {
        const char* pattern;
        value v;
        const char* text;
    } cases[] = {
        {"##.##", 3.14159, " 3.14"},
        {"##.##", -0.5, "-0.50"},
        {"##.##", int64_t{123}, "%123.00"},
        {"##.##", 123.0, "%123.00"},
        {"+###", int64_t{5}, "+  5"},
        {"+###", int64_t{-5}, "-  5"},
        {"**##.##", 12.5, "**12.50"},
        {"##,###", int64_t{12345}, "12,345"},
        {"##.##^^^^", 234.56f, " 2.35E+02"},
        // Rounding at the first digit not shown, with carries.
        {"##.##", 9.996, "10.00"},
        {"#.##", 9.996, "%10.00"},
        {".##", 0.996, "%1.00"},
        {"###", 0.5, "  1"},
        {"#", 0.5f, "1"},
        {"###", 2.5, "  3"},  // halves round up
        {"##.##", 1.004999, " 1.00"},
        {"##.##", -0.004, "-0.00"},
        {"##.##", -0.006, "-0.01"},
        {"##.##", 0.0, " 0.00"},
        {"#.#", 0.05f, "0.1"},    // 0.0500000007
        {"#.#", 0.05, "0.1"},     // 0.05000000000000000277
        {"#.##", 0.125, "0.13"},  // an exact half rounds up
        // Fields without integer places, and zero.
        {".##", 0.5, ".50"},
        {".##", int64_t{0}, ".00"},
        {"#", int64_t{0}, "0"},
        {"##", int64_t{0}, " 0"},
        // Overflow widens the field.
        {"##", int64_t{12345}, "%12345"},
        {"##", int64_t{-123}, "%-123"},
        {"#", int64_t{-5}, "%-5"},
        {"#", 1e20, "%100000000000000000000"},
        // Fill, dollar, separators.
        {"$$##.##", 12.5, " $12.50"},
        {"**$##.##", 12.5, "**$12.50"},
        {"**##", int64_t{-5}, "**-5"},
        {"$$#", int64_t{-5}, "-$5"},
        {"##,###,###", int64_t{1234567}, " 1,234,567"},
        {"##,###", int64_t{123}, "   123"},
        {"#,###.##", 1234.5, "1,234.50"},
        {"#,###", int64_t{-1234}, "%-1,234"},
        {"#,###", int64_t{12345}, "%12,345"},
        {"**#,###", int64_t{1234}, "**1,234"},
        // Trailing signs.
        {"###-", int64_t{-12}, " 12-"},
        {"###-", int64_t{12}, " 12 "},
        {"###+", int64_t{12}, " 12+"},
        {"###+", int64_t{-12}, " 12-"},
        {"##.##-", 3.0, " 3.00 "},
        {"+##.##", -1.5, "- 1.50"},
        // Exponent fields: a place for the sign unless the field has one.
        {"##.##^^^^", -234.56f, "-2.35E+02"},
        {"##.##^^^^", 234.56, " 2.35D+02"},
        {"##.##^^^^^", 234.56f, " 2.35E+002"},
        {"##.##^^^^-", -234.56f, "23.46E+01-"},
        {"+.##^^^^", int64_t{123}, "+.12E+03"},
        {".####^^^^-", int64_t{888888}, ".8889E+06 "},
        {"#.##^^^^", 2.5f, "0.25E+01"},  // the sign place prints 0
        {"#.##^^^^", -2.5f, "-.25E+01"},
        {".#^^^^", 0.25f, " 3E-01"},        // the point gives way to a digit
        {"##.##^^^^", 9.996, " 1.00D+01"},  // the carry raises the exponent
        {"##.##^^^^", int64_t{0}, " 0.00E+00"},
        {"#^^^^", int64_t{-5}, "%-5E+00"},  // no place left: overflow
        {"#.#^^^^", 1e100, "%0.1D+101"},    // a three-digit exponent in a two-digit field
        {"$$#.#^^^^", 12.0f, "$ 1.2E+01"},
        {"##.##^^^^", 2.5L, " 2.50F+00"},   // extended: letter F
        {"##.##^^^^", 0.25L, " 2.50F-01"},  // extended below 1: leading zeros are not digits
        {"##.##^^^^", 0.000123456L, " 1.23F-04"},
        {"#.##^^^^", -0.000123456L, "-.12F-03"},
        {"##.##^^^^", 0.0L, " 0.00F+00"},
        // Minus zero is not below zero.
        {"##.##", -0.0, " 0.00"},
        {".##", -0.0f, ".00"},
        {"##.##", -0.0L, " 0.00"},
        {"##.##^^^^", -0.0, " 0.00D+00"},
        {"+#.#", -0.0f, "+0.0"},
        // Integer types.
        {"####", uint64_t{18446744073709551615u}, "%18446744073709551615"},
        {"##,###", int64_t{-9}, "    -9"},
        {"##.##", 3.14159265358979L, " 3.14"},
        {"##.##", -0.5L, "-0.50"},
        {".##", 0.5L, ".50"},
    };
    for (const auto& c : cases) {
        const using_result r = run_using(c.pattern, c.v);
        EXPECT_EQ(r.text, c.text) << c.pattern << " with " << describe(c.v);
        EXPECT_EQ(r.next, 0) << c.pattern;
        EXPECT_EQ(take_error(), 0u) << c.pattern << " with " << describe(c.v);
    }
}

TEST_F(UsingFormat, StringFieldsAndLiterals) {
    const struct {
        const char* pattern;
        value v;
        const char* text;
    } cases[] = {
        {"&", std::string("hello"), "hello"},
        {"!", std::string("xyz"), "x"},
        {"!", std::string(""), " "},
        {"\\  \\", std::string("abcdef"), "abcd"},
        {"\\  \\", std::string("ab"), "ab  "},
        {"\\\\", std::string("abc"), "ab"},
        {"A&B", std::string("x"), "AxB"},
        {"\\ x&", std::string("q"), "\\ xq"},  // an unclosed backslash is text
        {"Total: ###", int64_t{42}, "Total:  42"},
        {"_##", int64_t{5}, "#5"},  // "_" makes the next character text
        {"__&", std::string("s"), "_s"},
        {"##_", int64_t{5}, " 5_"},  // a final "_" is itself
        {"-##", int64_t{5}, "- 5"},
        {"+ ##", int64_t{5}, "+  5"},  // "+" alone is not a field
        {". ##", int64_t{5}, ".  5"},
        {"^^^^##", int64_t{5}, "^^^^ 5"},
        {"#^^^", int64_t{5}, "5^^^"},
    };
    for (const auto& c : cases) {
        const using_result r = run_using(c.pattern, c.v);
        EXPECT_EQ(r.text, c.text) << c.pattern << " with " << describe(c.v);
        EXPECT_EQ(take_error(), 0u) << c.pattern;
    }
}

TEST_F(UsingFormat, ValuesWalkThroughTheTemplate) {
    rt_string* t = variable_of("x## y## z");
    rt_string* o = variable_of("");
    int32_t position = format_using_i64(t, 0, o, 1);
    EXPECT_EQ(position, 5);
    EXPECT_EQ(text_of(o), "x 1 y");
    position = format_using_i64(t, position, o, 2);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(text_of(o), "x 1 y 2 z");
    position = format_using_i64(t, position, o, 3);
    EXPECT_EQ(position, 5);
    EXPECT_EQ(text_of(o), "x 1 y 2 zx 3 y");
    // Without a value the call copies text up to the next field.
    rt_string* t2 = variable_of("ab##cd");
    EXPECT_EQ(format_using(t2, 0, o, nullptr), 2);
    EXPECT_EQ(text_of(o), "x 1 y 2 zx 3 yab");
    // Mixed kinds, each at its own field.
    rt_string* t3 = variable_of("& is ##.#!");
    rt_string* o3 = variable_of("");
    position = format_using(t3, 0, o3, temp_of("pi"));
    EXPECT_EQ(position, 5);
    position = format_using_single(t3, position, o3, 3.14159f);
    EXPECT_EQ(position, 9);
    position = format_using(t3, position, o3, temp_of("!?"));
    EXPECT_EQ(position, 0);
    EXPECT_EQ(text_of(o3), "pi is  3.1!");
    // A value after the last field starts again at the template's beginning.
    rt_string* t4 = variable_of("<#>");
    rt_string* o4 = variable_of("");
    position = format_using_i64(t4, 0, o4, 1);
    position = format_using_i64(t4, position, o4, 2);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(text_of(o4), "<1><2>");
    EXPECT_EQ(take_error(), 0u);
    // A position that the template does not have counts as its start.
    EXPECT_EQ(format_using_i64(t4, 99, o4, 3), 0);
    EXPECT_EQ(text_of(o4), "<1><2><3>");
}

TEST_F(UsingFormat, Refusals) {
    const struct {
        const char* pattern;
        value v;
        uint32_t error;
    } cases[] = {
        {"!", 5.0, 13},
        {"&", int64_t{5}, 13},
        {"\\ \\", 1.5f, 13},
        {"##", std::string("x"), 13},
        {"abc", int64_t{5}, 5},  // a template without any field
        {"", std::string("x"), 5},
        {"#.", std::numeric_limits<double>::infinity(), 5},
        {"#.", std::numeric_limits<float>::quiet_NaN(), 5},
        {"#.", std::numeric_limits<long double>::infinity(), 5},
    };
    for (const auto& c : cases) {
        const int32_t mark = temp_mark();
        const using_result r = run_using(c.pattern, c.v);
        EXPECT_EQ(r.next, 0) << c.pattern;
        EXPECT_EQ(take_error(), c.error) << c.pattern << " with " << describe(c.v);
        EXPECT_EQ(temp_mark(), mark) << "the string value is freed";
    }
    // A value is carried round the template once: a call that starts inside a
    // template without fields stops at its end the second time.
    rt_string* t = variable_of("ab");
    rt_string* o = variable_of("");
    EXPECT_EQ(format_using_i64(t, 1, o, 5), 0);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    EXPECT_EQ(text_of(o), "");
    // Nothing happens while an error is pending.
    rt_string* field = variable_of("##");
    pending_error = number(error_code::overflow);
    EXPECT_EQ(format_using_i64(field, 0, o, 5), 0);
    EXPECT_EQ(text_of(o), "");
}

}  // namespace

namespace {

// An output that would pass the 32-bit length limit is "Out of string space";
// the output's text (never read here) is left alone.
TEST_F(UsingFormat, OutputPastTheLengthLimitIsOutOfStringSpace) {
    static const uint8_t byte = 'x';
    rt_string* t = variable_of("###");
    rt_string* o = string_from_bytes(&byte, INT32_MAX - 2);
    format_using_i64(t, 0, o, 12);
    EXPECT_EQ(pending_error.exchange(0), number(error_code::out_of_string_space));
    EXPECT_EQ(o->length, INT32_MAX - 2);
    EXPECT_EQ(o->characters, &byte);
    string_free(t);
}

}  // namespace
