// input_fields.cpp — splitting an INPUT line into fields and checking and
// storing the field being typed. The checks are on the text, digit by digit,
// so a keystroke that would push a value out of its type's range is refused
// before any conversion could overflow.
#include "runtime/text/input_fields.h"
#include "runtime/api/input.h"
#include "runtime/api/strings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "runtime/core/numbers/numbers_internal.h"
#include "runtime/core/strings/string_store.h"

namespace basic_runtime {

namespace {

constexpr int32_t size_mask = 0x1FF;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view s) { return std::all_of(s.begin(), s.end(), is_digit); }

uint64_t all_ones(int32_t size) {
    return size >= 64 ? std::numeric_limits<uint64_t>::max() : (uint64_t{1} << size) - 1;
}

// Equal-length digit strings compare like their values.
bool digits_exceed(std::string_view digits, std::string_view limit) {
    return digits.size() == limit.size() && digits > limit;
}

integer_field refused_integer() { return {false, 0}; }

// Decimal fields of 64-bit targets: the digit count and, at full length, the
// digits themselves decide; then the C library converts.
integer_field parse_decimal_64(std::string_view field, bool negative, std::string_view digits,
                               bool is_unsigned) {
    if (is_unsigned) {
        if (digits.size() > 20 || digits_exceed(digits, "18446744073709551615"))
            return refused_integer();
        return {true, std::strtoull(std::string(digits).c_str(), nullptr, 10)};
    }
    if (digits.size() > 19 ||
        digits_exceed(digits, negative ? "9223372036854775808" : "9223372036854775807"))
        return refused_integer();
    const long long value = std::strtoll(std::string(field).c_str(), nullptr, 10);
    return {true, static_cast<uint64_t>(value)};
}

// Decimal fields of 8- to 32-bit targets: at most 19 digits always fit the
// 64-bit accumulator, and far exceed these limits.
integer_field parse_decimal_small(bool negative, std::string_view digits, int32_t size,
                                  bool is_unsigned) {
    if (digits.size() > 19) return refused_integer();
    uint64_t magnitude = 0;
    for (char c : digits) magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
    const uint64_t limit = is_unsigned ? all_ones(size)
                           : negative  ? uint64_t{1} << (size - 1)
                                       : (uint64_t{1} << (size - 1)) - 1;
    if (magnitude > limit) return refused_integer();
    const uint64_t value = negative ? (~magnitude + 1) : magnitude;
    return {true, value & all_ones(size)};
}

// The parts of a decimal floating-point field, as typed so far.
struct decimal_parts {
    std::string_view integer;   // "" when absent
    std::string_view fraction;  // "" when absent or not yet typed
    int64_t exponent;           // written exponent, limited to +-1e9
};

// Checks the form of a decimal floating-point field; fills `parts`.
bool decimal_form(std::string_view f, bool single, decimal_parts& parts) {
    size_t i = 0;
    if (i < f.size() && f[i] == '-') ++i;
    const size_t integer_start = i;
    while (i < f.size() && is_digit(f[i])) ++i;
    parts.integer = f.substr(integer_start, i - integer_start);
    if (parts.integer.size() > 1 && parts.integer[0] == '0') return false;
    if (parts.integer == "0" && i < f.size() && f[i] != '.') return false;

    bool point = false;
    if (i < f.size() && f[i] == '.') {
        point = true;
        const size_t fraction_start = ++i;
        while (i < f.size() && is_digit(f[i])) ++i;
        parts.fraction = f.substr(fraction_start, i - fraction_start);
    }

    parts.exponent = 0;
    if (i < f.size()) {
        const char letter = f[i];
        if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') return false;
        if (single && (letter == 'D' || letter == 'd')) return false;
        // Refused as the number's first character, and in a fraction that has
        // no significant digit yet (right after the point, or after zeros).
        if (parts.integer.empty() && !point) return false;
        if (point && parts.fraction.find_first_not_of('0') == std::string_view::npos) return false;
        ++i;
        bool negative = false;
        if (i < f.size() && (f[i] == '+' || f[i] == '-')) negative = f[i++] == '-';
        const std::string_view digits = f.substr(i);
        if (!all_digits(digits)) return false;
        if (digits.size() > 1 && digits[0] == '0') return false;
        for (char c : digits) {
            parts.exponent = std::min<int64_t>(parts.exponent * 10 + (c - '0'), 1000000000);
        }
        if (negative) parts.exponent = -parts.exponent;
    }
    return true;
}

struct float_limits {
    int32_t max_zeros;          // zeros after the point before the first significant digit
    int32_t max_significant;    // with a fraction, more significant digits are refused
    int64_t min_e;              // e below this is refused
    std::string_view min_lead;  // at e = min_e, leading digits below this are refused
};

// A double takes 17 significant digits to be written exactly, its largest
// value among them.
constexpr float_limits single_limits{43, 8, -44, "1401298"};
constexpr float_limits double_limits{322, 17, -323, "4940656"};

// Whether a well-formed decimal field keeps within the type's precision and
// above its smallest value. e is the decimal exponent that puts the point
// before the first significant digit. The top of the range is checked on the
// converted value: whatever rounds to infinity is refused.
bool within_limits(const decimal_parts& p, const float_limits& limits) {
    const int64_t I = p.integer == "0" ? 0 : static_cast<int64_t>(p.integer.size());
    const int64_t F = static_cast<int64_t>(p.fraction.size());
    int64_t Z = 0;
    if (p.fraction != "0") {
        const size_t first = p.fraction.find_first_not_of('0');
        Z = first == std::string_view::npos ? F : static_cast<int64_t>(first);
    }
    if (Z > limits.max_zeros) return false;
    if (F > 0 && (I == 0 ? F - Z : I + F) > limits.max_significant) return false;
    if (I > 0 || F > Z) {
        const int64_t e = (I > 0 ? I : -Z) + p.exponent;
        const std::string significant =
            I > 0 ? std::string(p.integer) + std::string(p.fraction)
                  : std::string(p.fraction.substr(static_cast<size_t>(Z)));
        if (e < limits.min_e) return false;
        if (e == limits.min_e &&
            std::string_view(significant).substr(0, limits.min_lead.size()) < limits.min_lead)
            return false;
    }
    return true;
}

void write_little_endian(void* address, uint64_t bits, int32_t bytes) {
    auto* p = static_cast<uint8_t*>(address);
    for (int32_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

void store_float(void* address, int32_t size, long double value) {
    if (size == 32) {
        const float v = static_cast<float>(value);
        std::memcpy(address, &v, sizeof v);
    } else if (size == 64) {
        const double v = static_cast<double>(value);
        std::memcpy(address, &v, sizeof v);
    } else {
        std::memcpy(address, &value, sizeof value);
    }
}

}  // namespace

input_type decode_input_type(int32_t type) {
    const auto bits = static_cast<uint32_t>(type);
    input_type t{};
    t.size = static_cast<int32_t>(bits & size_mask);
    t.kind = (bits & input_type_string)  ? input_kind::string
             : (bits & input_type_float) ? input_kind::floating
                                         : input_kind::integer;
    t.is_unsigned = (bits & input_type_unsigned) != 0;
    t.validate_only = (bits & input_type_validate_only) != 0;
    return t;
}

bool is_line_input(const input_target& first) {
    return (first.type & input_type_string) && (first.type & input_type_line);
}

input_line_fields split_input_line(std::string_view line, int32_t target_count, bool line_mode) {
    input_line_fields result{true, {}};
    if (line_mode) {
        result.fields.emplace_back(line);
        return result;
    }
    std::string current;
    bool field_start = true, quoted = false, closed = false;
    for (char c : line) {
        if (quoted) {
            if (c == '"') {
                quoted = false;
                closed = true;
            } else {
                current += c;
            }
        } else if (c == ',') {
            result.fields.push_back(std::move(current));
            current.clear();
            if (static_cast<int32_t>(result.fields.size()) >= target_count) return {false, {}};
            field_start = true;
            closed = false;
        } else if (closed) {
            return {false, {}};
        } else if (field_start && c == '"') {
            quoted = true;
            field_start = false;
        } else {
            field_start = false;
            current += c;
        }
    }
    result.fields.push_back(std::move(current));
    return result;
}

based_number parse_based_field(std::string_view field, int32_t size) {
    size = std::clamp(size, 1, 64);
    if (field.empty() || field[0] != '&') return {false, 0};
    if (field.size() == 1) return {true, 0};
    const char prefix = field[1];
    int base;
    if (prefix == 'H' || prefix == 'h')
        base = 16;
    else if (prefix == 'O' || prefix == 'o')
        base = 8;
    else
        return {false, 0};

    const std::string_view digits = field.substr(2);
    const size_t max_digits = static_cast<size_t>(base == 16 ? (size + 3) / 4 : (size + 2) / 3);
    if (digits.size() > max_digits) return {false, 0};
    unsigned __int128 value = 0;  // 22 octal digits take 66 bits
    for (char c : digits) {
        const int d = numbers_internal::digit_value(c);
        if (d >= base) return {false, 0};
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    }
    if (value > all_ones(size)) return {false, 0};
    return {true, static_cast<uint64_t>(value)};
}

integer_field parse_integer_field(std::string_view field, int32_t size, bool is_unsigned) {
    size = std::clamp(size, 1, 64);
    if (!field.empty() && field[0] == '&') {
        const based_number based = parse_based_field(field, size);
        if (!based.acceptable) return refused_integer();
        return {true, based.value & all_ones(size)};
    }
    const bool negative = !field.empty() && field[0] == '-';
    if (negative && is_unsigned) return refused_integer();
    const std::string_view digits = field.substr(negative ? 1 : 0);
    if (digits.empty()) return {true, 0};
    if (!all_digits(digits)) return refused_integer();
    if (digits.size() > 1 && digits[0] == '0') return refused_integer();
    if (size == 64) return parse_decimal_64(field, negative, digits, is_unsigned);
    return parse_decimal_small(negative, digits, size, is_unsigned);
}

float_field parse_float_field(std::string_view field, int32_t size) {
    if (field.empty()) return {true, 0.0L};
    if (field[0] == '&') {
        const based_number based = parse_based_field(field, 64);
        if (!based.acceptable) return {false, 0.0L};
        if (size == 32) return {true, static_cast<float>(based.value)};
        if (size == 64) return {true, static_cast<double>(based.value)};
        return {true, static_cast<long double>(based.value)};
    }
    const bool single = size == 32;
    decimal_parts parts{};
    if (!decimal_form(field, single, parts)) return {false, 0.0L};
    if (size == 32 && !within_limits(parts, single_limits)) return {false, 0.0L};
    if (size == 64 && !within_limits(parts, double_limits)) return {false, 0.0L};

    // The C library reads the longest number it can: an unfinished exponent
    // or a trailing point adds nothing.
    std::string text(field);
    std::replace(text.begin(), text.end(), 'D', 'E');
    std::replace(text.begin(), text.end(), 'd', 'e');
    const long double value =
        single ? std::strtof(text.c_str(), nullptr) : std::strtod(text.c_str(), nullptr);
    if ((size == 32 || size == 64) && std::isinf(value)) return {false, 0.0L};
    return {true, value};
}

int32_t numeric_target_bytes(const input_type& type) {
    if (type.kind == input_kind::integer) return std::clamp(type.size, 8, 64) / 8;
    if (type.kind == input_kind::floating) {
        if (type.size == 32) return 4;
        if (type.size == 64) return 8;
        return static_cast<int32_t>(sizeof(long double));
    }
    return 0;
}

void prepare_input_target(const input_target& target) {
    const input_type type = decode_input_type(target.type);
    if (type.kind == input_kind::string) {
        auto* s = static_cast<rt_string*>(target.address);
        if (s->fixed)
            std::memset(s->characters, ' ', static_cast<size_t>(s->length));
        else
            string_assign(s, string_new(0, 1));
        return;
    }
    if (!type.validate_only)
        std::memset(target.address, 0, static_cast<size_t>(numeric_target_bytes(type)));
}

bool store_input_field(std::string_view field, const input_target& target) {
    const input_type type = decode_input_type(target.type);
    switch (type.kind) {
        case input_kind::string: {
            auto* s = static_cast<rt_string*>(target.address);
            if (s->fixed && static_cast<int64_t>(field.size()) > s->length) return false;
            string_assign(s, temporary_text(field));
            return true;
        }
        case input_kind::integer: {
            const integer_field value = parse_integer_field(field, type.size, type.is_unsigned);
            if (!value.acceptable) return false;
            // The validate-only bit holds back stores of 8- to 32-bit fields only.
            if (!type.validate_only || type.size >= 64)
                write_little_endian(target.address, value.bits, numeric_target_bytes(type));
            return true;
        }
        case input_kind::floating: {
            std::memset(target.address, 0, static_cast<size_t>(numeric_target_bytes(type)));
            const float_field value = parse_float_field(field, type.size);
            if (!value.acceptable) return false;
            store_float(target.address, type.size, value.value);
            return true;
        }
    }
    return false;
}

bool parse_input_line(std::string_view line, const input_target* targets, int32_t target_count) {
    if (target_count < 1) return true;
    const input_line_fields split = split_input_line(line, target_count, is_line_input(targets[0]));
    if (!split.acceptable) return false;
    const size_t index = split.fields.size() - 1;
    return store_input_field(split.fields.back(), targets[index]);
}

}  // namespace basic_runtime
