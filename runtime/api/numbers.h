// numbers.h — numbers as text (PRINT, STR$, VAL, HEX$, OCT$, PRINT USING),
// the math functions that check their argument, and random numbers.
#pragma once

#include <cstdint>

#include "runtime/api/types.h"

namespace basic_runtime {

// --- Numbers as text ---------------------------------------------------------

// PRINT and STR$ text of numbers (temporaries). Signed values start with a
// space or a minus sign, unsigned ones with a space. Singles show up to 7
// significant digits, doubles and extended values up to 16 (exponent letter
// D); fixed form unless the exponent is too large or the value too small.
rt_string* format_i8(int8_t value);
rt_string* format_i16(int16_t value);
rt_string* format_i32(int32_t value);
rt_string* format_i64(int64_t value);
rt_string* format_u8(uint8_t value);
rt_string* format_u16(uint16_t value);
rt_string* format_u32(uint32_t value);
rt_string* format_u64(uint64_t value);
rt_string* format_single(float value);
rt_string* format_double(double value);
rt_string* format_extended(long double value);

// VAL. Frees a temporary argument; error 6 for a based constant (&H, &O, &B)
// with too many digits.
long double text_to_number(rt_string* s);

// HEX$ and OCT$. A negative value shows `width_hint` digits (hex) or bits
// (octal) when they hold it; the floating forms round to the nearest integer
// and raise error 6 from a magnitude of 2^63.
rt_string* hex_text(int64_t value, int32_t width_hint);
rt_string* oct_text(int64_t value, int32_t width_hint);
rt_string* hex_text_float(long double value);
rt_string* oct_text_float(long double value);

// PRINT USING: formats one value at the next field of `pattern` from
// `position` (0 for the first value), appending to `output`, and answers the
// position for the next value. `value` is a string value or null for none;
// a temporary value is freed, the pattern never. Error 13 for a value of the
// wrong kind for its field, error 5 for a pattern without a field.
int32_t format_using(rt_string* pattern, int32_t position, rt_string* output, rt_string* value);
int32_t format_using_i64(rt_string* pattern, int32_t position, rt_string* output, int64_t value);
int32_t format_using_u64(rt_string* pattern, int32_t position, rt_string* output, uint64_t value);
int32_t format_using_single(rt_string* pattern, int32_t position, rt_string* output, float value);
int32_t format_using_double(rt_string* pattern, int32_t position, rt_string* output, double value);
int32_t format_using_extended(rt_string* pattern, int32_t position, rt_string* output,
                              long double value);

// --- Math functions ----------------------------------------------------------

// LOG and SQR raise error 5 outside their domain; EXP raises error 6 beyond
// the largest result of its type (the single form's result is narrowed by
// the caller).
double math_log(double x);
double math_exp_single(double x);
long double math_exp_double(long double x);
double math_sqr(double x);
// INT: the largest integer <= x; FIX: x rounded toward zero.
long double math_int(long double x);
long double math_fix(long double x);

// --- Random numbers ----------------------------------------------------------

// RANDOMIZE. kind 1: RANDOMIZE seed; 3: RANDOMIZE USING seed (restarts the
// sequence); other kinds: RANDOMIZE without a seed.
void randomize_statement(double seed, int32_t kind);
// RND: the next number in [0, 1); x = 0 repeats the last, x < 0 restarts
// from x. Without x given, as x = 1.
float rnd_function(float x, int32_t given);

}  // namespace basic_runtime
