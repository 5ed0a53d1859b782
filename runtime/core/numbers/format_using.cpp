// format_using.cpp — PRINT USING: the template engine and its numeric fields.
//
// One call formats one value: it copies the template's literal text to the
// output until it reaches a field, formats the value there, and goes on with
// literal text until the next field, where it stops and answers that field's
// position for the next value. At the end of the template the next value
// starts again from the template's beginning.
//
// A number reaches a field as a string of decimal digits and an exponent
// (value = digits x 10^exponent). Floating-point values carry all 256 digits
// of their "%.255E" text, so a field can show any number of digits; each
// field rounds once, at the first digit it does not show, and is laid out
// again when the rounding carried.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/api/errors.h"
#include "runtime/api/numbers.h"
#include "runtime/api/strings.h"
#include "runtime/core/numbers/numbers_internal.h"
#include "runtime/core/strings/string_internal.h"
#include "runtime/frame/error_codes.h"

namespace basic_runtime {

using namespace numbers_internal;
using strings_internal::free_if_temporary;

namespace {

// The number a numeric field formats. `digits` has one spare byte before it
// for the digit a rounding carry adds.
struct using_digits {
    char* digits;
    int64_t count;
    int64_t exponent;
    bool negative;
    char exponent_letter;  // E for integers and singles, D doubles, F extended
};

struct numeric_field {
    int32_t end;  // template position after the field
    int32_t integer_places;
    int32_t fraction_digits;
    int32_t exponent_digits;  // 0 without exponent, else 2 or 3
    char trailing_sign;       // 0, '+' or '-'
    bool point, thousands, asterisk_fill, dollar, leading_sign;
};

bool run_of(const uint8_t* t, int32_t length, int32_t position, const char* text, int32_t n) {
    return length - position >= n && std::memcmp(t + position, text, static_cast<size_t>(n)) == 0;
}

// Reads a numeric field at `position`; false when there is none.
bool parse_numeric_field(const uint8_t* t, int32_t length, int32_t position, numeric_field& f) {
    f = numeric_field{};
    int state = 0;
    int32_t p = position;
    while (p < length) {
        const uint8_t c = t[p];
        if (state >= 2 && (c == '+' || c == '-')) {
            f.trailing_sign = static_cast<char>(c);
            ++p;
            break;
        }
        if ((state == 2 || state == 3) && run_of(t, length, p, "^^^^^", 5)) {
            f.exponent_digits = 3;
            p += 5;
            state = 4;
        } else if ((state == 2 || state == 3) && run_of(t, length, p, "^^^^", 4)) {
            f.exponent_digits = 2;
            p += 4;
            state = 4;
        } else if (state == 3 && c == '#') {
            ++f.fraction_digits;
            ++p;
        } else if (state == 2 && c == ',') {
            f.thousands = true;
            ++f.integer_places;
            ++p;
        } else if (state <= 2 && c == '#') {
            ++f.integer_places;
            ++p;
            state = 2;
        } else if (state <= 2 && c == '.') {
            f.point = true;
            ++p;
            state = 3;
        } else if (state <= 1 && run_of(t, length, p, "**$", 3)) {
            f.asterisk_fill = f.dollar = true;
            f.integer_places += 2;
            p += 3;
            state = 2;
        } else if (state <= 1 && run_of(t, length, p, "**", 2)) {
            f.asterisk_fill = true;
            f.integer_places += 2;
            p += 2;
            state = 2;
        } else if (state <= 1 && run_of(t, length, p, "$$", 2)) {
            f.dollar = true;
            f.integer_places += 1;
            p += 2;
            state = 2;
        } else if (state == 0 && c == '+') {
            f.leading_sign = true;
            ++p;
            state = 1;
        } else {
            break;
        }
    }
    f.end = p;
    return state >= 2 && (f.integer_places > 0 || f.fraction_digits > 0);
}

// Width of a string field at `position` ("&" = -1 for the whole string), or 0.
int32_t string_field_width(const uint8_t* t, int32_t length, int32_t position, int32_t& size) {
    const uint8_t c = t[position];
    if (c == '&') {
        size = 1;
        return -1;
    }
    if (c == '!') {
        size = 1;
        return 1;
    }
    if (c == '\\') {
        int32_t p = position + 1;
        while (p < length && t[p] == ' ') ++p;
        if (p < length && t[p] == '\\') {
            size = p - position + 1;
            return size;
        }
    }
    return 0;
}

int64_t decimal_width(int64_t v) {
    int64_t n = 1;
    for (v = v < 0 ? -v : v; v >= 10; v /= 10) ++n;
    return n;
}

// How a numeric field lays out one number: the places and digits it shows,
// where its sign goes, and whether it overflowed (shown with a leading %).
struct field_layout {
    int64_t integer_places, fraction_digits;
    int64_t width;  // fixed form: integer places with separators counted
    bool point;
    bool overflowed = false;
    bool sign_takes_place = false;  // fixed form: a minus sign in the integer places
    bool sign_reserved = false;     // exponent form: a place kept for the sign
    char reserved_text;             // what that place shows
    const char* digits;             // the number's digits, from the first one shown
    int64_t count;
    int64_t integer_digits;  // digits before the point (negative: zeros after it)
    int64_t shown_exponent = 0, exponent_width = 0;
};

// The places of the field for this number. A field without a sign of its own
// gives a minus sign an integer place (fixed form), or always keeps one for
// the sign (exponent form), giving up a fraction digit when no integer place
// is left; thousands separators take one integer place in four; a lone
// integer digit 0 counts as part of the fraction when there are no integer
// places. Then, in exponent form, an unneeded sign place goes back to the
// digits and the exponent is worked out; in fixed form, integer digits
// beyond the field widen it.
field_layout lay_out(const numeric_field& field, const using_digits& number) {
    field_layout l{};
    l.integer_places = field.integer_places;
    l.fraction_digits = field.fraction_digits;
    l.point = field.point;
    l.reserved_text = number.negative ? '-' : ' ';
    const bool has_exponent = field.exponent_digits != 0;
    const bool has_sign = field.leading_sign || field.trailing_sign != 0;

    if (!has_exponent) {
        if (number.negative && !has_sign) {
            l.sign_takes_place = true;
            --l.integer_places;
        }
    } else if (!has_sign) {
        l.sign_reserved = true;
        if (--l.integer_places == -1) {
            l.integer_places = 0;
            if (l.fraction_digits > 0 && --l.fraction_digits == 0) {
                l.point = false;
                l.integer_places = 1;
            }
        }
    }
    l.width = l.integer_places;
    if (!has_exponent && field.thousands) l.integer_places -= l.integer_places / 4;

    l.digits = number.digits;
    l.count = number.count;
    l.integer_digits = l.count + number.exponent;
    if (l.integer_places == 0 && l.integer_digits == 1 && l.count > 0 && l.digits[0] == '0') {
        ++l.digits;
        --l.count;
        l.integer_digits = 0;
    }

    if (has_exponent) {
        l.exponent_width = field.exponent_digits;
        if (l.sign_reserved && !number.negative && l.integer_places < 1) {
            l.sign_reserved = false;
            if (++l.integer_places == 1 && l.fraction_digits > 0) {
                l.integer_places = 0;
                l.sign_reserved = true;
                l.reserved_text = '0';
            }
        }
        if (l.integer_places == 0 && l.fraction_digits == 0) {
            l.integer_places = 1;
            l.overflowed = true;
        }
        l.shown_exponent = (l.count + number.exponent - 1) - (l.integer_places - 1);
        if (decimal_width(l.shown_exponent) > l.exponent_width) {
            l.overflowed = true;
            l.exponent_width = decimal_width(l.shown_exponent);
        }
    } else {
        const int64_t needed = std::max<int64_t>(l.integer_digits, 0);
        if (needed > l.integer_places) {
            l.integer_places = needed;
            l.overflowed = true;
            l.width =
                field.thousands ? l.integer_places + (l.integer_places - 1) / 3 : l.integer_places;
        }
    }
    return l;
}

// Hands out the layout's digits in order, and "0" past the last one.
class digit_reader {
  public:
    explicit digit_reader(const field_layout& l) : digits_(l.digits), count_(l.count) {}
    char next() { return cursor_ < count_ ? digits_[cursor_++] : (++cursor_, '0'); }
    // The first digit not shown, when there is one.
    bool next_exists() const { return cursor_ < count_; }
    char peek() const { return digits_[cursor_]; }
    int64_t position() const { return cursor_; }

  private:
    const char* digits_;
    int64_t count_;
    int64_t cursor_ = 0;
};

// The exponent form up to its digits: "$", the sign place, the integer
// places, the point and the fraction digits.
void emit_exponent_digits(const numeric_field& field, const field_layout& l, digit_reader& digits,
                          std::string& out) {
    if (field.dollar) out += '$';
    if (l.sign_reserved) out += l.reserved_text;
    for (int64_t i = 0; i < l.integer_places; ++i) out += digits.next();
    if (l.point) out += '.';
    for (int64_t i = 0; i < l.fraction_digits; ++i) out += digits.next();
}

// The fixed form: fill ("*" or spaces), the minus sign when it took a place,
// "$", a 0 before the point when there are no integer digits, the integer
// digits with their separators, the point, and the fraction digits after
// the zeros that lead it.
void emit_fixed_digits(const numeric_field& field, const field_layout& l, digit_reader& digits,
                       std::string& out) {
    const int64_t n = std::max<int64_t>(l.integer_digits, 0);
    const int64_t places = field.thousands && n > 0 ? n + (n - 1) / 3 : n;
    const int64_t leading_zeros = std::max<int64_t>(-l.integer_digits, 0);
    int64_t fill = l.width - places;
    const bool zero_before_point = places == 0 && fill > 0;
    if (zero_before_point) --fill;
    if (fill > 0) out.append(static_cast<size_t>(fill), field.asterisk_fill ? '*' : ' ');
    if (l.sign_takes_place) out += '-';
    if (field.dollar) out += '$';
    if (zero_before_point) out += '0';
    for (int64_t left = places; left > 0; --left)
        out += field.thousands && left % 4 == 0 ? ',' : digits.next();
    if (l.point) out += '.';
    for (int64_t i = 0; i < l.fraction_digits; ++i) out += i < leading_zeros ? '0' : digits.next();
}

// Adds one to the digits before `position` (the first digit not shown),
// carrying leftwards; a carry out of the first digit adds a new leading digit
// in the spare byte before them.
void round_up_before(using_digits& number, const field_layout& l, int64_t position) {
    char* d = const_cast<char*>(l.digits);
    int64_t i = position - 1;
    while (i >= 0 && d[i] == '9') d[i--] = '0';
    if (i >= 0) {
        ++d[i];
        return;
    }
    d[-1] = '1';
    const char* end = number.digits + number.count;
    number.digits = std::min(number.digits, d - 1);
    number.count = end - number.digits;
}

// The exponent: its letter, sign and digits, zero-padded to the field's width.
void emit_exponent(const field_layout& l, char letter, std::string& out) {
    out += letter;
    out += l.shown_exponent < 0 ? '-' : '+';
    const int64_t w = decimal_width(l.shown_exponent);
    if (l.exponent_width > w) out.append(static_cast<size_t>(l.exponent_width - w), '0');
    char text[24];
    const auto r = std::to_chars(text, text + sizeof text,
                                 l.shown_exponent < 0 ? -l.shown_exponent : l.shown_exponent);
    out.append(text, r.ptr);
}

// Lays out one numeric field and appends it to `out`. The field rounds once,
// at the first digit it does not show; a carry can change the layout (one
// more integer digit, a larger exponent), so the field is then laid out again.
void format_field(const numeric_field& field, using_digits& number, std::string& out) {
    const size_t field_start = out.size();
    const bool has_exponent = field.exponent_digits != 0;
    bool rounded = false;
    for (;;) {
        out.resize(field_start);
        const field_layout l = lay_out(field, number);
        digit_reader digits(l);
        if (l.overflowed) out += '%';
        if (field.leading_sign) out += number.negative ? '-' : '+';
        if (has_exponent)
            emit_exponent_digits(field, l, digits, out);
        else
            emit_fixed_digits(field, l, digits, out);

        if (!rounded && digits.next_exists() && digits.peek() > '4') {
            rounded = true;
            round_up_before(number, l, digits.position());
            continue;
        }
        if (has_exponent) emit_exponent(l, number.exponent_letter, out);
        if (field.trailing_sign == '+') out += number.negative ? '-' : '+';
        if (field.trailing_sign == '-') out += number.negative ? '-' : ' ';
        return;
    }
}

// Appends the text to the output variable.
void append_output(rt_string* output, const std::string& text) {
    if (text.empty()) return;
    const int32_t old_length = output->length;
    if (text.size() > static_cast<size_t>(INT32_MAX - old_length)) {
        raise_error(error_code::out_of_string_space);
        return;
    }
    rt_string* joined = string_new(old_length + static_cast<int32_t>(text.size()), 1);
    if (old_length > 0)
        std::memcpy(joined->characters, output->characters, static_cast<size_t>(old_length));
    std::memcpy(joined->characters + old_length, text.data(), text.size());
    string_assign(output, joined);
}

// Scratch space reused from call to call (program thread only).
std::string& scratch_output() {
    static std::string text;
    return text;
}

// The template engine. Exactly one of `text_value` and `number_value` may be
// given; with neither, literal text is copied up to the next field.
int32_t run_template(rt_string* pattern, int32_t position, rt_string* output, rt_string* text_value,
                     using_digits* number_value) {
    const uint8_t* t = pattern->characters;
    const int32_t length = pattern->length;
    std::string& text = scratch_output();
    text.clear();
    bool pending = text_value != nullptr || number_value != nullptr;
    if (position < 0 || position >= length) position = 0;
    const int32_t first_position = position;
    bool wrapped = false;
    auto refuse = [&](error_code error) {
        raise_error(error);
        if (text_value != nullptr) free_if_temporary(text_value);
        return 0;
    };
    for (;;) {
        if (position >= length) {
            position = 0;
            if (!pending) break;
            // A value and no field for it anywhere in the template.
            if (first_position == 0 || wrapped) return refuse(error_code::illegal_function_call);
            wrapped = true;
            continue;
        }
        numeric_field field;
        if (parse_numeric_field(t, length, position, field)) {
            if (!pending) break;
            if (number_value == nullptr) return refuse(error_code::type_mismatch);
            format_field(field, *number_value, text);
            position = field.end;
            pending = false;
            continue;
        }
        int32_t size = 0;
        const int32_t width = string_field_width(t, length, position, size);
        if (width != 0) {
            if (!pending) break;
            if (text_value == nullptr) return refuse(error_code::type_mismatch);
            const int32_t n = text_value->length;
            const char* s = reinterpret_cast<const char*>(text_value->characters);
            if (width < 0) {
                text.append(s, static_cast<size_t>(n));
            } else {
                text.append(s, static_cast<size_t>(std::min(n, width)));
                if (n < width) text.append(static_cast<size_t>(width - n), ' ');
            }
            free_if_temporary(text_value);
            position += size;
            pending = false;
            continue;
        }
        if (t[position] == '_' && position + 1 < length) ++position;
        text += static_cast<char>(t[position++]);
    }
    append_output(output, text);
    return position;
}

// Digits of a "%.<n>E" or "%.<n>f" text: all digits before and after the
// point, the exponent lowered by one per digit after the point and raised by
// the printed exponent. False for anything else (infinities, NaNs).
bool read_digits(const char* text, using_digits& number) {
    const char* p = text;
    number.negative = *p == '-';
    if (*p == '-' || *p == '+' || *p == ' ') ++p;
    char* o = number.digits;
    int64_t after_point = 0;
    bool seen_point = false;
    for (; *p != 0; ++p) {
        if (*p >= '0' && *p <= '9') {
            *o++ = *p;
            if (seen_point) ++after_point;
        } else if (*p == '.' && !seen_point) {
            seen_point = true;
        } else {
            break;
        }
    }
    number.count = o - number.digits;
    if (number.count == 0) return false;
    number.exponent = -after_point;
    if (*p == 'e' || *p == 'E') {
        ++p;
        char* end;
        const long e = std::strtol(p, &end, 10);
        if (end == p) return false;
        number.exponent += e;
        p = end;
    }
    return *p == 0;
}

constexpr int floating_digits = 256;

// The exact decimal expansion of |x| for x = m * 2^e with a 53-bit m and
// -128 <= e <= 11: an integer part below 2^64 and a binary fraction of at
// most 128 bits, whose expansion ends after at most 128 decimals. Digits
// start with the first significant one; false outside that range. This is
// what the 256-digit text gives, without producing and reading 256 digits.
bool exact_digits(double x, using_digits& number) {
    if (!std::isfinite(x)) return false;
    number.negative = x < 0;  // -0 prints as 0
    if (x == 0) {
        // A single 0 stands for the zeros of the long text.
        number.digits[0] = '0';
        number.count = 1;
        number.exponent = 0;
        return true;
    }
    int binary_exponent;
    const double fraction = std::frexp(std::fabs(x), &binary_exponent);
    const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    const int e = binary_exponent - 53;
    if (e > 11 || e < -128) return false;
    uint64_t integer = 0, high = 0, low = 0;  // high:low, a 128-bit binary fraction
    if (e >= 0) {
        integer = mantissa << e;
    } else if (e > -64) {
        integer = mantissa >> -e;
        high = mantissa << (64 + e);
    } else if (e == -64) {
        high = mantissa;
    } else {
        high = e > -128 ? mantissa >> (-e - 64) : 0;
        low = mantissa << (128 + e);
    }
    char* out = number.digits;
    int64_t fraction_digits = 0;
    if (integer != 0) out = std::to_chars(out, out + 20, integer).ptr;
    while (high != 0 || low != 0) {
        // The fraction times ten: its integer part is the next digit.
        const unsigned __int128 low_product = static_cast<unsigned __int128>(low) * 10;
        const unsigned __int128 high_product =
            static_cast<unsigned __int128>(high) * 10 + static_cast<uint64_t>(low_product >> 64);
        low = static_cast<uint64_t>(low_product);
        high = static_cast<uint64_t>(high_product);
        const auto digit = static_cast<char>('0' + static_cast<int>(high_product >> 64));
        ++fraction_digits;
        if (out == number.digits && digit == '0') continue;  // zeros before the first digit
        *out++ = digit;
    }
    number.count = out - number.digits;
    number.exponent = -fraction_digits;
    return true;
}

int32_t using_floating(rt_string* pattern, int32_t position, rt_string* output, double x,
                       char letter) {
    if (error_pending()) return 0;
    char digits[floating_digits + 2];
    using_digits number{digits + 1, 0, 0, false, letter};
    if (!exact_digits(x, number)) {
        char text[floating_digits + 16];
        const auto r = std::to_chars(text, text + sizeof text - 1, x, std::chars_format::scientific,
                                     floating_digits - 1);
        *r.ptr = 0;
        if (!read_digits(text, number)) {
            raise_error(error_code::illegal_function_call);
            return 0;
        }
        number.negative = x < 0;  // -0 prints as 0
    }
    return run_template(pattern, position, output, nullptr, &number);
}

int32_t using_integer(rt_string* pattern, int32_t position, rt_string* output, bool negative,
                      uint64_t magnitude) {
    if (error_pending()) return 0;
    char digits[24];
    const auto r = std::to_chars(digits + 1, digits + sizeof digits, magnitude);
    using_digits number{digits + 1, r.ptr - (digits + 1), 0, negative, 'E'};
    return run_template(pattern, position, output, nullptr, &number);
}

}  // namespace

int32_t format_using(rt_string* pattern, int32_t position, rt_string* output, rt_string* value) {
    if (error_pending()) return 0;
    return run_template(pattern, position, output, value, nullptr);
}

int32_t format_using_i64(rt_string* pattern, int32_t position, rt_string* output, int64_t value) {
    return using_integer(
        pattern, position, output, value < 0,
        value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
}

int32_t format_using_u64(rt_string* pattern, int32_t position, rt_string* output, uint64_t value) {
    return using_integer(pattern, position, output, false, value);
}

int32_t format_using_single(rt_string* pattern, int32_t position, rt_string* output, float value) {
    return using_floating(pattern, position, output, value, 'E');
}

int32_t format_using_double(rt_string* pattern, int32_t position, rt_string* output, double value) {
    return using_floating(pattern, position, output, value, 'D');
}

int32_t format_using_extended(rt_string* pattern, int32_t position, rt_string* output,
                              long double value) {
    if (error_pending()) return 0;
    // "%.255Lf" of a large extended value has thousands of integer digits.
    static std::string text;
    const int n = std::snprintf(nullptr, 0, "% .255Lf", value);
    text.resize(static_cast<size_t>(n) + 1);
    std::snprintf(text.data(), text.size(), "% .255Lf", value);
    static std::string digits;
    digits.resize(static_cast<size_t>(n) + 2);
    using_digits number{digits.data() + 1, 0, 0, false, 'F'};
    if (!read_digits(text.c_str(), number)) {
        raise_error(error_code::illegal_function_call);
        return 0;
    }
    number.negative = value < 0;  // -0 prints as 0
    // The fixed-point text of a value below 1 starts with zeros; the digits
    // must start with the most significant one, as for singles and doubles.
    // Zero itself keeps its digits, as its exponential text has them.
    const char* first =
        std::find_if(number.digits, number.digits + number.count, [](char c) { return c != '0'; });
    if (first != number.digits + number.count) {
        number.count -= first - number.digits;
        number.digits += first - number.digits;
    }
    return run_template(pattern, position, output, nullptr, &number);
}

}  // namespace basic_runtime
