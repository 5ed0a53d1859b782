// Numeric fields of INPUT # and READ: the scanning grammar, the separators
// after a number in a file, the range-checked conversions for every variable
// type, and READ of numbers and strings from DATA text.
#include "runtime/io/numeric_field.h"
#include "runtime/api/errors.h"
#include "runtime/api/input.h"
#include "runtime/api/program.h"
#include "runtime/api/strings.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "runtime/frame/error_codes.h"
#include "support/string_fixture.h"
#include "support/string_text.h"

using namespace basic_runtime;

namespace {

// A file's bytes as a character source. A Ctrl+Z byte reads as the end and
// stays unread; fail_at makes the read at that offset fail.
class text_source final : public character_source {
  public:
    // With the default fail_at of npos no read ever fails, because position_ can never reach that
    // offset.
    explicit text_source(std::string text, size_t fail_at = std::string::npos)
        : text_(std::move(text)), fail_at_(fail_at) {}
    // Neither a failed read nor a Ctrl+Z byte advances position_, so every later call gives the
    // same answer and rest() still shows the Ctrl+Z. A byte is returned through uint8_t, so 0xFF
    // comes back as 255, not as a negative number.
    int next() override {
        // Cleared before every outcome, so a put_back after an end or a failed read is reported as
        // a test failure.
        last_was_byte_ = false;
        if (position_ == fail_at_) return read_failed;
        if (position_ >= text_.size() || text_[position_] == 26) return end_of_input;
        last_was_byte_ = true;
        return static_cast<uint8_t>(text_[position_++]);
    }
    // Undoes exactly one byte, and only straight after a next() that returned one. A second
    // put_back in a row fails the test, so the scanner may push back at most one character.
    void put_back() override {
        EXPECT_TRUE(last_was_byte_) << "put back without a byte read";
        last_was_byte_ = false;
        --position_;
    }
    // Unread text from the current position, Ctrl+Z included. The cases compare it with the
    // remainder they expect after one field.
    std::string rest() const { return text_.substr(position_); }

  private:
    std::string text_;
    size_t fail_at_;
    size_t position_ = 0;
    bool last_was_byte_ = false;
};

// Type words are a flag ORed with the width in bits. storage reads the width back with the mask
// 0x1FF, which is wide enough for 256, the extended width.
constexpr int32_t t_single = input_type_float | 32;
constexpr int32_t t_double = input_type_float | 64;
constexpr int32_t t_extended = input_type_float | 256;
constexpr int32_t t_u64 = input_type_unsigned | 64;

// Storage for any numeric variable, filled with a marker so that a failed
// store can be seen to write nothing.
struct storage {
    // Sixteen bytes at 16-byte alignment fit every variable type, long double included. Every byte
    // starts as the 0xA5 marker.
    alignas(16) uint8_t bytes[16];
    storage() { std::memset(bytes, 0xA5, sizeof bytes); }
    // True only while all 16 bytes still hold 0xA5, so any byte written by a store, even a zero,
    // makes it false.
    bool untouched() const {
        for (uint8_t b : bytes)
            if (b != 0xA5) return false;
        return true;
    }
    // An integer variable of the type word's width, widened.
    int64_t integer(int32_t type) const {
        // The low nine bits give the width, and the unsigned flag chooses zero or sign extension.
        // A stored byte 0xFF reads as 255 for an unsigned 8-bit type and as -1 for a signed one.
        // Width 64, and any width not listed, reads as int64_t.
        const int32_t size = type & 0x1FF;
        const bool is_unsigned = (type & input_type_unsigned) != 0;
        switch (size) {
            case 8: return is_unsigned ? int64_t{as<uint8_t>()} : int64_t{as<int8_t>()};
            case 16: return is_unsigned ? int64_t{as<uint16_t>()} : int64_t{as<int16_t>()};
            case 32: return is_unsigned ? int64_t{as<uint32_t>()} : int64_t{as<int32_t>()};
            default: return as<int64_t>();
        }
    }
    // Width 32 reads a float and 64 a double. Anything else reads a long double, and every value
    // is widened to long double for comparison.
    long double floating(int32_t type) const {
        switch (type & 0x1FF) {
            case 32: return as<float>();
            case 64: return as<double>();
            default: return as<long double>();
        }
    }
    template <typename T>
    T as() const {
        // memcpy reads the first sizeof(T) bytes as a T without breaking aliasing rules. A
        // narrower type therefore reads only the start of the buffer.
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
};

class NumericField : public StringFixture {
  protected:
    // Returns the pending error number, or 0 when nothing was raised. It also clears pending_error
    // and event_flag, so each case starts with no error pending.
    static uint32_t take_error() {
        const uint32_t number = pending_error.load();
        pending_error = 0;
        event_flag = 0;
        return number;
    }
};

// Builds the long runs of digits used by the limit cases.
std::string repeat(char c, size_t n) { return std::string(n, c); }

// ---------------------------------------------------------------------------
// Scanning
// ---------------------------------------------------------------------------

struct FieldCase {
    // Input text, scanned to its end.
    const char* text;
    bool negative;
    // Significant digits, with leading zeros dropped and trailing zeros kept. An empty string
    // means the value zero, and then the sign is dropped as well.
    const char* digits;
    // Power of ten of the first digit: digits "125" with exponent 2 is 1.25E2, and "120" with -3
    // is 1.20E-3 = 0.0012.
    int64_t exponent;
    field_radix radix;
};

// Checks that scanning splits each text into sign, digits, exponent and radix.
TEST_F(NumericField, ScanBuildsSignDigitsExponentAndRadix) {
    const FieldCase cases[] = {
        {"125", false, "125", 2, field_radix::decimal},
        {"-0.00120", true, "120", -3, field_radix::decimal},  // trailing zeros are digits
        {"000123", false, "123", 2, field_radix::decimal},
        {".5", false, "5", -1, field_radix::decimal},
        {"12.5E+1", false, "125", 2, field_radix::decimal},
        {"1.5d-0003", false, "15", -3, field_radix::decimal},
        {"-0", false, "", 0, field_radix::decimal},  // no digits: plain zero
        {"0.000E9", false, "", 0, field_radix::decimal},
        {"&hff", false, "ff", 0, field_radix::hexadecimal},
        {"&O0017", false, "17", 0, field_radix::octal},
        {"&x", false, "", 0, field_radix::decimal},
    };
    for (const auto& c : cases) {
        text_source in(c.text);
        numeric_field field;
        // Every case must scan without a failure or an end-of-input result.
        ASSERT_EQ(scan_file_number(in, field), scan_result::ok) << c.text;
        EXPECT_EQ(field.negative, c.negative) << c.text;
        EXPECT_EQ(field.digits, c.digits) << c.text;
        // The exponent is checked only for decimal fields. Hex and octal cases all expect 0, so
        // the comparison is skipped for them.
        if (c.radix == field_radix::decimal) { EXPECT_EQ(field.exponent, c.exponent) << c.text; }
        EXPECT_EQ(field.radix, c.radix) << c.text;
    }
}

// One INPUT # into a double: the value and what is left unread.
struct FileCase {
    const char* text;
    double value;
    const char* rest;
};

// Each case is one INPUT # into a double. rest is what stays unread afterwards, which shows how
// many separators the read consumed.
TEST_F(NumericField, FileNumbersAndTheSeparatorAfterThem) {
    const FileCase cases[] = {
        {"  -12.5E+1", -125, ""},
        {"1.5D3", 1500, ""},
        {"&HFF", 255, ""},
        {"&O777", 511, ""},
        {"&Hxyz", 0, ""},    // no digits after the prefix; the rest is skipped
        {"&xyz,7", 0, "7"},  // any other letter after & gives 0
        {"&,7", 0, "7"},
        {"+7", 7, ""},
        {"-.05", -0.05, ""},
        {"1E-2", 0.01, ""},
        {"1.5e0003", 1500, ""},
        {"1e", 1, ""},
        {"E5", 0, ""},
        {"0.5", 0.5, ""},
        // What ends the number is skipped up to the next separator.
        {"5-3,7", 5, "7"},
        {"1.2.3,7", 1.2, "7"},
        {"12abc,7", 12, "7"},
        {"12abc\r\n7", 12, "7"},
        {"12abc\n\r7", 12, "7"},
        {"12abc", 12, ""},
        // Separators.
        {"12,7", 12, "7"},
        {"12,,7", 12, ",7"},
        {"12\r\n7", 12, "7"},
        {"12\n\r7", 12, "7"},
        {"12\r\r7", 12, "\r7"},
        {"12\n\n7", 12, "\n7"},
        {"12\r", 12, ""},
        {"12  ,  7", 12, "7"},
        {"12 ,, \r\n\n 7", 12, "7"},
        {"12 x,7", 12, "x,7"},   // after a space another character stays unread
        {"12\t7", 12, ""},       // a tab is not a separator
        {"12\x1a", 12, "\x1a"},  // Ctrl+Z ends and stays
        {"12\x1a,7", 12, "\x1a,7"},
        // A line break where the number should be reads as 0.
        {"  \r\n5", 0, "5"},
    };
    for (const auto& c : cases) {
        text_source in(c.text);
        storage v;
        // t_double makes the runtime store an 8-byte double, which v.as<double>() reads back.
        input_file_number(in, v.bytes, t_double);
        EXPECT_EQ(take_error(), 0u) << c.text;
        EXPECT_EQ(v.as<double>(), c.value) << c.text;
        EXPECT_EQ(in.rest(), c.rest) << c.text;
    }
}

// Error 62 when the end comes before any number: empty text, spaces only, or a leading Ctrl+Z.
// Error 6 when a field is too long, its exponent has too many digits, or the value does not fit
// the type.
TEST_F(NumericField, FileErrors) {
    struct Case {
        std::string text;
        uint32_t error;
        // Every case reads into a double except "70000", which uses a 16-bit integer.
        int32_t type = t_double;
    };
    const Case cases[] = {
        {"", 62},
        {"   ", 62},
        {"\x1a"
         "5",
         62},
        {"1" + repeat('0', 256), 6},  // 257 significant digits
        {"0.1" + repeat('1', 256), 6},
        {"&H" + repeat('F', 257), 6},
        {"1E1000000000000000000", 6},   // 19 exponent digits
        {"1E-1000000000000000000", 6},  // even when the value would be 0
        {"1e400", 6},
        {"70000", 6, 16},
    };
    for (const auto& c : cases) {
        text_source in(c.text);
        storage v;
        input_file_number(in, v.bytes, c.type);
        EXPECT_EQ(take_error(), c.error) << c.text;
        // A failed INPUT # leaves the variable exactly as it was.
        EXPECT_TRUE(v.untouched()) << c.text;
    }
}

// Counterparts to FileErrors that must succeed: 256 significant digits, leading zeros of any
// length, and 1e-400, which underflows to 0 without an error.
TEST_F(NumericField, FileLimitsThatAreAccepted) {
    struct Case {
        std::string text;
        double value;
    };
    const Case cases[] = {
        {"1" + repeat('0', 255), 1e255},  // 256 significant digits
        {"00000" + repeat('0', 300) + "1", 1},
        {"0." + repeat('0', 300) + "1", 1e-301},  // leading fraction zeros are not digits
        {"1E000000000000000000000000002", 100},   // leading exponent zeros do not count
        {"1E-000000000000000000000000001", 0.1},
        {"&H" + repeat('0', 300) + "1", 1},
        {"1e-400", 0},
    };
    for (const auto& c : cases) {
        text_source in(c.text);
        storage v;
        input_file_number(in, v.bytes, t_double);
        EXPECT_EQ(take_error(), 0u) << c.text;
        EXPECT_EQ(v.as<double>(), c.value) << c.text;
    }
}

TEST_F(NumericField, SeveralNumbersFromOneFile) {
    // Expected reads: 1, 2, 3, a space ending 3, then 4 and -5.5. 6 comes next, its trailing "x7"
    // skipped up to the comma, then 8. The Ctrl+Z stops the eighth read, so 9 is never reached.
    text_source in(
        "1,2\r\n3 4\n-5.5 , 6x7,8\x1a"
        "9");
    std::vector<double> values;
    for (int i = 0; i < 8; ++i) {
        storage v;
        input_file_number(in, v.bytes, t_double);
        // take_error clears the error, so the loop stops at the first failing read and keeps only
        // what was stored before it.
        if (take_error() != 0) break;
        values.push_back(v.as<double>());
    }
    EXPECT_EQ(values, (std::vector<double>{1, 2, 3, 4, -5.5, 6, 8}));
    storage v;
    input_file_number(in, v.bytes, t_double);
    EXPECT_EQ(take_error(), 62u);  // Ctrl+Z is the end, every time
}

// The failing offset falls in turn on the first space, the first digit, the space after 12, and
// the comma.
TEST_F(NumericField, AFailedReadStopsQuietly) {
    // The source has raised its own error; nothing more is raised or stored.
    for (size_t fail_at : {size_t{0}, size_t{2}, size_t{4}, size_t{5}}) {
        text_source in("  12 ,5", fail_at);
        storage v;
        numeric_field field;
        // The scanner must report failed even when it already holds digits, such as 12 with the
        // failure at the comma.
        EXPECT_EQ(scan_file_number(in, field), scan_result::failed) << fail_at;
        // A fresh source, because the first one stays stuck at its failing offset.
        text_source again("  12 ,5", fail_at);
        input_file_number(again, v.bytes, t_double);
        // text_source raises nothing itself, so a 0 here shows that input_file_number added no
        // error of its own.
        EXPECT_EQ(take_error(), 0u) << fail_at;
        EXPECT_TRUE(v.untouched()) << fail_at;
    }
}

// With an error pending, input_file_number returns before reading. "12" stays unread, nothing is
// stored, and the pending 5 is still the one taken.
TEST_F(NumericField, NothingHappensWhileAnErrorIsPending) {
    raise_error(error_code::illegal_function_call);
    text_source in("12");
    storage v;
    input_file_number(in, v.bytes, t_double);
    EXPECT_EQ(take_error(), 5u);
    EXPECT_TRUE(v.untouched());
    EXPECT_EQ(in.rest(), "12");
}

// ---------------------------------------------------------------------------
// Conversions for each variable type
// ---------------------------------------------------------------------------

struct IntegerCase {
    const char* text;
    int32_t type;
    bool overflow;
    int64_t value;
};

// Integer widths 8 to 64, signed and unsigned. Each case gives either a value or error 6 with
// nothing stored.
TEST_F(NumericField, IntegerVariables) {
    const int32_t u8 = input_type_unsigned | 8, u16 = input_type_unsigned | 16,
                  u32 = input_type_unsigned | 32;
    const int64_t i64_max = std::numeric_limits<int64_t>::max();
    const int64_t i64_min = std::numeric_limits<int64_t>::min();
    // 64-bit decimals round half away from zero on the exact digits: 9223372036854775806.5 gives
    // the maximum, while 9223372036854775807.5 overflows. Hex and octal store a bit pattern that
    // fits the width, so 16 F digits give -1.
    const IntegerCase cases[] = {
        // 64-bit signed: exact limits, rounding half away from zero.
        {"9223372036854775807", 64, false, i64_max},
        {"9223372036854775808", 64, true, 0},
        {"-9223372036854775808", 64, false, i64_min},
        {"-9223372036854775809", 64, true, 0},
        {"9223372036854775806.5", 64, false, i64_max},
        {"9223372036854775807.5", 64, true, 0},
        {"-9223372036854775808.4", 64, false, i64_min},
        {"-9223372036854775808.5", 64, true, 0},
        {"1e18", 64, false, 1000000000000000000},
        {"1e19", 64, true, 0},
        {"2.5", 64, false, 3},
        {"-2.5", 64, false, -3},
        {"2.49999", 64, false, 2},
        {"0.5", 64, false, 1},
        {"-0.5", 64, false, -1},
        {"0.05", 64, false, 0},
        {"123456789012345678.9", 64, false, 123456789012345679},  // beyond a double's precision
        {"&HFFFFFFFFFFFFFFFF", 64, false, -1},
        {"&H10000000000000000", 64, true, 0},  // 17 digits
        {"&O777777777777777777777", 64, false, i64_max},
        {"&O1777777777777777777777", 64, false, -1},  // 22 digits starting with 1
        {"&O2000000000000000000000", 64, true, 0},
        // 16-bit: through the double, ties to even.
        {"2.5", 16, false, 2},
        {"3.5", 16, false, 4},
        {"-2.5", 16, false, -2},
        {"2.51", 16, false, 3},
        {"32767", 16, false, 32767},
        {"32768", 16, true, 0},
        {"32767.5", 16, true, 0},  // rounds to 32768
        {"32767.49", 16, false, 32767},
        {"-32768", 16, false, -32768},
        {"-32769", 16, true, 0},
        {"-32768.5", 16, false, -32768},
        {"&HFFFF", 16, false, -1},
        {"&H8000", 16, false, -32768},
        {"&H7FFF", 16, false, 32767},
        {"&H10000", 16, true, 0},
        {"&O177777", 16, false, -1},
        {"&HFFFFFFFFFFFFFFFF", 16, true, 0},  // -1 as a double: outside 0..65535
        {"1e30", 16, true, 0},
        // 8 and 32 bits.
        {"127", 8, false, 127},
        {"128", 8, true, 0},
        {"-128", 8, false, -128},
        {"-129", 8, true, 0},
        {"&HFF", 8, false, -1},
        {"&H100", 8, true, 0},
        {"2147483647", 32, false, 2147483647},
        {"2147483648", 32, true, 0},
        {"-2147483648", 32, false, -2147483648LL},
        {"-2147483649", 32, true, 0},
        {"&HFFFFFFFF", 32, false, -1},
        {"-0.5", 32, false, 0},
        // Unsigned 8, 16 and 32 bits.
        {"255", u8, false, 255},
        {"256", u8, true, 0},
        {"0", u8, false, 0},
        {"-1", u8, true, 0},
        {"-0.4", u8, false, 0},
        {"&HFF", u8, false, 255},
        {"65535", u16, false, 65535},
        {"65536", u16, true, 0},
        {"&HFFFF", u16, false, 65535},
        {"-1", u16, true, 0},
        {"4294967295", u32, false, 4294967295LL},
        {"4294967296", u32, true, 0},
        {"4294967295.5", u32, true, 0},
        {"-1", u32, true, 0},
    };
    for (const auto& c : cases) {
        text_source in(c.text);
        storage v;
        input_file_number(in, v.bytes, c.type);
        const uint32_t error = take_error();
        if (c.overflow) {
            // An overflow raises error 6 and must not write any byte of the variable.
            EXPECT_EQ(error, 6u) << c.text << " into " << c.type;
            EXPECT_TRUE(v.untouched()) << c.text << " into " << c.type;
        } else {
            EXPECT_EQ(error, 0u) << c.text << " into " << c.type;
            EXPECT_EQ(v.integer(c.type), c.value) << c.text << " into " << c.type;
            // Bytes beyond the variable stay as they were.
            const int32_t bytes = (c.type & 0x1FF) / 8;
            // For width 16 the index is 2 and for width 8 it is 1, the first byte past the
            // variable, which must still hold the marker.
            EXPECT_EQ(v.bytes[bytes], 0xA5) << c.text << " into " << c.type;
        }
    }
}

// 64-bit unsigned variables. Values above the signed maximum, such as 2^63 and 1e19, are accepted.
// Negatives are accepted only when they round to 0: -0.4 gives 0, while -0.5 rounds to -1 and
// overflows.
TEST_F(NumericField, UnsignedSixtyFourBitVariables) {
    struct Case {
        const char* text;
        bool overflow;
        uint64_t value;
    };
    const uint64_t max = std::numeric_limits<uint64_t>::max();
    const Case cases[] = {
        {"18446744073709551615", false, max},
        {"18446744073709551616", true, 0},
        {"18446744073709551614.5", false, max},
        {"18446744073709551615.5", true, 0},
        {"9223372036854775808", false, uint64_t{1} << 63},
        {"1e19", false, 10000000000000000000u},
        {"2e19", true, 0},
        {"1e20", true, 0},
        {"-0.5", true, 0},
        {"-0.4", false, 0},
        {"-0.05", false, 0},
        {"-1", true, 0},
        {"2.5", false, 3},
        {"&HFFFFFFFFFFFFFFFF", false, max},
        {"&O1777777777777777777777", false, max},
    };
    for (const auto& c : cases) {
        text_source in(c.text);
        storage v;
        input_file_number(in, v.bytes, t_u64);
        const uint32_t error = take_error();
        // A case expects error 6 when it overflows and 0 otherwise.
        EXPECT_EQ(error, c.overflow ? 6u : 0u) << c.text;
        // Read as uint64_t, because storage::integer would read a 64-bit value as signed.
        if (!c.overflow) { EXPECT_EQ(v.as<uint64_t>(), c.value) << c.text; }
    }
}

struct FloatCase {
    const char* text;
    int32_t type;
    bool overflow;
    long double value;
};

// Floating-point variables. 3.402823467e38 is past the single limit and overflows, while 1e-50
// becomes 0 without error. Only 17 digits count for a double, so a trailing 9 after 17 digits
// cannot push DBL_MAX over. Hex patterns are read as signed 64-bit, so &H8000000000000000 gives
// -2^63.
TEST_F(NumericField, FloatingPointVariables) {
    const FloatCase cases[] = {
        {"0.1", t_single, false, 0.1f},
        {"3.402823466e38", t_single, false, 3.402823466e38f},
        {"3.402823467e38", t_single, true, 0},
        {"-3.402823467e38", t_single, true, 0},
        {"1e39", t_single, true, 0},
        {"1e-50", t_single, false, 0},
        {"1.7976931348623157e308", t_double, false, DBL_MAX},
        {"-1.7976931348623157e308", t_double, false, -DBL_MAX},
        {"1.79769313486231579e308", t_double, false, DBL_MAX},  // only 17 digits count
        {"1.7976931348623158e308", t_double, true, 0},
        {"1.8e308", t_double, true, 0},
        {"1e309", t_double, true, 0},
        {"1e400", t_double, true, 0},
        {"1e-400", t_double, false, 0},
        {"-1e-400", t_double, false, 0},
        {"1e-324", t_double, false, 0},
        {"4.9406564584124654e-324", t_double, false, std::numeric_limits<double>::denorm_min()},
        {"2.2250738585072014e-308", t_double, false, DBL_MIN},
        {"0.12345678901234567999", t_double, false, 0.12345678901234567},
        {"&HFFFFFFFFFFFFFFFF", t_double, false, -1},
        {"&H8000000000000000", t_double, false, -0x1p63},
        // Extended variables hold the double value.
        {"0.1", t_extended, false, static_cast<long double>(0.1)},
        {"1e400", t_extended, true, 0},
    };
    for (const auto& c : cases) {
        text_source in(c.text);
        storage v;
        input_file_number(in, v.bytes, c.type);
        const uint32_t error = take_error();
        EXPECT_EQ(error, c.overflow ? 6u : 0u) << c.text << " into " << c.type;
        if (!c.overflow) {
            // floating() reads the width the type word names, so a single is compared as a float
            // widened to long double.
            EXPECT_EQ(v.floating(c.type), c.value) << c.text << " into " << c.type;
        } else {
            // Overflow leaves every byte as it was.
            EXPECT_TRUE(v.untouched()) << c.text;
        }
    }
}

TEST_F(NumericField, NegativeNumbersTooSmallForADoubleKeepTheirSign) {
    // Below the smallest denormal the value is zero, but a negative one is
    // -0, as rounding a tiny negative value gives in IEEE arithmetic.
    const struct {
        const char* text;
        bool negative;
    } cases[] = {
        {"-1e-400", true},     {"-2e-324", true},
        {"-0.1E-99999", true}, {"-0.00000000000000000000000000000000000001e-300", true},
        {"1e-400", false},     {"2e-324", false},
    };
    for (const auto& c : cases) {
        // Each text goes into all three floating widths, once through INPUT # and once through
        // READ of DATA.
        for (const int32_t type : {t_single, t_double, t_extended}) {
            SCOPED_TRACE(testing::Message() << c.text << " into " << type);
            text_source in(c.text);
            storage from_file;
            input_file_number(in, from_file.bytes, type);
            EXPECT_EQ(take_error(), 0u);
            EXPECT_EQ(from_file.floating(type), 0);
            // -0 compares equal to 0, so only signbit tells the two zeros apart.
            EXPECT_EQ(std::signbit(from_file.floating(type)), c.negative);

            // READ starts at offset 0 and moves the position through the pointer.
            int32_t position = 0;
            storage from_data;
            // Takes the DATA bytes, their length, the in-out position, the variable's bytes and
            // the type word.
            read_data_number(reinterpret_cast<const uint8_t*>(c.text),
                             static_cast<int32_t>(std::strlen(c.text)), &position, from_data.bytes,
                             type);
            EXPECT_EQ(take_error(), 0u);
            EXPECT_EQ(from_data.floating(type), 0);
            EXPECT_EQ(std::signbit(from_data.floating(type)), c.negative);
        }
    }
}

// Fields built by hand, so the conversions are tested apart from the scanner.
TEST_F(NumericField, ConversionsOfBuiltFields) {
    // Fields with more digits than a conversion can use.
    numeric_field field;
    field.digits = "25";
    field.exponent = -1;  // 0.25
    int64_t i = 99;
    uint64_t u = 99;
    double d = 99;
    // 0.25 is below one half, so both integer conversions round it to 0.
    ASSERT_TRUE(field_to_int64(field, i));
    EXPECT_EQ(i, 0);
    ASSERT_TRUE(field_to_uint64(field, u));
    EXPECT_EQ(u, 0u);
    ASSERT_TRUE(field_to_double(field, d));
    EXPECT_EQ(d, 0.25);

    // 0.025 is negative now. It still rounds to 0, and the unsigned conversion accepts it without
    // overflow.
    field.exponent = -2;  // 0.025: the first fractional digit is 0
    field.negative = true;
    ASSERT_TRUE(field_to_int64(field, i));
    EXPECT_EQ(i, 0);
    ASSERT_TRUE(field_to_uint64(field, u));
    EXPECT_EQ(u, 0u);

    // Resets the field so that the sign and radix set above do not carry over.
    field = numeric_field{};
    field.digits = "7";
    // Digits "7" with exponent 3 means 7.000E3.
    field.exponent = 3;  // 7000: missing digits count as zeros
    ASSERT_TRUE(field_to_int64(field, i));
    EXPECT_EQ(i, 7000);
    ASSERT_TRUE(field_to_uint64(field, u));
    EXPECT_EQ(u, 7000u);
    ASSERT_TRUE(field_to_double(field, d));
    EXPECT_EQ(d, 7000);
}

// ---------------------------------------------------------------------------
// READ from DATA
// ---------------------------------------------------------------------------

struct DataNumberCase {
    const char* text;
    int32_t start;
    int32_t type;
    uint32_t error;
    double value;
    // The offset after the item, past its comma when there is one. A failed READ keeps the offset
    // where the item starts.
    int32_t end;  // position afterwards
};

// Unlike INPUT #, a DATA item must be the number alone. A space or any trailing character raises
// error 2. Reading at the end of the text raises error 4 and leaves the position unchanged. An
// empty item such as ",5" reads as 0 and moves past the comma.
TEST_F(NumericField, ReadNumbers) {
    const DataNumberCase cases[] = {
        {"12,34", 0, t_double, 0, 12, 3},
        {"12,34", 3, t_double, 0, 34, 5},
        {"12,34", 5, t_double, 4, 0, 5},
        {"", 0, t_double, 4, 0, 0},
        {"-1.5E+2", 0, t_double, 0, -150, 7},
        {",5", 0, t_double, 0, 0, 1},
        {"&HFF,5", 0, t_double, 0, 255, 5},
        {"&o17", 0, t_double, 0, 15, 4},
        {"&,5", 0, t_double, 0, 0, 2},
        {"&", 0, t_double, 0, 0, 1},
        {"&H,5", 0, t_double, 0, 0, 3},
        // Syntax errors leave the position at the start of the item.
        {"12A,5", 0, t_double, 2, 0, 0},
        {"1,12A", 2, t_double, 2, 0, 2},
        {"&X,5", 0, t_double, 2, 0, 0},
        {"&HFG", 0, t_double, 2, 0, 0},
        {"&O8", 0, t_double, 2, 0, 0},
        {"1-2", 0, t_double, 2, 0, 0},
        {"--1", 0, t_double, 2, 0, 0},
        {"1..2", 0, t_double, 2, 0, 0},
        {"1E2E3", 0, t_double, 2, 0, 0},
        {" 12", 0, t_double, 2, 0, 0},
        {"12 ,5", 0, t_double, 2, 0, 0},
        // Overflows do too, whether found by the scan or by the conversion.
        {"1e400,5", 0, t_double, 6, 0, 0},
        {"70000,5", 0, 16, 6, 0, 0},
        {"32767,5", 0, 16, 0, 32767, 6},
        {"1,3.402823467e38", 2, t_single, 6, 0, 2},
    };
    for (const auto& c : cases) {
        const auto* text = reinterpret_cast<const uint8_t*>(c.text);
        const auto length = static_cast<int32_t>(std::strlen(c.text));
        int32_t position = c.start;
        storage v;
        // Position moves from c.start to c.end only when the read succeeds.
        read_data_number(text, length, &position, v.bytes, c.type);
        EXPECT_EQ(take_error(), c.error) << c.text << " at " << c.start;
        EXPECT_EQ(position, c.end) << c.text << " at " << c.start;
        if (c.error == 0) {
            // The 16-bit cases are read back as a widened integer. Every other successful case
            // stores a double.
            const double value = c.type == 16 ? static_cast<double>(v.integer(16)) : v.as<double>();
            EXPECT_EQ(value, c.value) << c.text << " at " << c.start;
        } else {
            EXPECT_TRUE(v.untouched()) << c.text << " at " << c.start;
        }
    }
}

TEST_F(NumericField, ReadNumberFieldLimits) {
    // 256 digits, the most accepted. On success the position moves past them and the comma: 256 +
    // 1 = 257.
    const std::string accepted = "1" + repeat('0', 255) + ",2";
    const std::string refused = "1" + repeat('0', 256) + ",2";
    // Each text is paired with its expected error, 0 for the accepted one and 6 for the one with
    // 257 digits.
    for (const auto& [text, error] : {std::pair{accepted, 0u}, std::pair{refused, 6u}}) {
        int32_t position = 0;
        storage v;
        read_data_number(reinterpret_cast<const uint8_t*>(text.data()),
                         static_cast<int32_t>(text.size()), &position, v.bytes, t_double);
        EXPECT_EQ(take_error(), error);
        // A refused field leaves the position at the start of the item, 0.
        EXPECT_EQ(position, error == 0 ? 257 : 0);
    }
}

struct DataStringCase {
    const char* text;
    int32_t start;
    const char* value;
    uint32_t error;
    int32_t end;
};

// A quoted item ends at its closing quote, which must be followed by a comma or the end. An
// unquoted item runs to the next comma, spaces and quotes included. A failed read raises error 4,
// keeps the start position and leaves the variable empty.
TEST_F(NumericField, ReadStrings) {
    const DataStringCase cases[] = {
        {"\"a,b\",c", 0, "a,b", 0, 6},
        {"\"a,b\",c", 6, "c", 0, 7},
        {"ab\"c,d", 0, "ab\"c", 0, 5},  // a quote inside an item is a character
        {" a ,b", 0, " a ", 0, 4},
        {",x", 0, "", 0, 1},
        {"\"ab", 0, "ab", 0, 3},  // unclosed: the rest of the text
        {"\"\"", 0, "", 0, 2},
        {"\"\",x", 0, "", 0, 3},
        {"\"a\"x,b", 0, "", 4, 0},  // only a comma may follow the closing quote
        {"x,\"a\" ", 2, "", 4, 2},
        {"abc", 3, "", 4, 3},
        {"", 0, "", 4, 0},
    };
    for (const auto& c : cases) {
        // The variable starts as "old", so the test can see whether READ replaced it. It is freed
        // after every case.
        rt_string* s = variable_of("old");
        int32_t position = c.start;
        read_data_string(reinterpret_cast<const uint8_t*>(c.text),
                         static_cast<int32_t>(std::strlen(c.text)), &position, s);
        EXPECT_EQ(take_error(), c.error) << c.text << " at " << c.start;
        EXPECT_EQ(text_of(s), c.value) << c.text << " at " << c.start;
        EXPECT_EQ(position, c.end) << c.text << " at " << c.start;
        string_free(s);
    }
}

// A five-character variable prefilled with 'z'. A short value is padded with spaces and a long one
// is cut to five characters. A failed read leaves all five as spaces, and the length stays 5
// throughout.
TEST_F(NumericField, ReadStringsIntoFixedLengthVariables) {
    struct Case {
        const char* text;
        const char* value;
        uint32_t error;
    };
    const Case cases[] = {
        {"ab", "ab   ", 0},
        {"abcdefg", "abcde", 0},
        {"\"a\"b", "     ", 4},
    };
    for (const auto& c : cases) {
        char chars[5];
        std::memset(chars, 'z', sizeof chars);
        // Wraps the local buffer as a fixed-length string of 5, so READ writes straight into
        // chars.
        rt_string* s = string_wrap_fixed(chars, 5, 0);
        int32_t position = 0;
        read_data_string(reinterpret_cast<const uint8_t*>(c.text),
                         static_cast<int32_t>(std::strlen(c.text)), &position, s);
        EXPECT_EQ(take_error(), c.error) << c.text;
        EXPECT_EQ(s->length, 5) << c.text;
        EXPECT_EQ(std::string(chars, 5), c.value) << c.text;
        string_free(s);
    }
}

// With an error pending, neither READ changes anything: the position stays 0, the number storage
// keeps its marker, and the string keeps "old". The pending 5 is the only error taken.
TEST_F(NumericField, ReadDoesNothingWhileAnErrorIsPending) {
    const auto* text = reinterpret_cast<const uint8_t*>("12,ab");
    rt_string* s = variable_of("old");
    int32_t position = 0;
    storage v;
    raise_error(error_code::illegal_function_call);
    read_data_number(text, 5, &position, v.bytes, t_double);
    read_data_string(text, 5, &position, s);
    EXPECT_EQ(take_error(), 5u);
    EXPECT_EQ(position, 0);
    EXPECT_TRUE(v.untouched());
    EXPECT_EQ(text_of(s), "old");
    string_free(s);
}

}  // namespace
