// numbers_internal.h — helpers shared by the number conversion sources, the
// byte-level MBF conversions and the text forms that tests and benchmarks
// read without going through runtime strings.
#pragma once

#include <cstdint>

#include "runtime/frame/error_codes.h"

namespace basic_runtime {

namespace numbers_internal {

// Longest PRINT text of a single or double: sign, 17 digits, point, leading
// fraction zeros and a three-digit exponent fit with room to spare.
constexpr int print_text_capacity = 48;

// PRINT / STR$ text of a value into out (print_text_capacity bytes, no
// terminator); answers the length.
int single_text(float x, char* out);
int double_text(double x, char* out);

// The value of a hexadecimal digit (either case), or 99 for any other
// character: every digit of a smaller base is a digit here too, so a caller
// compares the value with its base.
inline int digit_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 99;
}

// VAL of the bytes; sets `too_many_digits` (and answers 0) when a based
// constant has more significant digits than its base allows.
long double number_of_text(const uint8_t* text, int32_t length, bool& too_many_digits);

// Microsoft Binary Format, little-endian, byte 0 first. The conversions into
// MBF, and mbf_to_double, answer false when the value cannot be represented
// (the output bytes are then unspecified).
void mbf_to_single(const uint8_t* mbf, uint8_t* ieee);
bool single_to_mbf(const uint8_t* ieee, uint8_t* mbf);
bool mbf_to_double(const uint8_t* mbf, uint8_t* ieee);
bool double_to_mbf(const uint8_t* ieee, uint8_t* mbf);

}  // namespace numbers_internal

}  // namespace basic_runtime
