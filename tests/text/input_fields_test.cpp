// The INPUT line editor's field rules: splitting a line, and which fields each
// kind of target accepts and what it stores.
#include "runtime/text/input_fields.h"
#include "runtime/api/input.h"
#include "runtime/api/strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "runtime/core/strings/string_store.h"
#include "support/string_fixture.h"
#include "support/string_text.h"

using namespace basic_runtime;

namespace {

// ---------------------------------------------------------------------------
// Splitting
// ---------------------------------------------------------------------------

struct SplitCase {
    const char* line;
    // Number of variables the INPUT statement fills; a line with more fields than this is refused.
    int32_t targets;
    // Set for LINE INPUT, where the whole line is one field.
    bool line_mode;
    bool acceptable;
    // Only compared when the line is acceptable.
    std::vector<std::string> fields;
};

TEST(InputFieldSplit, CommasQuotesAndTargetCount) {
    const SplitCase cases[] = {
        {"", 1, false, true, {""}},
        {"1,2", 2, false, true, {"1", "2"}},
        {",", 2, false, true, {"", ""}},
        {"1,2,", 2, false, false, {}},  // a third field for two targets
        {"1,", 1, false, false, {}},
        {"a, b", 2, false, true, {"a", " b"}},  // spaces belong to the field
        {"\"a,b\"", 1, false, true, {"a,b"}},
        {"\"a\",b", 2, false, true, {"a", "b"}},
        {"\"a\"x", 1, false, false, {}},  // only a comma may follow a closing quote
        {"\"a\" ", 1, false, false, {}},
        {"\"ab", 1, false, true, {"ab"}},  // still open
        {"\"\"", 1, false, true, {""}},
        {"a\"b", 1, false, true, {"a\"b"}},  // a quote inside a field is a character
        {" \"a\"", 1, false, true, {" \"a\""}},
        {"a,\"b,c\",d", 3, false, true, {"a", "b,c", "d"}},
        {"a,\"b\",c", 1, true, true, {"a,\"b\",c"}},  // LINE INPUT takes everything
    };
    for (const auto& c : cases) {
        // The cases show a field keeping its spaces and a quote inside it. Only a leading quote
        // opens a quoted field, and after its closing quote only a comma may follow. An unclosed
        // quote is still accepted while the line is being typed.
        const input_line_fields split = split_input_line(c.line, c.targets, c.line_mode);
        EXPECT_EQ(split.acceptable, c.acceptable) << c.line;
        if (c.acceptable) { EXPECT_EQ(split.fields, c.fields) << c.line; }
    }
}

TEST(InputFieldSplit, LineInputNeedsStringTypeAndLineBit) {
    // Both bits are needed: the line bit with a type other than string (16) does not make LINE
    // INPUT.
    EXPECT_TRUE(is_line_input({input_type_string | input_type_line, nullptr}));
    EXPECT_FALSE(is_line_input({input_type_string, nullptr}));
    EXPECT_FALSE(is_line_input({input_type_line | 16, nullptr}));
}

// ---------------------------------------------------------------------------
// Integers
// ---------------------------------------------------------------------------

struct IntegerCase {
    int32_t size;
    bool is_unsigned;
    const char* text;
    bool acceptable;
    // Expected result as the raw two's-complement bit pattern in the low size bits.
    uint64_t bits;
};

// One-letter names keep each table row short enough to read in columns.
constexpr bool S = false, U = true;
constexpr bool ok = true, no = false;

// An empty field or a lone "-" reads as 0 while typing, but "-" is refused for unsigned targets.
// Leading zeros, signs other than one leading minus, spaces and trailing characters are refused.
// Negatives are stored as two's complement; for example -32768 in 16 bits gives 0x8000.
TEST(InputFieldInteger, DecimalForms) {
    const IntegerCase cases[] = {
        {16, S, "", ok, 0},
        {16, S, "-", ok, 0},
        {16, U, "-", no, 0},
        {16, S, "3276", ok, 3276},
        {16, S, "32767", ok, 32767},
        {16, S, "32768", no, 0},
        {16, S, "-32768", ok, 0x8000},
        {16, S, "-32769", no, 0},
        {16, S, "0", ok, 0},
        {16, S, "-0", ok, 0},
        {16, S, "07", no, 0},
        {16, S, "00", no, 0},
        {16, S, "-07", no, 0},
        {16, S, "+1", no, 0},
        {16, S, " 1", no, 0},
        {16, S, "1 ", no, 0},
        {16, S, "1a", no, 0},
        {16, S, "--1", no, 0},
        {16, S, "1-", no, 0},
        {16, U, "65535", ok, 65535},
        {16, U, "65536", no, 0},
        {8, S, "127", ok, 127},
        {8, S, "128", no, 0},
        {8, S, "-128", ok, 0x80},
        {8, U, "255", ok, 255},
        {8, U, "256", no, 0},
        {32, S, "2147483647", ok, 0x7FFFFFFF},
        {32, S, "2147483648", no, 0},
        {32, S, "-2147483648", ok, 0x80000000},
        {32, S, "-1", ok, 0xFFFFFFFF},
        {32, S, "99999999999999999999", no, 0},
        {32, U, "4294967295", ok, 0xFFFFFFFF},
        {32, U, "4294967296", no, 0},
    };
    for (const auto& c : cases) {
        const integer_field f = parse_integer_field(c.text, c.size, c.is_unsigned);
        EXPECT_EQ(f.acceptable, c.acceptable) << c.size << (c.is_unsigned ? "u " : " ") << c.text;
        if (c.acceptable) { EXPECT_EQ(f.bits, c.bits) << c.size << " " << c.text; }
    }
}

// At 64 bits, any signed text with more than 19 digits is refused. Unsigned text may have up to 20
// digits if the value is at most 18446744073709551615. A leading zero is refused even when the
// value would fit.
TEST(InputFieldInteger, SixtyFourBitDigitStrings) {
    const IntegerCase cases[] = {
        {64, S, "9223372036854775807", ok, 0x7FFFFFFFFFFFFFFF},
        {64, S, "9223372036854775808", no, 0},
        {64, S, "9999999999999999999", no, 0},
        {64, S, "1000000000000000000", ok, 1000000000000000000},
        {64, S, "-9223372036854775808", ok, 0x8000000000000000},
        {64, S, "-9223372036854775809", no, 0},
        {64, S, "10000000000000000000", no, 0},  // 20 digits
        {64, S, "-1", ok, ~uint64_t{0}},
        {64, U, "18446744073709551615", ok, ~uint64_t{0}},
        {64, U, "18446744073709551616", no, 0},
        {64, U, "99999999999999999999", no, 0},
        {64, U, "9999999999999999999", ok, 9999999999999999999u},
        {64, U, "100000000000000000000", no, 0},  // 21 digits
        {64, U, "-1", no, 0},
        {64, U, "018446744073709551615", no, 0},
    };
    for (const auto& c : cases) {
        const integer_field f = parse_integer_field(c.text, c.size, c.is_unsigned);
        EXPECT_EQ(f.acceptable, c.acceptable) << (c.is_unsigned ? "u " : "s ") << c.text;
        if (c.acceptable) { EXPECT_EQ(f.bits, c.bits) << c.text; }
    }
}

// A lone "&", "&H" or "&O" reads as 0, and the letter may be lower case. The digit count is
// limited: &H0FFFF is refused for 16 bits although its value fits. Signed targets take the bit
// pattern, so &HFFFF stores -1. At 64 bits, 22 octal digits are allowed when the first is 0 or 1
// (1 + 21 * 3 = 64 bits), but 23 digits are refused.
TEST(InputFieldInteger, HexadecimalAndOctalForms) {
    const IntegerCase cases[] = {
        {16, S, "&", ok, 0},
        {16, S, "&H", ok, 0},
        {16, S, "&o", ok, 0},
        {16, S, "&HFFFF", ok, 0xFFFF},  // -1 in a signed 16-bit target
        {16, S, "&hffff", ok, 0xFFFF},
        {16, S, "&H1000", ok, 0x1000},
        {16, S, "&H10000", no, 0},
        {16, S, "&H0FFFF", no, 0},  // more digits than FFFF has
        {16, S, "&O177777", ok, 0xFFFF},
        {16, S, "&O200000", no, 0},
        {16, S, "&O0177777", no, 0},
        {16, S, "&HG", no, 0},
        {16, S, "&O8", no, 0},
        {16, S, "&X", no, 0},
        {16, S, "&B1", no, 0},
        {16, S, "&H-1", no, 0},
        {16, U, "&HFFFF", ok, 0xFFFF},
        {8, S, "&HFF", ok, 0xFF},
        {8, S, "&H100", no, 0},
        {8, U, "&O377", ok, 0xFF},
        {8, U, "&O400", no, 0},
        {32, S, "&HFFFFFFFF", ok, 0xFFFFFFFF},
        {32, S, "&H100000000", no, 0},
        {32, S, "&O37777777777", ok, 0xFFFFFFFF},
        {32, S, "&O40000000000", no, 0},
        {64, S, "&HFFFFFFFFFFFFFFFF", ok, ~uint64_t{0}},
        {64, S, "&H10000000000000000", no, 0},
        {64, U, "&O1777777777777777777777", ok, ~uint64_t{0}},
        {64, U, "&O0777777777777777777777", ok, 0x7FFFFFFFFFFFFFFF},
        {64, U, "&O2000000000000000000000", no, 0},
        {64, U, "&O17777777777777777777777", no, 0},  // 23 digits
    };
    for (const auto& c : cases) {
        const integer_field f = parse_integer_field(c.text, c.size, c.is_unsigned);
        EXPECT_EQ(f.acceptable, c.acceptable) << c.size << " " << c.text;
        if (c.acceptable) { EXPECT_EQ(f.bits, c.bits) << c.size << " " << c.text; }
    }
}

// ---------------------------------------------------------------------------
// Floating point
// ---------------------------------------------------------------------------

struct FloatCase {
    int32_t size;
    const char* text;
    bool acceptable;
    // long double holds every expected value; each is compared at the target's precision.
    long double value;
};

// Partial forms met while typing are accepted: "-", "1E", "1E-", "." and "1.". A lone leading 0
// may only be followed by a point. The exponent may not come right after the point or after a
// fraction ending in 0, and it may not have leading zeros. D marks an exponent for 64 and 256 bits
// only. &H and &O forms are read as unsigned integers.
TEST(InputFieldFloat, FormsAsTheyAreTyped) {
    const FloatCase cases[] = {
        {64, "", ok, 0},
        {64, "-", ok, 0},
        {64, "1", ok, 1},
        {64, "1E", ok, 1},
        {64, "1E-", ok, 1},
        {64, "1E-5", ok, 1e-5},
        {64, "1.", ok, 1},
        {64, ".", ok, 0},
        {64, ".5", ok, 0.5},
        {64, "-.5", ok, -0.5},
        {64, "0", ok, 0},
        {64, "0.", ok, 0},
        {64, "0.25", ok, 0.25},
        {64, "-12.5e2", ok, -1250},
        {64, "1e+5", ok, 1e5},
        {64, "1D5", ok, 1e5},
        {64, "1d-2", ok, 0.01},
        {64, "1.5E3", ok, 1500},
        {64, "1E0", ok, 1},
        {64, "05", no, 0},
        {64, "00", no, 0},
        {64, "0E5", no, 0},  // a lone 0 takes only a point
        {64, "0.0", ok, 0},
        {64, "E", no, 0},
        {64, "-E", no, 0},
        {64, ".E", no, 0},
        {64, "1.E5", no, 0},   // right after the point
        {64, "0.0E1", no, 0},  // a zero fraction before the exponent
        {64, "1.0E1", no, 0},
        {64, "1.05E1", ok, 10.5},
        {64, "1E05", no, 0},
        {64, "1E00", no, 0},
        {64, "1E+-5", no, 0},
        {64, "1E5.5", no, 0},
        {64, "1..5", no, 0},
        {64, "1-", no, 0},
        {64, "+1", no, 0},
        {64, "1 ", no, 0},
        {64, "1EE", no, 0},
        {64, "&H10", ok, 16},
        {64, "&O17", ok, 15},
        {64, "&", ok, 0},
        {64, "&HFFFFFFFFFFFFFFFF", ok, 18446744073709551615.0},
        {64, "&H1FFFFFFFFFFFFFFFF", no, 0},
        {64, "&HZ", no, 0},
        {32, "1D5", no, 0},  // no D for single precision
        {32, "1E5", ok, 1e5f},
        {32, "&HFFFFFFFF", ok, 4294967295.0f},
        {256, "1D5", ok, 1e5},
        {256, "1E5000", ok, std::numeric_limits<long double>::infinity()},
        {256, "1.23456789012345678901", ok, 1.23456789012345678901},
    };
    for (const auto& c : cases) {
        const float_field f = parse_float_field(c.text, c.size);
        EXPECT_EQ(f.acceptable, c.acceptable) << c.size << " " << c.text;
        if (c.acceptable) {
            // 32-bit results are compared as float and all others as double, so the 256-bit cases
            // are checked at double precision only.
            if (c.size == 32)
                EXPECT_EQ(static_cast<float>(f.value), static_cast<float>(c.value)) << c.text;
            else
                EXPECT_EQ(static_cast<double>(f.value), static_cast<double>(c.value)) << c.text;
        }
    }
}

// Builds the long runs of zeros that the limit cases need.
std::string zeros(int n) { return std::string(static_cast<size_t>(n), '0'); }

struct LimitCase {
    int32_t size;
    std::string text;
    bool acceptable;
};

// Single precision accepts texts up to the one that rounds to the largest float, and double
// precision does the same for the largest double. Once a fraction is present, single precision is
// limited to 8 significant digits and double precision to 17; leading zeros of the fraction do not
// count, so 0.00012345678 is accepted. Integers without a fraction have no digit limit, and
// 256-bit targets have no limits.
TEST(InputFieldFloat, SingleAndDoubleLimits) {
    const LimitCase cases[] = {
        // single: the largest value, and the first text that rounds to infinity
        {32, "3.4028235E38", ok},
        {32, "3.4028236E38", no},
        {32, "-3.4028236E38", no},
        {32, "3.402823E38", ok},
        {32, "3.402824E38", no},
        {32, "4E38", no},
        {32, "9E37", ok},
        {32, "1E39", no},
        {32, "3402823" + zeros(32), ok},  // 39 integer digits
        {32, "3402824" + zeros(32), no},
        {32, "34" + zeros(37), ok},
        {32, "1" + zeros(39), no},  // 40 digits
        // single: smallest 1.401298E-45 (e = -44)
        {32, "1.401298E-45", ok},
        {32, "1.401297E-45", no},
        {32, "2E-45", ok},
        {32, "1E-45", no},
        {32, "1E-44", ok},
        {32, "0.1E-43", ok},
        {32, "0.1E-44", no},
        {32, "0." + zeros(43) + "2", ok},  // Z = 43, e = -43
        {32, "0." + zeros(44), no},        // Z = 44
        // single: significant digits once there is a fraction
        {32, "1.2345678", ok},
        {32, "1.23456789", no},
        {32, "123456789", ok},  // no fraction: no limit
        {32, "12345678.9", no},
        {32, "0.12345678", ok},
        {32, "0.123456789", no},
        {32, "0.00012345678", ok},
        {32, "0.000123456789", no},
        // double: the largest value, the texts around the one that rounds to
        // infinity, and a short text past it
        {64, "1.7976931348623157E308", ok},
        {64, "1.7976931348623158E308", ok},
        {64, "1.7976931348623159E308", no},
        {64, "1.79769319D308", no},
        {64, "1.7976931E308", ok},
        {64, "1.797693134862315E308", ok},
        {64, "1.7976932E308", no},
        {64, "2E308", no},
        {64, "1E309", no},
        {64, "17976931" + zeros(301), ok},
        {64, "17976932" + zeros(301), no},
        // double: smallest 4.940656E-324 (e = -323)
        {64, "4.940656E-324", ok},
        {64, "4.94065E-324", no},
        {64, "5E-324", ok},
        {64, "1E-324", no},
        {64, "1E-323", ok},
        {64, "0." + zeros(322) + "5", ok},  // Z = 322, e = -322
        {64, "0." + zeros(323), no},        // Z = 323
        // double: 17 significant digits with a fraction
        {64, "1.2345678901234567", ok},
        {64, "1.23456789012345678", no},
        {64, "0.12345678901234567", ok},
        {64, "0.123456789012345678", no},
        // extended: no limits
        {256, "1.7976932E308", ok},
        {256, "1.2345678901234567890", ok},
        {256, "0." + zeros(400) + "1", ok},
    };
    for (const auto& c : cases) {
        // Only acceptance is checked here; the conversion of the boundary values is checked in the
        // next test.
        EXPECT_EQ(parse_float_field(c.text, c.size).acceptable, c.acceptable)
            << c.size << " " << c.text;
    }
}

TEST(InputFieldFloat, AcceptedBoundaryValuesConvertToTheirType) {
    // The accepted boundary texts must convert exactly to the type's largest value and to its
    // smallest denormal.
    EXPECT_EQ(static_cast<float>(parse_float_field("3.402823E38", 32).value), 3.402823E38f);
    EXPECT_EQ(static_cast<float>(parse_float_field("1.401298E-45", 32).value),
              std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(static_cast<double>(parse_float_field("4.940656E-324", 64).value),
              std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(static_cast<float>(parse_float_field("3.4028235E38", 32).value),
              std::numeric_limits<float>::max());
    EXPECT_EQ(static_cast<double>(parse_float_field("1.7976931348623157E308", 64).value),
              std::numeric_limits<double>::max());
}

// ---------------------------------------------------------------------------
// Storing into targets
// ---------------------------------------------------------------------------

class InputFieldStore : public StringFixture {};

TEST_F(InputFieldStore, IntegerTargetsGetTheirLowBytesOnly) {
    // Filling with 0xAA marks the bytes no store should reach.
    uint8_t bytes[10];
    std::memset(bytes, 0xAA, sizeof bytes);
    EXPECT_TRUE(store_input_field("&HFFFF", {16, bytes}));
    int16_t value;
    std::memcpy(&value, bytes, 2);
    EXPECT_EQ(value, -1);
    // A 16-bit store writes exactly two bytes, and an 8-bit store writes one, so -2 becomes 0xFE
    // with the next byte untouched.
    EXPECT_EQ(bytes[2], 0xAA);

    EXPECT_TRUE(store_input_field("-2", {8, bytes + 4}));
    EXPECT_EQ(bytes[4], 0xFE);
    EXPECT_EQ(bytes[5], 0xAA);
}

TEST_F(InputFieldStore, RefusedIntegerFieldLeavesTheTarget) {
    int16_t value = 3276;
    // A field outside the target's range is refused before anything is written.
    EXPECT_FALSE(store_input_field("32768", {16, &value}));
    EXPECT_EQ(value, 3276);
}

TEST_F(InputFieldStore, ValidateOnlyHoldsBackSmallIntegerStores) {
    int32_t small = 7;
    // Validate-only checks the range of a 32-bit target without writing it, while a 64-bit target
    // is still written.
    EXPECT_TRUE(store_input_field("12", {32 | input_type_validate_only, &small}));
    EXPECT_EQ(small, 7);
    EXPECT_FALSE(store_input_field("2147483648", {32 | input_type_validate_only, &small}));
    int64_t wide = 7;
    EXPECT_TRUE(store_input_field("12", {64 | input_type_validate_only, &wide}));
    EXPECT_EQ(wide, 12);
}

TEST_F(InputFieldStore, FloatTargetIsClearedEvenWhenTheFieldIsRefused) {
    double d = 5;
    EXPECT_TRUE(store_input_field("1E-5", {input_type_float | 64, &d}));
    EXPECT_EQ(d, 1e-5);
    // A float field that fails is still stored as 0, so the earlier 1e-5 does not survive.
    EXPECT_FALSE(store_input_field("1E-5x", {input_type_float | 64, &d}));
    EXPECT_EQ(d, 0.0);

    float f = 0;
    EXPECT_TRUE(store_input_field("2.5", {input_type_float | 32, &f}));
    EXPECT_EQ(f, 2.5f);
    long double x = 0;
    // The cast on the expected value makes the check compare against 0.1 as a double widened to
    // long double.
    EXPECT_TRUE(store_input_field("0.1", {input_type_float | 256, &x}));
    EXPECT_EQ(x, static_cast<long double>(0.1));
}

TEST_F(InputFieldStore, FixedLengthStringsArePaddedAndLimited) {
    char storage[5];
    rt_string* s = string_wrap_fixed(storage, 5, 0);
    const input_target target{input_type_string, s};
    // prepare_input_target fills a 5-byte fixed string with spaces. A store pads shorter text with
    // spaces, accepts exactly 5 characters, and refuses 6 while keeping the previous contents.
    prepare_input_target(target);
    EXPECT_EQ(text_of(s), "     ");
    EXPECT_TRUE(store_input_field("abc", target));
    EXPECT_EQ(text_of(s), "abc  ");
    EXPECT_TRUE(store_input_field("abcde", target));
    EXPECT_FALSE(store_input_field("abcdef", target));
    EXPECT_EQ(text_of(s), "abcde");
}

TEST_F(InputFieldStore, VariableStringsTakeTheFieldAsTyped) {
    rt_string* s = variable_of("old");
    const input_target target{input_type_string, s};
    // Preparing empties the variable string, and the stored field keeps its spaces and quote
    // exactly as typed.
    prepare_input_target(target);
    EXPECT_EQ(s->length, 0);
    EXPECT_TRUE(store_input_field(" a\"b ", target));
    EXPECT_EQ(text_of(s), " a\"b ");
}

TEST_F(InputFieldStore, PrepareClearsNumbersUnlessValidateOnly) {
    int64_t a = -1;
    int16_t b = -1;
    long double c = 3;
    // Preparing sets integer and float targets to 0, except targets marked validate-only, which
    // keep their values.
    prepare_input_target({64, &a});
    prepare_input_target({16 | input_type_validate_only, &b});
    prepare_input_target({input_type_float | 256, &c});
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(c, 0.0L);
}

TEST_F(InputFieldStore, LineStoresTheLastFieldInItsTarget) {
    int16_t first = 0, second = 0;
    const input_target targets[] = {{16, &first}, {16, &second}};
    // Lines with one or two fields are accepted as each field is typed; a third field is refused,
    // and the values already stored stay as they were.
    EXPECT_TRUE(parse_input_line("1", targets, 2));
    EXPECT_TRUE(parse_input_line("1,", targets, 2));
    EXPECT_TRUE(parse_input_line("1,2", targets, 2));
    EXPECT_FALSE(parse_input_line("1,2,", targets, 2));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // Deleting back into the first field stores it again; the second keeps its value.
    EXPECT_TRUE(parse_input_line("12", targets, 2));
    EXPECT_EQ(first, 12);
    EXPECT_EQ(second, 2);
}

TEST_F(InputFieldStore, LineInputTakesTheWholeLine) {
    rt_string* s = variable_of("");
    const input_target targets[] = {{input_type_string | input_type_line, s}};
    // With a single LINE INPUT target, commas and quotes stay in the stored text.
    EXPECT_TRUE(parse_input_line("a, \"b\", c", targets, 1));
    EXPECT_EQ(text_of(s), "a, \"b\", c");
}

}  // namespace
