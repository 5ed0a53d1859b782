// strings.h — string values: making and freeing them, assignment, the
// string functions and statements, comparison, and numbers packed into
// strings (MKI$, CVI and their relatives).
//
// Unless said otherwise, a function that takes a string frees a temporary
// argument, answers a temporary, and does nothing (answering an empty
// temporary or 0) while an error is pending.
#pragma once

#include <cstdint>

#include "runtime/api/types.h"

namespace basic_runtime {

// --- Making, freeing, assigning ----------------------------------------------

// Strings every program may share and never frees: "" and " ".
extern rt_string* shared_empty_string;
extern rt_string* space_string;

// A new string of `length` bytes (not cleared) in the main heap, or in the low
// string area; temporary 1 registers it as a temporary.
rt_string* string_new(int32_t length, int32_t temporary);
rt_string* string_new_low(int32_t length, int32_t temporary);
// A string over characters the caller keeps (a C string, or bytes); nothing is copied.
rt_string* string_from_text(const char* text);
rt_string* string_from_bytes(const void* bytes, int32_t length);
// A fixed-length string over the caller's storage of `length` bytes.
rt_string* string_wrap_fixed(void* storage, int32_t length, int32_t temporary);
// Registers s as a temporary (if it is not one already) and answers it.
rt_string* string_make_temp(rt_string* s);
// Frees the string and its descriptor; null is ignored.
void string_free(rt_string* s);
// dest = src: a fixed dest keeps its length (padded with spaces); a temporary
// src gives its characters to dest. Answers dest.
rt_string* string_assign(rt_string* dest, rt_string* src);
// SWAP of two string variables.
void string_swap(rt_string* a, rt_string* b);
// The temporary-string mark to note on routine entry, and the release after
// a statement of every temporary made since the mark; answers `value`.
int32_t temp_mark();
int32_t release_temporaries(int32_t mark, int32_t value);

// --- String functions and statements -----------------------------------------

// a + b; error 14 when the result would be longer than a string can be.
rt_string* string_concat(rt_string* a, rt_string* b);
// UCASE$ and LCASE$ (ASCII letters only).
rt_string* string_ucase(rt_string* s);
rt_string* string_lcase(rt_string* s);
// CHR$; error 5 outside 0-255.
rt_string* string_chr(int32_t code);
// LEFT$ and RIGHT$: n is clamped to 0 and the length.
rt_string* string_left(rt_string* s, int32_t n);
rt_string* string_right(rt_string* s, int32_t n);
// Bit of MID$'s and INSTR's `passed`: the length (MID$) or the start (INSTR) given.
constexpr int32_t string_optional_given = 1;
// MID$(s, start [, n]): a start below 1 shortens the part taken by what lies before 1.
rt_string* string_mid(rt_string* s, int32_t start, int32_t n, int32_t passed);
// MID$(dest, start [, n]) = src: overwrites in place; never changes dest's length.
void string_mid_statement(rt_string* dest, int32_t start, int32_t n, rt_string* src,
                          int32_t passed);
// LTRIM$ and RTRIM$: leading or trailing spaces removed.
rt_string* string_ltrim(rt_string* s);
rt_string* string_rtrim(rt_string* s);
// SPACE$(n) and STRING$(n, byte); a negative n gives "".
rt_string* string_space(int32_t n);
rt_string* string_repeat(int32_t n, int32_t byte);
// INSTR([start,] s, pattern): the position of the first match from start, or 0.
int32_t string_instr(int32_t start, rt_string* s, rt_string* pattern, int32_t passed);
// ASC(s) and ASC(s, position); error 5 for an empty string or a position outside it.
int32_t string_asc(rt_string* s);
int32_t string_asc_at(rt_string* s, int32_t position);
// LSET and RSET: src into dest's length, padded with spaces on the right or left.
void string_lset(rt_string* dest, rt_string* src);
void string_rset(rt_string* dest, rt_string* src);

// --- Comparison --------------------------------------------------------------

// =, <>, <, <=, >, >= by unsigned bytes (on an equal common prefix the shorter
// is the smaller); -1 true, 0 false. Arguments are not freed.
int32_t string_equal(rt_string* a, rt_string* b);
int32_t string_not_equal(rt_string* a, rt_string* b);
int32_t string_less(rt_string* a, rt_string* b);
int32_t string_less_equal(rt_string* a, rt_string* b);
int32_t string_greater(rt_string* a, rt_string* b);
int32_t string_greater_equal(rt_string* a, rt_string* b);

// --- Numbers packed into strings ---------------------------------------------

// Byte packing (little-endian): MKI$, MKL$, MKS$, MKD$ and their relatives for
// every numeric type; mk_bits packs the low `bits` bits (1-63, else error 5).
rt_string* mk_i8(int8_t value);
rt_string* mk_u8(uint8_t value);
rt_string* mk_i16(int16_t value);  // MKI$
rt_string* mk_u16(uint16_t value);
rt_string* mk_i32(int32_t value);  // MKL$
rt_string* mk_u32(uint32_t value);
rt_string* mk_i64(int64_t value);
rt_string* mk_u64(uint64_t value);
rt_string* mk_single(float value);   // MKS$
rt_string* mk_double(double value);  // MKD$
rt_string* mk_extended(long double value);
rt_string* mk_bits(int64_t value, int32_t bits);
// The readers (CVI, CVL, CVS, CVD, ...) raise error 5 and answer 0 on a string
// shorter than the type.
int8_t cv_i8(rt_string* s);
uint8_t cv_u8(rt_string* s);
int16_t cv_i16(rt_string* s);  // CVI
uint16_t cv_u16(rt_string* s);
int32_t cv_i32(rt_string* s);  // CVL
uint32_t cv_u32(rt_string* s);
int64_t cv_i64(rt_string* s);
uint64_t cv_u64(rt_string* s);
float cv_single(rt_string* s);   // CVS
double cv_double(rt_string* s);  // CVD
long double cv_extended(rt_string* s);
int64_t cv_bits_signed(rt_string* s, int32_t bits);
uint64_t cv_bits_unsigned(rt_string* s, int32_t bits);

// Microsoft Binary Format packing (MKSMBF$, MKDMBF$, CVSMBF, CVDMBF). Error 5
// when a value has no MBF form or a string is too short or holds MBF bits a
// double cannot keep.
rt_string* mk_smbf(float value);
rt_string* mk_dmbf(double value);
float cv_smbf(rt_string* s);
double cv_dmbf(rt_string* s);

}  // namespace basic_runtime
