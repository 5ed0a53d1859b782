// draw_reader.h — reading a DRAW string: the position in the text being run,
// the number reader and the 3-byte references into the default data segment
// that stand for a number ("=") or a substring (X).
#pragma once

#include <cstdint>

namespace basic_runtime {

// The text being run and the next byte to read.
struct draw_text {
    const uint8_t* bytes;
    int32_t length;
    int32_t position;

    bool at_end() const { return position >= length; }
    uint8_t peek() const { return bytes[position]; }
};

// What draw_number read: the value, whether any digit (or a reference) was
// read, and whether the number stopped where a digit was still required.
struct draw_value {
    double value;
    bool digits;
    bool incomplete;
};

// Reads a number from the current position: spaces and tabs anywhere, signs
// before the digits, a fraction after ".", or "=" and a reference to a
// numeric variable (one that cannot be read, or holds infinity or NaN, makes
// the number incomplete). Stops at (and leaves) the first byte it does not accept.
draw_value draw_number(draw_text& text);

// Type codes of the 3-byte references.
enum class reference_type : uint8_t {
    int8 = 1,
    uint8 = 129,
    int16 = 2,
    uint16 = 130,
    int32 = 20,
    uint32 = 148,
    int64 = 5,
    uint64 = 133,
    single = 4,
    double_value = 8,
    extended = 6,
    string = 3,
};

// The number a reference {type, offset low, offset high} points at; false for
// a type that is no number or a value that would reach past the segment.
bool referenced_number(const uint8_t* reference, double& value);

// The string a reference points at (type 3: a {length, offset} descriptor at
// the offset); false for another type, or a descriptor or characters that
// would reach past the segment.
bool referenced_string(const uint8_t* reference, draw_text& text);

}  // namespace basic_runtime
