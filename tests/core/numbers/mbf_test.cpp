// Microsoft Binary Format: byte layouts, round trips for every exponent field
// that has an MBF form, and the refusals.
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "number_test_support.h"
#include "runtime/api/program.h"
#include "runtime/api/strings.h"
#include "runtime/core/numbers/numbers_internal.h"
#include "runtime/frame/error_codes.h"

using namespace basic_runtime;

namespace {

using MbfConversion = NumberTest;

// Copies each byte widened to int, so a failed comparison prints numbers rather than characters,
// then frees the string; every call therefore uses up the string it is given.
std::vector<int> bytes_of(rt_string* s) {
    std::vector<int> b(s->characters, s->characters + s->length);
    string_free(s);
    return b;
}

// A single's layout is three mantissa bytes, low byte first, with the sign in the top bit of byte
// 2, then the exponent byte. For 1.0 that byte is 0x81; for 0.5 it is 0x80.
TEST_F(MbfConversion, KnownLayouts) {
    EXPECT_EQ(bytes_of(mk_smbf(1.0f)), (std::vector<int>{0, 0, 0, 0x81}));
    EXPECT_EQ(bytes_of(mk_smbf(-1.0f)), (std::vector<int>{0, 0, 0x80, 0x81}));
    EXPECT_EQ(bytes_of(mk_smbf(0.5f)), (std::vector<int>{0, 0, 0, 0x80}));
    // 10.0 is 1.25 times 2^3, so the exponent byte is 0x81 + 3 = 0x84. The .25 becomes the second
    // fraction bit, which is 0x20 in byte 2.
    EXPECT_EQ(bytes_of(mk_smbf(10.0f)), (std::vector<int>{0, 0, 0x20, 0x84}));
    EXPECT_EQ(bytes_of(mk_smbf(0.0f)), (std::vector<int>{0, 0, 0, 0}));
    // Minus zero loses its sign: only the exponent byte decides zero.
    EXPECT_EQ(bytes_of(mk_smbf(-0.0f)), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(bytes_of(mk_dmbf(1.0)), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0x81}));
    EXPECT_EQ(bytes_of(mk_dmbf(-10.0)), (std::vector<int>{0, 0, 0, 0, 0, 0, 0xA0, 0x84}));
    // The lowest IEEE mantissa bit lands on bit 3 of byte 0, because the MBF double keeps three
    // more mantissa bits below it.
    EXPECT_EQ(bytes_of(mk_dmbf(1.0 + 0x1p-52)), (std::vector<int>{8, 0, 0, 0, 0, 0, 0, 0x81}));
    EXPECT_EQ(bytes_of(mk_dmbf(0.0)), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(take_error(), 0u);
}

// Each IEEE exponent field f is stored as byte f + 2. Field 127 (1.0) gives 0x81. Field 254 would
// need byte 256, so the loop stops at 253.
TEST_F(MbfConversion, SinglesRoundTripForEveryExponentField1To253) {
    std::mt19937 random(1234);
    const int32_t mark = temp_mark();
    for (uint32_t field = 1; field <= 253; ++field) {
        // Zero, all ones, the lowest bit and one seeded random mantissa, tried with both signs.
        for (uint32_t mantissa : {0u, 0x7FFFFFu, 1u, static_cast<uint32_t>(random() & 0x7FFFFF)}) {
            for (uint32_t sign : {0u, 1u}) {
                const float f = std::bit_cast<float>(sign << 31 | field << 23 | mantissa);
                rt_string* s = mk_smbf(f);
                ASSERT_EQ(s->length, 4);
                EXPECT_EQ(s->characters[3], field + 2);
                EXPECT_EQ(s->characters[2] >> 7, static_cast<int>(sign));
                // Bits are compared rather than values, so a lost sign or a changed mantissa bit
                // fails the test.
                EXPECT_EQ(std::bit_cast<uint32_t>(cv_smbf(s)), std::bit_cast<uint32_t>(f)) << field;
            }
        }
    }
    // Every mk_smbf result is consumed by cv_smbf, so the temporary mark is back where it started.
    EXPECT_EQ(temp_mark(), mark) << "CVSMBF frees its temporary argument";
    EXPECT_EQ(take_error(), 0u);
}

TEST_F(MbfConversion, DoublesRoundTripForEveryExponentByte) {
    // Exponent bytes 1 to 255 are the IEEE fields 895 to 1149; every double
    // there has an exact MBF form (MBF keeps three more mantissa bits).
    std::mt19937_64 random(5678);
    for (uint64_t field = 895; field <= 1149; ++field) {
        for (uint64_t mantissa :
             {uint64_t{0}, uint64_t{0xFFFFFFFFFFFFF}, uint64_t{1}, random() & 0xFFFFFFFFFFFFF}) {
            for (uint64_t sign : {0u, 1u}) {
                const double d = std::bit_cast<double>(sign << 63 | field << 52 | mantissa);
                rt_string* s = mk_dmbf(d);
                ASSERT_EQ(s->length, 8) << field;
                EXPECT_EQ(s->characters[7], field - 894);
                // The 52 IEEE mantissa bits are shifted up three, so the low three bits of byte 0
                // stay clear.
                EXPECT_EQ(s->characters[0] & 7, 0);
                EXPECT_EQ(std::bit_cast<uint64_t>(cv_dmbf(s)), std::bit_cast<uint64_t>(d)) << field;
            }
        }
    }
    EXPECT_EQ(take_error(), 0u);
}

TEST_F(MbfConversion, ValuesWithoutAnMbfFormAreRefused) {
    // The largest float and 2^127 both have exponent field 254, which needs byte 256; the refusal
    // answers an empty string and sets "Illegal function call".
    const float singles[] = {std::numeric_limits<float>::max(), 0x1p127f, -0x1p127f,
                             std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
    for (float f : singles) {
        EXPECT_EQ(mk_smbf(f)->length, 0) << f;
        EXPECT_EQ(take_error(), number(error_code::illegal_function_call)) << f;
    }
    // 2^127 and up: beyond the largest MBF exponent byte.
    const double doubles[] = {0x1p127,
                              -0x1p127,
                              0x1.8p128,
                              1e300,
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    for (double d : doubles) {
        EXPECT_EQ(mk_dmbf(d)->length, 0) << d;
        EXPECT_EQ(take_error(), number(error_code::illegal_function_call)) << d;
    }
    // The largest accepted double has field 1149, so its exponent byte is 0xFF. Its all-ones
    // mantissa, shifted up three, gives 0xF8 in byte 0 and 0x7F in byte 6 with the sign clear.
    EXPECT_EQ(bytes_of(mk_dmbf(0x1.fffffffffffffp126)),
              (std::vector<int>{0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF}));
}

TEST_F(MbfConversion, ValuesBelowTheMbfRangeBecomeZero) {
    EXPECT_EQ(bytes_of(mk_smbf(std::numeric_limits<float>::denorm_min())),
              (std::vector<int>{0, 0, 0, 0}));
    // -2^-127 is below float's normal range, so it would need exponent byte 0. It becomes plain
    // zero, with no sign and no error.
    EXPECT_EQ(bytes_of(mk_smbf(-0x1p-127f)), (std::vector<int>{0, 0, 0, 0}));
    // Field 894 would need byte 0; the value is dropped to zero, not rounded up to byte 1. 2^-128
    // (field 895) is the smallest kept.
    EXPECT_EQ(bytes_of(mk_dmbf(0x1.fffffffffffffp-129)), std::vector<int>(8, 0));
    EXPECT_EQ(bytes_of(mk_dmbf(std::numeric_limits<double>::denorm_min())), std::vector<int>(8, 0));
    EXPECT_EQ(bytes_of(mk_dmbf(0x1p-128)), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(take_error(), 0u);
}

TEST_F(MbfConversion, Readers) {
    auto bytes = [](std::vector<uint8_t> b) {
        return string_from_bytes(b.data(), static_cast<int32_t>(b.size()));
    };
    // Exponent byte 0 is zero whatever the other bytes hold.
    EXPECT_EQ(cv_smbf(bytes({0xFF, 0xFF, 0xFF, 0})), 0.0f);
    EXPECT_EQ(cv_dmbf(bytes({0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0})), 0.0);
    // Exponent bytes 1 and 2 lie below the normal single range.
    EXPECT_EQ(cv_smbf(bytes({0, 0, 0, 2})), 0x1p-127f);
    // Byte 1 is 0.5 times 2^-127, which is 2^-128; with the sign bit set it reads as -2^-128, a
    // float subnormal.
    EXPECT_EQ(cv_smbf(bytes({0, 0, 0x80, 1})), -0x1p-128f);
    EXPECT_EQ(cv_smbf(bytes({0xFF, 0xFF, 0x7F, 1})), 0x1p-127f);  // rounded to nearest
    // 2^-127(1 + 2^-23) lies exactly half a subnormal step (2^-149) above 2^-127. The tie goes to
    // the even neighbour, 2^-127.
    EXPECT_EQ(cv_smbf(bytes({1, 0, 0, 2})), 0x1p-127f);           // a tie goes to even
    EXPECT_EQ(cv_smbf(bytes({0xFF, 0xFF, 0x7F, 0xFF})), std::bit_cast<float>(0x7EFFFFFFu));
    EXPECT_EQ(cv_dmbf(bytes({0, 0, 0, 0, 0, 0, 0x80, 0x81})), -1.0);
    EXPECT_EQ(take_error(), 0u);

    // Low mantissa bits a double cannot keep.
    for (uint8_t low = 1; low < 8; ++low) {
        // Any of the three low bits set in byte 0 cannot fit in a double. The reader then answers
        // 0.0 and sets "Illegal function call".
        EXPECT_EQ(cv_dmbf(bytes({low, 0, 0, 0, 0, 0, 0, 0x81})), 0.0) << int{low};
        EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    }
    // Short strings.
    EXPECT_EQ(cv_smbf(bytes({0, 0, 0x81})), 0.0f);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    // A four-byte single string is too short for CVDMBF.
    EXPECT_EQ(cv_dmbf(mk_smbf(1.0f)), 0.0);
    EXPECT_EQ(take_error(), number(error_code::illegal_function_call));
    // Nothing happens while an error is pending.
    rt_string* one = mk_smbf(1.0f);
    // While an error is pending, readers answer 0 and writers answer an empty string. Neither one
    // replaces the pending code.
    pending_error = number(error_code::overflow);
    EXPECT_EQ(cv_smbf(one), 0.0f);
    EXPECT_EQ(mk_dmbf(1.0)->length, 0);
    EXPECT_EQ(take_error(), number(error_code::overflow));
}

TEST_F(MbfConversion, ByteLevelConversions) {
    using namespace numbers_internal;
    // The rest of `in` is zero-initialised, and mbf_to_single reads only the first four bytes.
    uint8_t in[8] = {0, 0, 0, 0x81}, out[8];
    mbf_to_single(in, out);
    EXPECT_EQ(std::bit_cast<float>(std::array<uint8_t, 4>{out[0], out[1], out[2], out[3]}), 1.0f);
    const double third = 1.0 / 3.0;
    std::memcpy(in, &third, 8);
    // Converting 1/3 to MBF and back must restore its eight bytes exactly. double_to_mbf and
    // mbf_to_double answer false when they refuse a value.
    ASSERT_TRUE(double_to_mbf(in, out));
    uint8_t back[8];
    ASSERT_TRUE(mbf_to_double(out, back));
    EXPECT_EQ(std::memcmp(in, back, 8), 0);
    const float big = 0x1p127f;
    std::memcpy(in, &big, 4);
    EXPECT_FALSE(single_to_mbf(in, out));
}

}  // namespace
