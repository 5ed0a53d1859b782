// PRINT / STR$ texts of every numeric type, VAL, HEX$ and OCT$, and the math
// functions. Expected texts follow the "% .6E" / "% .15E" rounding rules,
// worked out by hand.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "number_test_support.h"
#include "runtime/api/numbers.h"
#include "runtime/api/program.h"
#include "runtime/api/strings.h"
#include "runtime/frame/error_codes.h"

using namespace basic_runtime;

namespace {

using NumberFormat = NumberTest;
using ValText = NumberTest;
using HexOct = NumberTest;
using NumberMath = NumberTest;

// Expected texts follow the "% .6E" digits: at most seven significant digits with trailing zeros
// dropped, a blank before non-negative values, no zero before the point, and the fixed form unless
// the exponent is 7 or more or the exponent minus the digit count is below -8. For example,
// 12345678 gives 1.234568E+07; its exponent is 7, so the text is scientific. 1e-7 has one digit
// and exponent -7: -7 - 1 = -8 is not below -8, so it stays fixed.
TEST_F(NumberFormat, Singles) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.5f, " .5"},
        {-0.5f, "-.5"},
        {1234567.0f, " 1234567"},
        {9999999.0f, " 9999999"},
        {12345678.0f, " 1.234568E+07"},  // eighth digit rounds the seventh up
        {15000000.0f, " 1.5E+07"},
        {16777216.0f, " 1.677722E+07"},
        {0.000001f, " .000001"},  // 9.99999997E-07 rounds to 1E-06
        {1e-7f, " .0000001"},     // exponent - count = -8: still fixed
        {1.5e-7f, " 1.5E-07"},    // -9: scientific
        {1e-8f, " 1E-08"},
        {0.0f, " 0"},
        {-0.0f, " 0"},
        {0.1f, " .1"},
        {1.1f, " 1.1"},  // 1.10000002384 shows seven digits at most
        {100.0f, " 100"},
        {-123.456f, "-123.456"},
        {1e38f, " 1E+38"},
        {std::numeric_limits<float>::max(), " 3.402823E+38"},
        {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
        {1234567.5f, " 1234568"},  // a tie at the seventh digit goes to even
        {1234568.5f, " 1234568"},
        {std::numeric_limits<float>::infinity(), " INF"},
        {-std::numeric_limits<float>::infinity(), "-INF"},
        {std::numeric_limits<float>::quiet_NaN(), " NAN"},
    };
    // Streaming c.value puts the input value into any failure message, because the texts alone
    // would not show which case failed.
    for (const auto& c : cases) EXPECT_EQ(take(format_single(c.value)), c.text) << c.value;
}

// Doubles take sixteen digits from "% .15E". When the sixteenth digit is 9, fifteen digits from "%
// .14E" are used instead. The letter is D, and the fixed form holds unless the exponent is 16 or
// more or the exponent minus the digit count is below -17. For 0.57 * 100 = 5.699999999999999E+01,
// the sixteenth digit is 9, so the fifteen-digit rounding gives 5.70000000000000E+01. That is two
// digits at exponent 1, so the text is the fixed " 57".
TEST_F(NumberFormat, Doubles) {
    // The volatile operands are read at run time, so the sums and products below are computed in
    // double arithmetic and not folded by the compiler.
    volatile double point_57 = 0.57, four_35 = 4.35, point_1 = 0.1, point_2 = 0.2;
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1e16, " 1D+16"},
        {1e15, " 1000000000000000"},
        {point_1 + point_2, " .3"},  // 3.000000000000000|4E-01
        {point_57 * 100, " 57"},     // 5.699999999999999E+01: sixteenth digit 9
        {four_35 * 100, " 435"},     // 434.99999999999994
        {0.9999999999999999, " 1"},  // fifteen-digit rounding reaches 1E+00
        {1.0 / 3.0, " .3333333333333333"},
        {2.0 / 3.0, " .6666666666666666"},
        {-2.5, "-2.5"},
        {1e-5, " .00001"},
        {1e-16, " .0000000000000001"},  // exponent - count = -17: still fixed
        {1e-17, " 1D-17"},
        {123456789012345678.0, " 1.234567890123457D+17"},
        {1e100, " 1D+100"},
        {1e-300, " 1D-300"},
        {std::numeric_limits<double>::denorm_min(), " 4.940656458412465D-324"},
        {std::numeric_limits<double>::max(), " 1.797693134862316D+308"},
        // Fixed form formats the value itself: a sixteen-digit integer part keeps
        // its units digit even when the fifteen-digit rounding was chosen.
        {6404030377329249.0, " 6404030377329249"},
        {1000000000000000.5, " 1000000000000000"},  // tie at the sixteenth digit: even
        {1000000000000001.5, " 1000000000000002"},
        {0.0, " 0"},
        {-0.0, " 0"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& c : cases) EXPECT_EQ(take(format_double(c.value)), c.text) << c.value;
}

// An extended value is shown with the double rules: sixteen digits and the letter D. 1e400L lies
// beyond the largest double, so its text is INF.
TEST_F(NumberFormat, ExtendedGoesThroughDouble) {
    EXPECT_EQ(take(format_extended(1.0L / 3.0L)), " .3333333333333333");
    EXPECT_EQ(take(format_extended(1e16L)), " 1D+16");
    EXPECT_EQ(take(format_extended(1e400L)), " INF");
}

// Integers of every width print in full, with a blank before non-negative values and a minus sign
// before negative ones. The type minimums, whose magnitudes have no positive counterpart in their
// own type, must still come out exact.
TEST_F(NumberFormat, Integers) {
    EXPECT_EQ(take(format_i16(-5)), "-5");
    EXPECT_EQ(take(format_u16(5)), " 5");
    EXPECT_EQ(take(format_i8(-128)), "-128");
    EXPECT_EQ(take(format_i8(127)), " 127");
    EXPECT_EQ(take(format_u8(255)), " 255");
    EXPECT_EQ(take(format_i16(-32768)), "-32768");
    EXPECT_EQ(take(format_u16(65535)), " 65535");
    EXPECT_EQ(take(format_i32(0)), " 0");
    EXPECT_EQ(take(format_i32(INT32_MIN)), "-2147483648");
    EXPECT_EQ(take(format_u32(UINT32_MAX)), " 4294967295");
    EXPECT_EQ(take(format_i64(INT64_MIN)), "-9223372036854775808");
    EXPECT_EQ(take(format_i64(INT64_MAX)), " 9223372036854775807");
    EXPECT_EQ(take(format_u64(UINT64_MAX)), " 18446744073709551615");
    EXPECT_EQ(take(format_u64(0)), " 0");
}

// While an error is pending, every formatter returns an empty temporary (take also checks the
// temporary flag) and VAL returns 0. The error stays pending until take_error reads and clears it.
TEST_F(NumberFormat, NothingIsFormattedWhileAnErrorIsPending) {
    pending_error = number(error_code::overflow);
    EXPECT_EQ(take(format_single(1.5f)), "");
    EXPECT_EQ(take(format_double(1.5)), "");
    EXPECT_EQ(take(format_i32(7)), "");
    EXPECT_EQ(take(hex_text(255, 4)), "");
    EXPECT_EQ(take(oct_text(8, 16)), "");
    EXPECT_EQ(text_to_number(temp_of("12")), 0.0L);
    EXPECT_EQ(take_error(), number(error_code::overflow));
}

// VAL skips blanks anywhere and stops at the first character that cannot continue the number. It
// takes D as well as E as the exponent letter and keeps the mantissa when the exponent has no
// digits. It reads &H, &O and &B texts as 64-bit two's complement, so an all-ones text is -1.
TEST_F(ValText, Table) {
    const struct {
        const char* text;
        long double value;
    } cases[] = {
        {"12E-1", 1.2L},
        {"0.5E-3", 0.0005L},
        {"1 2", 12},
        {"&HFF", 255},
        {"&HFFFFFFFFFFFFFFFF", -1},
        {"&hff", 255},
        {"&H00000000000000000000FF", 255},  // leading zeros do not count
        {"&HF", 15},
        {"&H", 0},  // fewer than two characters after "&"
        {"&", 0},
        {"&X12", 0},
        {"&O777", 511},
        {"&o17", 15},
        {"&O1777777777777777777777", -1},  // 22 digits, the first 1: 64 bits
        {"&O777777777777777777777", static_cast<long double>(INT64_MAX)},  // 21 digits
        {"&B101", 5},
        {"&B1111111111111111111111111111111111111111111111111111111111111110", -2},
        {"&H7G", 7},
        {"  &H 1F", 31},  // blanks are skipped everywhere
        {"1.5.5", 1.5L},
        {"", 0},
        {"   ", 0},
        {"abc", 0},
        {"-", 0},
        {"-0", 0},
        {"0.000", 0},
        {"  -3.5", -3.5L},
        {"\t7", 7},
        {"+5", 5},
        {"5-3", 5},
        {"1e+2", 100},
        {"1D2", 100},
        {"1d-2", 0.01L},
        {".5", 0.5L},
        {"-.5e1", -5},
        {"1e", 1},
        {"1e-", 1},
        {"0001234", 1234},
        {"1,000", 1},
        {"12 e 3", 12000},
        {"1.0", 1},
        {"0.000123", 0.000123L},
        {"123456789012345678", 123456789012345678.0L},
        {"-123456789012345678", -123456789012345678.0L},
        {"1234567890123456789", 1234567890123456789.0L},
        {"99999999999999999999", 1e20L},
        {"1E400", 1e400L},
        {"1E-400", 1e-400L},
        {"1E99999999999999999", std::numeric_limits<long double>::infinity()},
        {"1E-99999999999999999", 0},
        {"3.14159265358979323846264338327950288", 3.14159265358979323846264338327950288L},
        {"1e0000000000000000000000005", 1e5L},  // leading exponent zeros do not count
    };
    // Each case also checks that reading left no error pending, even for texts that read as 0 or
    // stop early.
    for (const auto& c : cases) {
        EXPECT_EQ(text_to_number(temp_of(c.text)), c.value) << '"' << c.text << '"';
        EXPECT_EQ(pending_error.load(), 0u) << c.text;
    }
}

// Each text needs more than 64 bits: seventeen hex digits, octal texts whose first digit pushes
// them past 22 digits' worth of 64 bits, or 65 binary ones. The result is 0 and the overflow error
// is left pending.
TEST_F(ValText, TooManyBasedDigitsRaiseError6) {
    for (const char* text :
         {"&H10000000000000000", "&O2000000000000000000000", "&O10000000000000000000000",
          "&B11111111111111111111111111111111111111111111111111111111111111111"}) {
        EXPECT_EQ(text_to_number(temp_of(text)), 0.0L) << text;
        EXPECT_EQ(take_error(), number(error_code::overflow)) << text;
    }
}

// The fraction has 280 zeros after the point, more than the 256 kept digits, yet 25 still comes
// back as 25e-282. So leading fraction zeros only move the exponent and do not use up the digit
// budget. The 400 ones after "1." are cut far beyond long double precision and still equal 10/9.
TEST_F(ValText, LongTextsKeepTheirMagnitude) {
    // 300 integer digits: only the first 256 are kept, the exponent stays right.
    std::string digits = "1" + std::string(299, '0');
    EXPECT_EQ(text_to_number(temp_of(digits)), 1e299L);
    std::string fraction = "0." + std::string(280, '0') + "25";
    EXPECT_EQ(text_to_number(temp_of(fraction)), 25e-282L);
    std::string long_mantissa = "1." + std::string(400, '1');
    EXPECT_EQ(text_to_number(temp_of(long_mantissa)), 10.0L / 9.0L);
}

// A temporary argument is freed by VAL, so the temp mark returns to where it was. A variable
// argument is read but left intact.
TEST_F(ValText, FreesTemporariesButNotVariables) {
    const int32_t mark = temp_mark();
    EXPECT_EQ(text_to_number(temp_of("42")), 42);
    EXPECT_EQ(temp_mark(), mark);
    rt_string* variable = variable_of("7.5");
    EXPECT_EQ(text_to_number(variable), 7.5L);
    EXPECT_EQ(text_of(variable), "7.5");
}

// Hex hints are digit counts. A negative value is shown in two's complement at the hinted width
// when its top bit there is set. Otherwise the next width is used: -32769 at 4 digits would read
// 7FFF, so it becomes FFFF7FFF. Hint 0 acts as 4, hints above 16 act as 16, and non-negative
// values drop leading zeros.
TEST_F(HexOct, Integers) {
    const struct {
        int64_t value;
        int32_t hint;
        const char* hex;
    } hex_cases[] = {
        {-1, 4, "FFFF"},
        {-1, 8, "FFFFFFFF"},
        {-1, 16, "FFFFFFFFFFFFFFFF"},
        {-1, 2, "FF"},
        {-32768, 4, "8000"},
        {-32769, 4, "FFFF7FFF"},  // needs five digits: the next standard width
        {-129, 2, "FF7F"},
        {-2147483648LL, 8, "80000000"},
        {-2147483649LL, 8, "FFFFFFFF7FFFFFFF"},
        {INT64_MIN, 16, "8000000000000000"},
        {-1, 40, "FFFFFFFFFFFFFFFF"},  // a hint beyond 16 digits shows 16
        {-1, 0, "FFFF"},
        {0, 4, "0"},
        {255, 4, "FF"},
        {255, 8, "FF"},
        {0x1234ABCD, 8, "1234ABCD"},
        {INT64_MAX, 16, "7FFFFFFFFFFFFFFF"},
    };
    for (const auto& c : hex_cases) EXPECT_EQ(take(hex_text(c.value, c.hint)), c.hex) << c.value;

    // Octal hints are bit widths. A negative value that does not fit the hint goes to 32 bits, as
    // -129 at 8 shows (37777777577 and not a 16-bit text), and to 64 bits when 32 do not hold it.
    const struct {
        int64_t value;
        int32_t hint;
        const char* oct;
    } oct_cases[] = {
        {-1, 16, "177777"},
        {-1, 32, "37777777777"},
        {-1, 64, "1777777777777777777777"},
        {-1, 8, "377"},
        {-8, 8, "370"},
        {-32768, 16, "100000"},
        {-32768, 8, "37777700000"},  // the hint cannot hold it: 32 bits
        // The chosen width's top bit must be set, or the text reads as positive.
        {-128, 8, "200"},
        {-129, 8, "37777777577"},
        {-16385, 16, "137777"},
        {-32769, 16, "37777677777"},
        {-2147483648LL, 32, "20000000000"},
        {-2147483649LL, 32, "1777777777757777777777"},
        {-4294967296LL, 32, "1777777777740000000000"},
        {-5000000000LL, 32, "1777777777732576407000"},
        {0, 16, "0"},
        {8, 16, "10"},
        {7, 16, "7"},
        {511, 32, "777"},
        {INT64_MAX, 64, "777777777777777777777"},
    };
    for (const auto& c : oct_cases) EXPECT_EQ(take(oct_text(c.value, c.hint)), c.oct) << c.value;
    EXPECT_EQ(pending_error.load(), 0u);
}

// Floating arguments are rounded to the nearest integer with ties to even: 255.5 gives 256 (100),
// 254.5 gives 254 (FE) and 8.4 gives 8 (octal 10). Negative results start at 32 bits and widen to
// 64 when needed, as -1e10 shows.
TEST_F(HexOct, FloatingValuesRoundToEvenWithin2To63) {
    EXPECT_EQ(take(hex_text_float(255.5L)), "100");
    EXPECT_EQ(take(hex_text_float(254.5L)), "FE");
    EXPECT_EQ(take(hex_text_float(-1.0L)), "FFFFFFFF");
    EXPECT_EQ(take(hex_text_float(-1e10L)), "FFFFFFFDABF41C00");
    EXPECT_EQ(take(hex_text_float(0x1p63L - 1)), "7FFFFFFFFFFFFFFF");
    EXPECT_EQ(take(oct_text_float(-1.0L)), "37777777777");
    EXPECT_EQ(take(oct_text_float(8.4L)), "10");
    EXPECT_EQ(take(oct_text_float(-5e9L)), "1777777777732576407000");
    EXPECT_EQ(take(oct_text_float(-2147483648.0L)), "20000000000");
    EXPECT_EQ(take(oct_text_float(-2147483649.0L)), "1777777777757777777777");
    EXPECT_EQ(take(oct_text_float(-4294967296.0L)), "1777777777740000000000");
    EXPECT_EQ(pending_error.load(), 0u);

    // The accepted range is open at both ends: even -2^63, which int64 could hold, is refused.
    // Each refusal gives an empty text with the overflow error pending, and the error is cleared
    // before the next call.
    for (long double x : {0x1p63L, -0x1p63L, 1e30L, std::numeric_limits<long double>::infinity(),
                          std::numeric_limits<long double>::quiet_NaN()}) {
        EXPECT_EQ(take(hex_text_float(x)), "") << x;
        EXPECT_EQ(take_error(), number(error_code::overflow)) << x;
        EXPECT_EQ(take(oct_text_float(x)), "") << x;
        EXPECT_EQ(take_error(), number(error_code::overflow)) << x;
    }
}

// In-range arguments near the EXP limits must equal std::exp of the same value and leave no error.
// The single limit lies between 88.02969 and 88.0297, and the double limit between 709.78 and
// 709.782712894.
TEST_F(NumberMath, ArgumentChecks) {
    EXPECT_DOUBLE_EQ(math_log(std::exp(1.0)), 1.0);
    EXPECT_EQ(math_sqr(6.25), 2.5);
    EXPECT_EQ(math_exp_single(0), 1.0);
    volatile double near_single_limit = 88.02969;
    volatile long double near_double_limit = 709.78L;
    EXPECT_EQ(math_exp_single(near_single_limit), std::exp(near_single_limit));
    EXPECT_EQ(math_exp_double(near_double_limit),
              std::exp(static_cast<long double>(near_double_limit)));
    EXPECT_EQ(pending_error.load(), 0u);

    // Each refused call returns 0 and leaves the error number given here pending. The double EXP
    // result is cast so that every entry fits the same function-pointer type.
    const struct {
        const char* call;
        double (*run)();
        uint32_t error;
    } refusals[] = {
        {"LOG(0)", [] { return math_log(0); }, 5},
        {"LOG(-1)", [] { return math_log(-1); }, 5},
        {"SQR(-0.001)", [] { return math_sqr(-0.001); }, 5},
        {"single EXP(88.0297)", [] { return math_exp_single(88.0297); }, 6},
        {"single EXP(100)", [] { return math_exp_single(100); }, 6},
        {"double EXP(709.782712894)",
         [] { return static_cast<double>(math_exp_double(709.782712894L)); }, 6},
    };
    for (const auto& r : refusals) {
        EXPECT_EQ(r.run(), 0.0) << r.call;
        EXPECT_EQ(take_error(), r.error) << r.call;
    }
}

// INT rounds toward minus infinity and FIX toward zero, so they differ only for negative
// non-integers: -2.5 gives -3 and -2, and -0.001 gives -1 and 0. 1e20, beyond the int64 range,
// comes back unchanged.
TEST_F(NumberMath, IntAndFix) {
    const struct {
        long double x, int_of, fix_of;
    } cases[] = {
        {2.5L, 2, 2},   {-2.5L, -3, -2},  {-2, -2, -2},
        {0.999L, 0, 0}, {-0.001L, -1, 0}, {1e20L, 1e20L, 1e20L},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(math_int(c.x), c.int_of) << c.x;
        EXPECT_EQ(math_fix(c.x), c.fix_of) << c.x;
    }
    // With an error pending, INT and SQR return 0 and do not compute.
    pending_error = number(error_code::illegal_function_call);
    EXPECT_EQ(math_int(2.5L), 0.0L);
    EXPECT_EQ(math_sqr(4), 0.0);
}

}  // namespace
