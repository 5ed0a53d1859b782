// numeric_field.cpp — scanning numeric fields from files and DATA text, and
// their conversions to doubles, 64-bit integers and the program's variable
// types.
//
// Files and DATA share one grammar. A file field ends at the first character
// that does not fit and the separator rule then skips what follows; a DATA
// item must run exactly up to its comma or the end of the text, anything
// else being a syntax error.
#include "runtime/io/numeric_field.h"
#include "runtime/api/errors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "runtime/core/numbers/numbers_internal.h"
#include "runtime/frame/error_codes.h"
#include "runtime/text/input_fields.h"

namespace basic_runtime {

namespace {

// DATA text seen as a character source; the end of the text is the end of
// input.
class data_source final : public character_source {
  public:
    data_source(const uint8_t* text, int32_t length, int32_t position)
        : text_(text), length_(length), position_(position) {}
    int next() override { return position_ < length_ ? text_[position_++] : end_of_input; }
    void put_back() override { --position_; }
    int32_t position() const { return position_; }

  private:
    const uint8_t* text_;
    int32_t length_;
    int32_t position_;
};

bool is_decimal_digit(int c) { return c >= '0' && c <= '9'; }

// Appends a significant digit; false when the field is already full.
bool store_digit(numeric_field& field, int c) {
    if (static_cast<int>(field.digits.size()) == max_field_digits) return false;
    field.digits.push_back(static_cast<char>(c));
    return true;
}

// The digits after "&H" or "&O", up to the first character that is not one.
// Any other character after "&" (left unread) gives the value 0.
scan_result scan_based(character_source& in, numeric_field& field) {
    int c = in.next();
    if (c == read_failed) return scan_result::failed;
    int base;
    if (c == 'H' || c == 'h') {
        base = 16;
        field.radix = field_radix::hexadecimal;
    } else if (c == 'O' || c == 'o') {
        base = 8;
        field.radix = field_radix::octal;
    } else {
        if (c != end_of_input) in.put_back();
        return scan_result::ok;
    }
    for (;;) {
        c = in.next();
        if (c == read_failed) return scan_result::failed;
        if (c == end_of_input) return scan_result::ok;
        if (numbers_internal::digit_value(c) >= base) {
            in.put_back();
            return scan_result::ok;
        }
        if (c == '0' && field.digits.empty()) continue;
        if (!store_digit(field, c)) return scan_result::overflow;
    }
}

// Where a decimal number's scan stands, in the order the parts come; a part
// may be skipped, never taken again.
enum class number_part {
    start,
    integer,        // the mantissa's sign or integer digits seen
    fraction,       // after the point
    exponent_mark,  // after the exponent letter
    exponent,       // the exponent's sign or digits seen
};

// One number, starting at the next character; the character that ends it is
// left unread.
scan_result scan_number(character_source& in, numeric_field& field) {
    field = numeric_field{};
    int c = in.next();
    if (c == read_failed) return scan_result::failed;
    if (c == '&') return scan_based(in, field);

    number_part part = number_part::start;
    bool exponent_negative = false;
    int64_t exponent_value = 0;
    int exponent_digits = 0;
    for (;; c = in.next()) {
        if (c == read_failed) return scan_result::failed;
        if (c == end_of_input) break;
        bool ends = false;
        if (c == '-' || c == '+') {
            if (part == number_part::start) {
                field.negative = c == '-';
                part = number_part::integer;
            } else if (part == number_part::exponent_mark) {
                exponent_negative = c == '-';
                part = number_part::exponent;
            } else {
                ends = true;
            }
        } else if (c == '.') {
            if (part >= number_part::fraction) {
                ends = true;
            } else {
                if (field.digits.empty()) field.exponent = -1;
                part = number_part::fraction;
            }
        } else if (c == 'D' || c == 'E' || c == 'd' || c == 'e') {
            if (part >= number_part::exponent_mark)
                ends = true;
            else
                part = number_part::exponent_mark;
        } else if (is_decimal_digit(c)) {
            if (part <= number_part::integer) {
                part = number_part::integer;
                if (c != '0' || !field.digits.empty()) {
                    if (!field.digits.empty()) ++field.exponent;
                    if (!store_digit(field, c)) return scan_result::overflow;
                }
            } else if (part == number_part::fraction) {
                if (c == '0' && field.digits.empty())
                    --field.exponent;
                else if (!store_digit(field, c))
                    return scan_result::overflow;
            } else {
                part = number_part::exponent;
                if (c != '0' || exponent_digits > 0) {
                    if (++exponent_digits > 18) return scan_result::overflow;
                    exponent_value = exponent_value * 10 + (c - '0');
                }
            }
        } else {
            ends = true;
        }
        if (ends) {
            in.put_back();
            break;
        }
    }

    if (field.digits.empty())
        field = numeric_field{};
    else
        field.exponent += exponent_negative ? -exponent_value : exponent_value;
    return scan_result::ok;
}

// What follows a number in a file: its separator, and after a space any
// further spaces, commas and line breaks; any other character is skipped with
// everything up to and including the next separator.
scan_result skip_separator(character_source& in) {
    int c = in.next();
    if (c == read_failed) return scan_result::failed;
    if (c == end_of_input || c == ',') return scan_result::ok;
    if (c == '\r' || c == '\n')
        return in.finish_line_break(c) ? scan_result::ok : scan_result::failed;
    if (c == ' ') {
        for (;;) {
            c = in.next();
            if (c == read_failed) return scan_result::failed;
            if (c == end_of_input) return scan_result::ok;
            if (c != ' ' && c != ',' && c != '\r' && c != '\n') {
                in.put_back();
                return scan_result::ok;
            }
        }
    }
    for (;;) {
        c = in.next();
        if (c == read_failed) return scan_result::failed;
        if (c == end_of_input || c == ',') return scan_result::ok;
        if (c == '\r' || c == '\n')
            return in.finish_line_break(c) ? scan_result::ok : scan_result::failed;
    }
}

// The bits of a hexadecimal or octal field; false when they need more than
// 64 bits (22 octal digits fit only when the first is 0 or 1).
bool based_bits(const numeric_field& field, uint64_t& bits) {
    const std::string& d = field.digits;
    const bool hexadecimal = field.radix == field_radix::hexadecimal;
    if (hexadecimal ? d.size() > 16 : d.size() > 22 || (d.size() == 22 && d[0] > '1')) return false;
    const int shift = hexadecimal ? 4 : 3;
    bits = 0;
    for (char c : d) bits = bits << shift | static_cast<uint64_t>(numbers_internal::digit_value(c));
    return true;
}

// Whether the field's leading digits are larger than the limit's at their
// first difference (missing digits do not count).
bool exceeds(const std::string& digits, std::string_view limit) {
    const size_t n = std::min(digits.size(), limit.size());
    for (size_t i = 0; i < n; ++i)
        if (digits[i] != limit[i]) return digits[i] > limit[i];
    return false;
}

int digit_at(const numeric_field& field, int64_t index) {
    return index < static_cast<int64_t>(field.digits.size())
               ? field.digits[static_cast<size_t>(index)] - '0'
               : 0;
}

// The integer part of a decimal field whose exponent is at most 19 and whose
// value fits 64 bits, and whether its first fractional digit is 5 or more.
uint64_t integer_magnitude(const numeric_field& field, bool& round_up) {
    uint64_t magnitude = 0;
    for (int64_t i = 0; i <= field.exponent; ++i)
        magnitude = magnitude * 10 + static_cast<uint64_t>(digit_at(field, i));
    round_up = field.exponent >= -1 && digit_at(field, field.exponent + 1) >= 5;
    return magnitude;
}

double round_half_even(double v) {
    const double floor_v = std::floor(v);
    const double rest = v - floor_v;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(floor_v, 2.0) != 0.0)) return floor_v + 1.0;
    return floor_v;
}

void write_little_endian(void* address, uint64_t bits, int32_t bytes) {
    auto* p = static_cast<uint8_t*>(address);
    for (int32_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Integer variables of up to 32 bits: through the double value, rounded to
// even. Hexadecimal and octal values are bit patterns of the variable's width.
bool store_small_integer(const numeric_field& field, void* address, int32_t width,
                         bool is_unsigned) {
    double v;
    if (!field_to_double(field, v)) return false;
    if (v < -0x1p63 || v > 0x1p63) return false;
    const double r = round_half_even(v);
    const bool based = field.radix != field_radix::decimal;
    const double span = std::ldexp(1.0, width);
    const double low = is_unsigned || based ? 0.0 : -span / 2;
    const double high = is_unsigned || based ? span - 1 : span / 2 - 1;
    if (r < low || r > high) return false;
    auto value = static_cast<int64_t>(r);
    if (!is_unsigned && based && value >= (int64_t{1} << (width - 1))) value -= int64_t{1} << width;
    write_little_endian(address, static_cast<uint64_t>(value), (width + 7) / 8);
    return true;
}

}  // namespace

scan_result scan_file_number(character_source& in, numeric_field& field) {
    field = numeric_field{};
    int c;
    do c = in.next();
    while (c == ' ');
    if (c == read_failed) return scan_result::failed;
    if (c == end_of_input) return scan_result::no_number;
    in.put_back();

    const scan_result scanned = scan_number(in, field);
    if (scanned != scan_result::ok) return scanned;
    return skip_separator(in);
}

scan_result scan_data_number(const uint8_t* text, int32_t length, int32_t& position,
                             numeric_field& field) {
    field = numeric_field{};
    if (position >= length) return scan_result::no_number;
    data_source in(text, length, position);
    const scan_result scanned = scan_number(in, field);
    if (scanned != scan_result::ok) return scanned;
    const int c = in.next();
    if (c != end_of_input && c != ',') return scan_result::failed;
    position = in.position();
    return scan_result::ok;
}

bool field_to_double(const numeric_field& field, double& out) {
    out = 0;
    if (field.radix != field_radix::decimal) {
        uint64_t bits;
        if (!based_bits(field, bits)) return false;
        out = static_cast<double>(static_cast<int64_t>(bits));
        return true;
    }
    if (field.digits.empty()) return true;
    if (field.exponent > 308) return false;
    if (field.exponent == 308 && exceeds(field.digits, "17976931348623157")) return false;
    // Too small for a double: zero, keeping the sign as IEEE rounding does.
    if (field.exponent < -324) {
        if (field.negative) out = -0.0;
        return true;
    }

    // "-d.ddd…E<exponent>" with at most 17 significant digits.
    char text[48];
    size_t n = 0;
    if (field.negative) text[n++] = '-';
    text[n++] = field.digits[0];
    text[n++] = '.';
    if (field.digits.size() == 1)
        text[n++] = '0';
    else
        for (size_t i = 1; i < field.digits.size() && i < 17; ++i) text[n++] = field.digits[i];
    text[n++] = 'E';
    const std::to_chars_result written =
        std::to_chars(text + n, text + sizeof text, field.exponent);
    double value = 0;
    const std::from_chars_result parsed = std::from_chars(text, written.ptr, value);
    if (parsed.ec == std::errc::result_out_of_range) {
        if (field.exponent > 0) return false;
        value = field.negative ? -0.0 : 0.0;  // below the smallest denormal
    }
    out = value;
    return true;
}

bool field_to_int64(const numeric_field& field, int64_t& out) {
    out = 0;
    if (field.radix != field_radix::decimal) {
        uint64_t bits;
        if (!based_bits(field, bits)) return false;
        out = static_cast<int64_t>(bits);
        return true;
    }
    if (field.digits.empty()) return true;
    if (field.exponent > 18) return false;
    if (field.exponent == 18 &&
        exceeds(field.digits, field.negative ? "9223372036854775808" : "9223372036854775807"))
        return false;
    bool round_up;
    uint64_t magnitude = integer_magnitude(field, round_up);
    if (round_up) ++magnitude;
    const uint64_t limit = field.negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    if (magnitude > limit) return false;
    out = field.negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

bool field_to_uint64(const numeric_field& field, uint64_t& out) {
    out = 0;
    if (field.radix != field_radix::decimal) return based_bits(field, out);
    if (field.digits.empty()) return true;
    if (field.negative && field.exponent >= 0) return false;
    if (field.exponent > 19) return false;
    if (field.exponent == 19 && exceeds(field.digits, "18446744073709551615")) return false;
    bool round_up;
    uint64_t magnitude = integer_magnitude(field, round_up);
    if (round_up) {
        if (field.negative || magnitude == UINT64_MAX) return false;
        ++magnitude;
    }
    out = magnitude;
    return true;
}

bool store_numeric_field(const numeric_field& field, void* address, int32_t type) {
    const input_type t = decode_input_type(type);
    switch (t.kind) {
        case input_kind::integer:
            if (t.size == 64) {
                uint64_t bits;
                if (t.is_unsigned) {
                    if (!field_to_uint64(field, bits)) return false;
                } else {
                    int64_t value;
                    if (!field_to_int64(field, value)) return false;
                    bits = static_cast<uint64_t>(value);
                }
                write_little_endian(address, bits, 8);
                return true;
            }
            if (t.size < 1 || t.size > 32) return false;
            return store_small_integer(field, address, t.size, t.is_unsigned);
        case input_kind::floating: {
            double value;
            if (!field_to_double(field, value)) return false;
            if (t.size == 32) {
                if (std::fabs(value) > 3.402823466e38) return false;
                const auto single = static_cast<float>(value);
                std::memcpy(address, &single, sizeof single);
            } else if (t.size == 256) {
                const auto extended = static_cast<long double>(value);
                std::memcpy(address, &extended, sizeof extended);
            } else {
                std::memcpy(address, &value, sizeof value);
            }
            return true;
        }
        case input_kind::string: break;
    }
    return false;
}

void input_file_number(character_source& in, void* address, int32_t type) {
    if (error_pending()) return;
    numeric_field field;
    switch (scan_file_number(in, field)) {
        case scan_result::ok:
            if (!store_numeric_field(field, address, type)) raise_error(error_code::overflow);
            return;
        case scan_result::overflow: raise_error(error_code::overflow); return;
        case scan_result::no_number: raise_error(error_code::input_past_end_of_file); return;
        case scan_result::failed: return;
    }
}

}  // namespace basic_runtime
