// MK...$ and CV...: little-endian layout, round trips, n-bit fields and the
// refusal of strings shorter than the value read.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "runtime/api/program.h"
#include "runtime/api/strings.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/frame/error_codes.h"
#include "support/string_fixture.h"

using namespace basic_runtime;

namespace {

// The expected values such as 0xfe show that characters read back as unsigned bytes.
std::vector<int> bytes_of(const rt_string* s) {
    return std::vector<int>(s->characters, s->characters + s->length);
}

class BytePacking : public StringFixture {};

TEST_F(BytePacking, ValuesAreStoredLittleEndian) {
    // Bytes are stored least significant first, so 0x01020304 becomes 4, 3, 2, 1.
    EXPECT_EQ(bytes_of(mk_i32(0x01020304)), (std::vector<int>{4, 3, 2, 1}));
    // -2 in 16-bit two's complement is 0xFFFE, stored as FE FF.
    EXPECT_EQ(bytes_of(mk_i16(-2)), (std::vector<int>{0xfe, 0xff}));
    EXPECT_EQ(bytes_of(mk_u8(0xab)), (std::vector<int>{0xab}));
    EXPECT_EQ(bytes_of(mk_i64(0x0102030405060708)), (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1}));
    // 1.0f has the IEEE pattern 0x3F800000, stored low byte first.
    EXPECT_EQ(bytes_of(mk_single(1.0f)), (std::vector<int>{0, 0, 0x80, 0x3f}));
    EXPECT_EQ(bytes_of(mk_double(-2.0)), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0xc0}));
}

// Checks that each MK...$ result is a temporary of exactly sizeof(T) bytes, and that the matching
// CV... reader gives the value back.
template <typename T>
void expect_round_trips(rt_string* (*make)(T), T (*read)(rt_string*),
                        std::initializer_list<T> values) {
    for (T value : values) {
        rt_string* s = make(value);
        EXPECT_EQ(s->length, static_cast<int32_t>(sizeof(T)));
        EXPECT_EQ(s->temporary, 1);
        EXPECT_EQ(read(s), value);
    }
}

TEST_F(BytePacking, IntegersRoundTrip) {
    // The mark is compared at the end, so every temporary made by mk_* must have been released by
    // its reader.
    const int32_t mark = temp_mark();
    expect_round_trips<int8_t>(mk_i8, cv_i8, {0, -1, -128, 127});
    expect_round_trips<uint8_t>(mk_u8, cv_u8, {0, 255});
    expect_round_trips<int16_t>(mk_i16, cv_i16, {0, -1, -32768, 32767, 0x1234});
    expect_round_trips<uint16_t>(mk_u16, cv_u16, {0, 65535, 0x8000});
    expect_round_trips<int32_t>(mk_i32, cv_i32, {0, -1, INT32_MIN, INT32_MAX});
    expect_round_trips<uint32_t>(mk_u32, cv_u32, {0, UINT32_MAX, 0x80000000u});
    expect_round_trips<int64_t>(mk_i64, cv_i64, {0, -1, INT64_MIN, INT64_MAX});
    expect_round_trips<uint64_t>(mk_u64, cv_u64, {0, UINT64_MAX});
    EXPECT_EQ(temp_mark(), mark) << "readers free their temporary argument";
    EXPECT_EQ(pending_error.load(), 0u);
}

TEST_F(BytePacking, SignedAndUnsignedReadersReturnTheSameBits) {
    // Readers reinterpret the bytes without range checks. The 16 one-bits of -1 read unsigned as
    // 0xffff.
    EXPECT_EQ(cv_u16(mk_i16(-1)), 0xffff);
    EXPECT_EQ(cv_i32(mk_u32(0xfffffffe)), -2);
}

// Values are compared by bit pattern, so -0.0 is told apart from 0.0 and NaN (never equal to
// itself by ==) still passes.
TEST_F(BytePacking, FloatingPointRoundTripsBitForBit) {
    for (float v :
         {0.0f, -0.0f, 1.5f, -3.25e-30f, std::numeric_limits<float>::denorm_min(),
          std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(std::bit_cast<uint32_t>(cv_single(mk_single(v))), std::bit_cast<uint32_t>(v))
            << v;
    for (double v : {0.0, -0.0, 1.0 / 3.0, -1e300, std::numeric_limits<double>::denorm_min(),
                     std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(std::bit_cast<uint64_t>(cv_double(mk_double(v))), std::bit_cast<uint64_t>(v))
            << v;
}

TEST_F(BytePacking, ExtendedTakes32BytesPaddedWithZeros) {
    const long double third = 1.0L / 3.0L;
    rt_string* s = mk_extended(third);
    ASSERT_EQ(s->length, 32);
    // Padding starts after the meaningful bytes. That is 10 for a 64-bit significand (the 80-bit
    // x87 format) and otherwise the whole sizeof(long double).
    for (int i = std::numeric_limits<long double>::digits == 64 ? 10 : int{sizeof(long double)};
         i < 32; ++i)
        EXPECT_EQ(s->characters[i], 0) << i;
    EXPECT_EQ(cv_extended(s), third);
    // == treats -0.0 and 0.0 as equal, so only the value is checked here, not the sign.
    EXPECT_EQ(cv_extended(mk_extended(-0.0L)), 0.0L);
}

TEST_F(BytePacking, BitFields) {
    // The low n bits are kept in as many bytes as they need. -1 in 12 bits is 0xFFF, stored as FF
    // 0F.
    EXPECT_EQ(bytes_of(mk_bits(-1, 12)), (std::vector<int>{0xff, 0x0f}));
    // Only the low 4 bits of 0x1234 are kept, which is 0x4 in one byte.
    EXPECT_EQ(bytes_of(mk_bits(0x1234, 4)), (std::vector<int>{0x04}));
    EXPECT_EQ(mk_bits(0, 63)->length, 8);

    // Each case gives the value packed into `bits` bits and what reads back. The signed read
    // sign-extends the field's top bit, so 0x800 in 12 bits reads as -0x800, and 1 in 1 bit reads
    // as -1. INT64_MIN + 5 in 63 bits loses bit 63 and reads as 5.
    const struct {
        int64_t value;
        int32_t bits;
        int64_t as_signed;
        uint64_t as_unsigned;
    } cases[] = {
        {-1, 12, -1, 0xfff},
        {0x7ff, 12, 0x7ff, 0x7ff},
        {0x800, 12, -0x800, 0x800},
        {1, 1, -1, 1},
        {0, 1, 0, 0},
        {INT64_MIN + 5, 63, 5, 5},
        {-3, 63, -3, (uint64_t{1} << 63) - 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cv_bits_signed(mk_bits(c.value, c.bits), c.bits), c.as_signed) << c.value;
        EXPECT_EQ(cv_bits_unsigned(mk_bits(c.value, c.bits), c.bits), c.as_unsigned) << c.value;
    }
    EXPECT_EQ(pending_error.load(), 0u);

    // Readers look at the first 8 bytes only.
    rt_string* wide = string_new(10, 1);
    std::memset(wide->characters, 0xff, 10);
    // All ten bytes are 0xFF, yet a 9-bit read gives 0x1ff: only the field's own bits are taken.
    EXPECT_EQ(cv_bits_unsigned(wide, 9), 0x1ffu);
}

TEST_F(BytePacking, BitCountsOutside1To63AreRefused) {
    // These bit counts lie outside 1 to 63.
    for (int32_t bits : {0, 64, -1}) {
        pending_error = 0;
        // A refused writer returns an empty string and sets illegal function call.
        EXPECT_EQ(mk_bits(5, bits)->length, 0) << bits;
        EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call)) << bits;
        pending_error = 0;
        // A refused reader returns 0 even though every source bit is set.
        EXPECT_EQ(cv_bits_signed(mk_u64(UINT64_MAX), bits), 0) << bits;
        EXPECT_EQ(pending_error.load(), number(error_code::illegal_function_call)) << bits;
    }
}

TEST_F(BytePacking, ReadersRefuseShortStrings) {
    // Each reader is listed with the least length it accepts. A 17-bit field needs 3 bytes.
    const struct {
        const char* name;
        int32_t size;
        std::function<bool(rt_string*)> reads_nonzero;
    } readers[] = {
        {"cv_i8", 1, [](rt_string* s) { return cv_i8(s) != 0; }},
        {"cv_u8", 1, [](rt_string* s) { return cv_u8(s) != 0; }},
        {"cv_i16", 2, [](rt_string* s) { return cv_i16(s) != 0; }},
        {"cv_u16", 2, [](rt_string* s) { return cv_u16(s) != 0; }},
        {"cv_i32", 4, [](rt_string* s) { return cv_i32(s) != 0; }},
        {"cv_u32", 4, [](rt_string* s) { return cv_u32(s) != 0; }},
        {"cv_i64", 8, [](rt_string* s) { return cv_i64(s) != 0; }},
        {"cv_u64", 8, [](rt_string* s) { return cv_u64(s) != 0; }},
        {"cv_single", 4, [](rt_string* s) { return cv_single(s) != 0; }},
        {"cv_double", 8, [](rt_string* s) { return cv_double(s) != 0; }},
        {"cv_extended", 32, [](rt_string* s) { return cv_extended(s) != 0; }},
        {"cv_bits 17", 3, [](rt_string* s) { return cv_bits_unsigned(s, 17) != 0; }},
    };
    for (const auto& r : readers) {
        // Each reader is tried one byte short and at exactly its size.
        for (const int32_t length : {r.size - 1, r.size}) {
            pending_error = 0;
            rt_string* s = string_new(length, 1);
            // Filling with 0x41 makes any accepted read nonzero, so a zero result marks a refusal.
            std::memset(s->characters, 0x41, static_cast<std::size_t>(length));
            const bool nonzero = r.reads_nonzero(s);
            const bool refused = length < r.size;
            EXPECT_EQ(nonzero, !refused) << r.name << " of " << length << " bytes";
            // A refusal must set error code 5, and an accepted read must set none.
            EXPECT_EQ(pending_error.load(), refused ? 5u : 0u) << r.name << " of " << length;
        }
    }
}

}  // namespace
