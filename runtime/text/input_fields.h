// input_fields.h — the field rules of the INPUT line editor: splitting a typed
// line into fields and checking and storing the field being typed against
// its target variable.
//
// The editor re-runs these after every keystroke; a line they refuse loses
// the key that was just typed. Nothing here touches the screen or the keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/api/input.h"

namespace basic_runtime {

// The target kinds a type word describes.
enum class input_kind { string, integer, floating };

struct input_type {
    input_kind kind;
    int32_t size;      // bits: 8, 16, 32 or 64 integers; 32, 64 or 256 floating point
    bool is_unsigned;  // integers only
    bool validate_only;
};
input_type decode_input_type(int32_t type);

// LINE INPUT: target 1 is a string with the line bit.
bool is_line_input(const input_target& first);

// A line cut into fields. `fields` holds the field texts without the quotes
// of a quoted field.
struct input_line_fields {
    bool acceptable;
    std::vector<std::string> fields;
};
// Commas separate fields except inside quotes and in LINE INPUT mode; a comma
// that would start field target_count + 1 refuses the line, and so does any
// character but a comma after a quoted field's closing quote.
input_line_fields split_input_line(std::string_view line, int32_t target_count, bool line_mode);

// "&H…" and "&O…" forms, and a bare "&" (value 0). The digits after the
// prefix may not outnumber those of 2^size - 1 in that base, nor may the
// value exceed it.
struct based_number {
    bool acceptable;
    uint64_t value;
};
based_number parse_based_field(std::string_view field, int32_t size);

// An integer field: the value's low `size` bits when acceptable.
struct integer_field {
    bool acceptable;
    uint64_t bits;
};
integer_field parse_integer_field(std::string_view field, int32_t size, bool is_unsigned);

// A floating-point field for a single (32), double (64) or extended (256)
// target. Unfinished forms ("-", "1.", "1E", "1E-") are accepted with the
// value they have so far.
struct float_field {
    bool acceptable;
    long double value;
};
float_field parse_float_field(std::string_view field, int32_t size);

// Bytes a numeric target's variable occupies.
int32_t numeric_target_bytes(const input_type& type);

// Start of input: fixed-length strings become spaces, other strings empty,
// numeric targets without the validate-only bit zero.
void prepare_input_target(const input_target& target);

// Checks the field against the target and, when it is acceptable, stores its
// value (integer fields of 8 to 32 bits with the validate-only bit are checked
// but not stored; a floating-point target is cleared first whatever the
// verdict). Answers whether the field is acceptable.
bool store_input_field(std::string_view field, const input_target& target);

// Splits the line and stores its last field into its target; `targets` holds
// targets 1 to target_count. Answers whether the line is acceptable.
bool parse_input_line(std::string_view line, const input_target* targets, int32_t target_count);

}  // namespace basic_runtime
