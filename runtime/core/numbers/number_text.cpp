// number_text.cpp — the text PRINT and STR$ give for numbers, and HEX$ and
// OCT$.
//
// Singles show at most seven significant digits, doubles sixteen: the value
// is rounded to that many digits in scientific form, trailing zeros are
// dropped, and the result is shown in fixed form unless the exponent is too
// large or the value too small for it. std::to_chars gives the same correctly
// rounded digits as the C library's "%E" and "%f" conversions, without the
// cost of parsing a format.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runtime/api/errors.h"
#include "runtime/api/numbers.h"
#include "runtime/core/numbers/numbers_internal.h"
#include "runtime/core/strings/string_internal.h"
#include "runtime/core/strings/string_store.h"

namespace basic_runtime {

using namespace numbers_internal;
using strings_internal::empty_temporary;

namespace {

// A value rounded to `precision` + 1 significant digits, as "%.<p>E" shows it.
struct scientific_digits {
    bool negative;
    char digits[24];
    int exponent;
};

void scientific(double x, int precision, scientific_digits& s) {
    char text[40];
    const auto result =
        std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, precision);
    const char* p = text;
    s.negative = *p == '-';
    if (s.negative) ++p;
    s.digits[0] = *p++;
    ++p;  // the point
    std::memcpy(s.digits + 1, p, static_cast<size_t>(precision));
    p += precision + 1;  // past the digits and the 'e'
    const bool negative_exponent = *p++ == '-';
    int exponent = 0;
    for (; p < result.ptr; ++p) exponent = exponent * 10 + (*p - '0');
    s.exponent = negative_exponent ? -exponent : exponent;
}

// Exact powers of ten in double precision.
constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// a x 10^p with at most three roundings.
double scale_by_ten(double a, int p) {
    for (; p > 22; p -= 22) a *= 1e22;
    for (; p < -22; p += 22) a /= 1e22;
    return p >= 0 ? a * powers_of_ten[p] : a / powers_of_ten[-p];
}

// The seven significant digits of a non-zero single, as "%.6E" rounds them,
// without the general conversion: the value is scaled into 1,000,000 -
// 9,999,999 in double precision, where its error stays below 1e-8, and
// rounded. A value that lands within 1e-7 of halfway between two
// seven-digit numbers is left to the exact conversion (false).
bool single_digits(double x, scientific_digits& s) {
    const double a = std::fabs(x);
    int binary_exponent;
    std::frexp(a, &binary_exponent);
    // log10(2) = 0.30103: the decimal exponent, or one below it.
    int exponent = static_cast<int>(std::floor((binary_exponent - 1) * 0.30102999566398120));
    double scaled = scale_by_ten(a, 6 - exponent);
    if (scaled >= 1e7)
        scaled = scale_by_ten(a, 6 - ++exponent);
    else if (scaled < 1e6)
        scaled = scale_by_ten(a, 6 - --exponent);
    const double whole = std::floor(scaled);
    if (std::fabs(scaled - whole - 0.5) < 1e-7) return false;
    auto n = static_cast<uint32_t>(scaled - whole > 0.5 ? whole + 1 : whole);
    if (n == 10000000) {
        n = 1000000;
        ++exponent;
    }
    for (int i = 6; i >= 0; --i, n /= 10) s.digits[i] = static_cast<char>('0' + n % 10);
    s.negative = x < 0;
    s.exponent = exponent;
    return true;
}

// Infinities and NaNs print as the C library's "% E" shows them.
int special_text(double x, char* out) {
    out[0] = std::signbit(x) ? '-' : ' ';
    std::memcpy(out + 1, std::isnan(x) ? "NAN" : "INF", 3);
    return 4;
}

// The shared part of single and double formatting. `digits` holds `limit`
// significant digits of the value (rounded), `exponent` the decimal exponent
// of the first one.
int print_text(double x, const scientific_digits& s, int limit, char letter, int fixed_from,
               char* out) {
    int count = limit;
    while (count > 0 && s.digits[count - 1] == '0') --count;
    if (count == 0) {
        out[0] = ' ';
        out[1] = '0';
        return 2;
    }
    const int exponent = s.exponent;
    char* o = out;
    *o++ = s.negative ? '-' : ' ';
    if (exponent >= limit || exponent - count < fixed_from) {
        *o++ = s.digits[0];
        if (count > 1) {
            *o++ = '.';
            std::memcpy(o, s.digits + 1, static_cast<size_t>(count - 1));
            o += count - 1;
        }
        *o++ = letter;
        *o++ = exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(exponent);
        if (magnitude >= 100) *o++ = static_cast<char>('0' + magnitude / 100);
        *o++ = static_cast<char>('0' + magnitude / 10 % 10);
        *o++ = static_cast<char>('0' + magnitude % 10);
        return static_cast<int>(o - out);
    }
    // Fixed form with exactly the significant digits as decimals: the value
    // rounded to that many decimals has these digits. A lone leading zero
    // before the point is dropped (.5, not 0.5).
    if (exponent < 0) {
        *o++ = '.';
        std::memset(o, '0', static_cast<size_t>(-exponent - 1));
        o += -exponent - 1;
        std::memcpy(o, s.digits, static_cast<size_t>(count));
        return static_cast<int>(o + count - out);
    }
    const int integer_digits = exponent + 1;
    if (count < integer_digits) {
        // A whole number shows all its own digits, also where fewer were
        // significant (a double shown to fifteen digits).
        return static_cast<int>(
            std::to_chars(o, out + print_text_capacity, std::fabs(x), std::chars_format::fixed, 0)
                .ptr -
            out);
    }
    if (count == integer_digits) {
        std::memcpy(o, s.digits, static_cast<size_t>(count));
        return static_cast<int>(o + count - out);
    }
    std::memcpy(o, s.digits, static_cast<size_t>(integer_digits));
    o += integer_digits;
    *o++ = '.';
    std::memcpy(o, s.digits + integer_digits, static_cast<size_t>(count - integer_digits));
    return static_cast<int>(o + count - integer_digits - out);
}

rt_string* integer_text(bool negative, uint64_t magnitude) {
    if (error_pending()) return empty_temporary();
    char text[24];
    text[0] = negative ? '-' : ' ';
    const auto result = std::to_chars(text + 1, text + sizeof text, magnitude);
    return temporary_text({text, static_cast<size_t>(result.ptr - text)});
}

rt_string* signed_text(int64_t v) {
    return integer_text(v < 0, v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
}

// HEX$ and OCT$ of a floating value: the nearest integer (ties to even) when
// its magnitude is below 2^63, otherwise error 6.
bool float_to_integer(long double x, int64_t& v) {
    if (!(std::fabs(x) < 0x1p63L)) {
        raise_error(error_code::overflow);
        return false;
    }
    v = std::llrint(x);
    return true;
}

}  // namespace

namespace numbers_internal {

int single_text(float value, char* out) {
    const double x = value;
    if (!std::isfinite(x)) return special_text(x, out);
    scientific_digits s;
    if (x == 0 || !single_digits(x, s)) scientific(x, 6, s);
    return print_text(x, s, 7, 'E', -8, out);
}

int double_text(double x, char* out) {
    if (!std::isfinite(x)) return special_text(x, out);
    scientific_digits s;
    scientific(x, 15, s);
    // A sixteenth digit 9 is usually the binary value falling just short of
    // a shorter decimal: show the fifteen-digit rounding instead.
    if (s.digits[15] == '9') {
        scientific(x, 14, s);
        s.digits[15] = '0';
    }
    return print_text(x, s, 16, 'D', -17, out);
}

}  // namespace numbers_internal

rt_string* format_i8(int8_t value) { return signed_text(value); }
rt_string* format_i16(int16_t value) { return signed_text(value); }
rt_string* format_i32(int32_t value) { return signed_text(value); }
rt_string* format_i64(int64_t value) { return signed_text(value); }
rt_string* format_u8(uint8_t value) { return integer_text(false, value); }
rt_string* format_u16(uint16_t value) { return integer_text(false, value); }
rt_string* format_u32(uint32_t value) { return integer_text(false, value); }
rt_string* format_u64(uint64_t value) { return integer_text(false, value); }

rt_string* format_single(float value) {
    if (error_pending()) return empty_temporary();
    char text[print_text_capacity];
    return temporary_text({text, static_cast<size_t>(single_text(value, text))});
}

rt_string* format_double(double value) {
    if (error_pending()) return empty_temporary();
    char text[print_text_capacity];
    return temporary_text({text, static_cast<size_t>(double_text(value, text))});
}

rt_string* format_extended(long double value) { return format_double(static_cast<double>(value)); }

rt_string* hex_text(int64_t value, int32_t width_hint) {
    if (error_pending()) return empty_temporary();
    if (value == 0) return temporary_text("0");
    const uint64_t bits = static_cast<uint64_t>(value);
    char digits[16];
    for (int i = 0; i < 16; ++i) digits[15 - i] = "0123456789ABCDEF"[(bits >> (4 * i)) & 15];
    int width;
    if (value > 0) {
        width = 16 - std::countl_zero(bits) / 4;
    } else {
        // Fewest digits whose two's-complement form still shows the value:
        // everything above them is sign (F digits), their first is 8 or more.
        const int needed = 16 - (std::countl_one(bits) - 1) / 4;
        if (width_hint >= needed)
            width = width_hint < 16 ? width_hint : 16;
        else
            width = needed <= 4 ? 4 : needed <= 8 ? 8 : 16;
    }
    return temporary_text({digits + 16 - width, static_cast<size_t>(width)});
}

rt_string* oct_text(int64_t value, int32_t width_hint) {
    if (error_pending()) return empty_temporary();
    if (value == 0) return temporary_text("0");
    const uint64_t bits = static_cast<uint64_t>(value);
    int width;
    if (value > 0) {
        width = 64 - std::countl_zero(bits);
    } else {
        // Highest zero bit, -1 when there is none (the value -1). The chosen
        // width must keep a set bit above it, so the text still reads as negative.
        const int zero = 63 - std::countl_zero(~bits);
        const int hint = width_hint < 64 ? width_hint : 64;
        if (hint >= 1 && zero < hint - 1)
            width = hint;
        else if (zero < 31)
            width = 32;
        else
            width = 64;
    }
    const int count = (width + 2) / 3;
    char digits[22];
    for (int i = 0; i < count; ++i)
        digits[count - 1 - i] = static_cast<char>('0' + ((bits >> (3 * i)) & 7));
    // The first digit holds only the bits inside the width.
    const int top_bits = width - 3 * (count - 1);
    digits[0] = static_cast<char>('0' + ((bits >> (3 * (count - 1))) & ((1u << top_bits) - 1)));
    return temporary_text({digits, static_cast<size_t>(count)});
}

rt_string* hex_text_float(long double value) {
    if (error_pending()) return empty_temporary();
    int64_t v;
    if (!float_to_integer(value, v)) return empty_temporary();
    return hex_text(v, 8);
}

rt_string* oct_text_float(long double value) {
    if (error_pending()) return empty_temporary();
    int64_t v;
    if (!float_to_integer(value, v)) return empty_temporary();
    return oct_text(v, 32);
}

}  // namespace basic_runtime
