// text_to_number.cpp — VAL: the number at the start of a text.
//
// Blanks (spaces and tabs) are ignored anywhere. A decimal number is read as
// sign, integer digits, fraction and exponent; the first character that does
// not fit ends it. "&H", "&O" and "&B" introduce a based 64-bit pattern.
// Up to 18 integer digits without fraction or exponent are exact; other
// numbers are rebuilt as scientific text and read by the C library, except
// that short mantissas with small exponents are worked out directly with one
// correctly rounded extended-precision operation, which gives the same value.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "runtime/api/errors.h"
#include "runtime/api/numbers.h"
#include "runtime/core/numbers/numbers_internal.h"
#include "runtime/core/strings/string_internal.h"

namespace basic_runtime {

using namespace numbers_internal;

namespace {

constexpr int mantissa_capacity = 256;  // more significant digits are dropped
constexpr int exponent_digit_limit = 17;

bool blank(uint8_t c) { return c == ' ' || c == '\t'; }

// The digits after "&" and its letter.
long double based_number(const uint8_t* p, const uint8_t* end, bool& too_many_digits) {
    while (p < end && blank(*p)) ++p;
    if (p == end) return 0;
    int shift, max_digits;
    switch (*p++) {
        case 'B':
        case 'b':
            shift = 1;
            max_digits = 64;
            break;
        case 'H':
        case 'h':
            shift = 4;
            max_digits = 16;
            break;
        case 'O':
        case 'o':
            shift = 3;
            max_digits = 21;
            break;
        default: return 0;
    }
    const int base = 1 << shift;
    uint64_t bits = 0;
    int digits = 0;
    for (; p < end; ++p) {
        if (blank(*p)) continue;
        const int d = digit_value(*p);
        if (d >= base) break;
        if (digits == 0 && d == 0) continue;
        // Twenty-two octal digits still fit in 64 bits when the first is 1.
        if (digits == 0 && shift == 3 && d == 1) max_digits = 22;
        if (++digits > max_digits) {
            too_many_digits = true;
            return 0;
        }
        bits = bits << shift | static_cast<uint64_t>(d);
    }
    return static_cast<long double>(static_cast<int64_t>(bits));
}

// Exact powers of ten in extended precision (5^27 < 2^64).
constexpr int exact_power_limit = 27;
constexpr long double power_of_ten(int n) {
    long double p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}
constexpr auto powers_of_ten = [] {
    struct table {
        long double p[exact_power_limit + 1];
    } t{};
    for (int i = 0; i <= exact_power_limit; ++i) t.p[i] = power_of_ten(i);
    return t;
}();

}  // namespace

namespace numbers_internal {

long double number_of_text(const uint8_t* text, int32_t length, bool& too_many_digits) {
    too_many_digits = false;
    const uint8_t* p = text;
    const uint8_t* const end = text + length;
    // 0 before the number, 1 integer part, 2 fraction, 3 after the exponent
    // letter, 4 exponent digits.
    int state = 0;
    bool negative = false, negative_exponent = false, fraction_stored = false;
    char mantissa[mantissa_capacity];
    int stored = 0;           // mantissa digits kept
    int64_t significant = 0;  // mantissa digits seen
    int64_t integer_digits = 0;
    uint64_t integer = 0;
    int64_t exponent = 0;
    int exponent_digits = 0;
    auto store = [&](uint8_t c) {
        if (stored < mantissa_capacity) mantissa[stored++] = static_cast<char>(c);
        ++significant;
    };
    for (; p < end; ++p) {
        const uint8_t c = *p;
        if (blank(c)) continue;
        if (c >= '0' && c <= '9') {
            if (state <= 1) {
                state = 1;
                if (significant == 0 && c == '0') continue;
                store(c);
                ++integer_digits;
                integer = integer * 10 + (c - '0');  // wraps harmlessly beyond 18 digits
            } else if (state == 2) {
                if (significant == 0 && c == '0') {
                    --integer_digits;
                    continue;
                }
                store(c);
                fraction_stored = true;
            } else {
                state = 4;
                if (exponent_digits == 0 && c == '0') continue;
                if (exponent_digits == exponent_digit_limit) break;
                ++exponent_digits;
                exponent = exponent * 10 + (c - '0');
            }
            continue;
        }
        if (c == '&' && state == 0) {
            if (end - p < 3) return 0;
            return based_number(p + 1, end, too_many_digits);
        }
        if (c == '+' && (state == 0 || state == 3)) {
            ++state;
        } else if (c == '-' && state == 0) {
            negative = true;
            state = 1;
        } else if (c == '-' && state == 3) {
            negative_exponent = true;
            state = 4;
        } else if (c == '.' && state <= 1) {
            state = 2;
        } else if ((c == 'D' || c == 'd' || c == 'E' || c == 'e') && state <= 2) {
            state = 3;
        } else {
            break;
        }
    }
    if (significant == 0) return 0;
    if (exponent == 0 && !fraction_stored && significant <= 18) {
        const long double v = static_cast<long double>(integer);
        return negative ? -v : v;
    }
    const int64_t signed_exponent = negative_exponent ? -exponent : exponent;
    // value = mantissa digits (as an integer) x 10^scale
    const int64_t scale = integer_digits - stored + signed_exponent;
    if (stored <= 19 && scale >= -exact_power_limit && scale <= exact_power_limit) {
        uint64_t m = 0;
        for (int i = 0; i < stored; ++i) m = m * 10 + static_cast<uint64_t>(mantissa[i] - '0');
        long double v = static_cast<long double>(m);
        v = scale >= 0 ? v * powers_of_ten.p[scale] : v / powers_of_ten.p[-scale];
        return negative ? -v : v;
    }
    char number[mantissa_capacity + 48];
    char* o = number;
    if (negative) *o++ = '-';
    *o++ = mantissa[0];
    *o++ = '.';
    for (int i = 1; i < stored; ++i) *o++ = mantissa[i];
    std::snprintf(o, number + sizeof number - o, "E%" PRId64, integer_digits - 1 + signed_exponent);
    return std::strtold(number, nullptr);
}

}  // namespace numbers_internal

long double text_to_number(rt_string* s) {
    if (error_pending()) return 0;
    bool too_many_digits;
    long double v = number_of_text(s->characters, s->length, too_many_digits);
    strings_internal::free_if_temporary(s);
    if (too_many_digits) {
        raise_error(error_code::overflow);
        v = 0;
    }
    return v;
}

}  // namespace basic_runtime
