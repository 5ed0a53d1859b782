// numeric_field.h — numbers read as text by INPUT # and READ: scanning a
// field (sign, significant digits, decimal exponent, radix) from a file or
// from DATA text, and converting it with exact range checks to the type of
// the target variable.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/io/character_source.h"

namespace basic_runtime {

enum class field_radix : int { decimal = 0, hexadecimal = 1, octal = 2 };

// A decimal field's value is d1.d2d3… × 10^exponent; hexadecimal and octal
// fields hold their digits and ignore the exponent. A field without digits
// is 0 (exponent 0, not negative).
struct numeric_field {
    bool negative = false;
    std::string digits;  // at most max_field_digits characters, no leading zeros
    int64_t exponent = 0;
    field_radix radix = field_radix::decimal;
};
constexpr int max_field_digits = 256;

enum class scan_result {
    ok,
    overflow,
    no_number,  // end of file before any number, or no more DATA
    failed,     // an error was raised while reading, or a DATA syntax error
};

// Skips leading spaces, scans one number and then the separator after it.
scan_result scan_file_number(character_source& in, numeric_field& field);
// Scans the DATA item at position; only on ok does position move past the
// item and its comma.
scan_result scan_data_number(const uint8_t* text, int32_t length, int32_t& position,
                             numeric_field& field);

// false = overflow (out is then unspecified).
bool field_to_double(const numeric_field& field, double& out);
bool field_to_int64(const numeric_field& field, int64_t& out);
bool field_to_uint64(const numeric_field& field, uint64_t& out);

// Stores the field into a numeric variable described by an INPUT type word;
// false = overflow (nothing stored).
bool store_numeric_field(const numeric_field& field, void* address, int32_t type);

// INPUT # into a numeric variable: scans and stores; error 6 on overflow,
// 62 when the file ends before a number.
void input_file_number(character_source& in, void* address, int32_t type);

}  // namespace basic_runtime
