// draw_reader.cpp — the DRAW number reader and the references it follows into
// the default data segment. A reference never reads past the 64 KiB segment:
// one that would is malformed.
#include "runtime/graphics/draw_reader.h"

#include <cmath>
#include <cstring>

#include "runtime/legacy/low_memory.h"

namespace basic_runtime {

namespace {

// A reference is a type byte followed by a little-endian 16-bit offset into the default data
// segment.
constexpr int32_t reference_bytes = 3;

uint16_t reference_offset(const uint8_t* reference) {
    // Example: the bytes {8, 0x10, 0x02} give offset 0x0210, which is 528.
    return static_cast<uint16_t>(reference[1] | (reference[2] << 8));
}

// The `size` bytes at `offset` of the segment, or null when they would reach past it.
const uint8_t* segment_bytes(uint32_t offset, uint32_t size) {
    // offset is at most 65535 and size is small, so the uint32 sum cannot wrap. A value that ends
    // exactly at the segment's end is accepted.
    if (offset + size > segment_size) return nullptr;
    return default_data_segment() + offset;
}

template <typename T>
double stored_value(const uint8_t* bytes) {
    // memcpy reads the value in host byte order from bytes that may be unaligned.
    T v;
    std::memcpy(&v, bytes, sizeof v);
    return static_cast<double>(v);
}

// An 80-bit extended value: 64-bit significand with its integer bit, 15-bit
// biased exponent, sign. Decoded by hand so the host's long double does not matter.
double extended_value(const uint8_t* bytes) {
    uint64_t significand;
    std::memcpy(&significand, bytes, sizeof significand);
    // The low 8 bytes are the significand, including its explicit integer bit. The exponent and
    // sign share the last two bytes, which are little-endian.
    const int exponent = (bytes[8] | (bytes[9] << 8)) & 0x7FFF;
    const bool negative = bytes[9] & 0x80;
    // Exponent 0 is taken as 1, so denormals scale like the smallest normal exponent. Example: 1.0
    // is stored as significand 2^63 with exponent 16383, giving ldexp(2^63, -63) = 1.
    double magnitude;
    // When all exponent bits are set, the integer bit is shifted out: a zero fraction means
    // infinity and anything else means NaN.
    if (exponent == 0x7FFF)
        magnitude = (significand << 1) == 0 ? INFINITY : NAN;
    else
        magnitude = std::ldexp(static_cast<double>(significand),
                               (exponent == 0 ? 1 : exponent) - 16383 - 63);
    return negative ? -magnitude : magnitude;
}

}  // namespace

bool referenced_number(const uint8_t* reference, double& value) {
    const uint32_t offset = reference_offset(reference);
    uint32_t size;
    // This first switch only fixes the size, so the bounds check runs before any byte is read.
    // Type codes that are not numbers, string included, fail here.
    switch (static_cast<reference_type>(reference[0])) {
        case reference_type::int8:
        case reference_type::uint8: size = 1; break;
        case reference_type::int16:
        case reference_type::uint16: size = 2; break;
        case reference_type::int32:
        case reference_type::uint32:
        case reference_type::single: size = 4; break;
        case reference_type::int64:
        case reference_type::uint64:
        case reference_type::double_value: size = 8; break;
        case reference_type::extended: size = 10; break;
        default: return false;
    }
    const uint8_t* bytes = segment_bytes(offset, size);
    if (bytes == nullptr) return false;
    // Every code other than extended is handled above, so extended is the only type that reaches
    // the default case.
    switch (static_cast<reference_type>(reference[0])) {
        case reference_type::int8: value = stored_value<int8_t>(bytes); break;
        case reference_type::uint8: value = stored_value<uint8_t>(bytes); break;
        case reference_type::int16: value = stored_value<int16_t>(bytes); break;
        case reference_type::uint16: value = stored_value<uint16_t>(bytes); break;
        case reference_type::int32: value = stored_value<int32_t>(bytes); break;
        case reference_type::uint32: value = stored_value<uint32_t>(bytes); break;
        case reference_type::int64: value = stored_value<int64_t>(bytes); break;
        case reference_type::uint64: value = stored_value<uint64_t>(bytes); break;
        case reference_type::single: value = stored_value<float>(bytes); break;
        case reference_type::double_value: value = stored_value<double>(bytes); break;
        default: value = extended_value(bytes); break;
    }
    return true;
}

bool referenced_string(const uint8_t* reference, draw_text& text) {
    // The descriptor is four bytes in the same segment: a 16-bit length and then a 16-bit offset
    // of the characters, both little-endian.
    if (static_cast<reference_type>(reference[0]) != reference_type::string) return false;
    const uint8_t* descriptor = segment_bytes(reference_offset(reference), 4);
    if (descriptor == nullptr) return false;
    const uint32_t length = descriptor[0] | (descriptor[1] << 8);
    const uint32_t offset = descriptor[2] | (descriptor[3] << 8);
    // A zero length yields an empty text, which X runs as nothing.
    const uint8_t* characters = segment_bytes(offset, length);
    if (characters == nullptr) return false;
    text = {characters, static_cast<int32_t>(length), 0};
    return true;
}

draw_value draw_number(draw_text& text) {
    // fraction_digit is the weight of the next digit after the point: 0.1, then 0.01, and so on.
    double value = 0, sign = 1, fraction_digit = 0.1;
    bool digits = false, incomplete = false, point = false, signed_ = false;
    while (!text.at_end()) {
        const uint8_t c = text.peek();
        if (c == ' ' || c == '\t') {
            ++text.position;
        } else if (c >= '0' && c <= '9') {
            const int digit = c - '0';
            if (point) {
                value += digit * fraction_digit;
                fraction_digit *= 0.1;
            } else {
                value = value * 10 + digit;
            }
            digits = true;
            // incomplete marks a sign, or a point after digits, that is still waiting for a digit;
            // any digit clears it. Example: "3." stays incomplete. "-.5" sets it at the minus
            // sign, keeps it at the point, clears it at 5, and returns -0.5 with digits.
            incomplete = false;
            ++text.position;
        } else if (c == '-' || c == '+') {
            // A sign after a digit or a point ends the number and is left for the caller. Repeated
            // leading signs combine, so "--2" reads as 2.
            if (digits || point) break;
            if (c == '-') sign = -sign;
            signed_ = true;
            incomplete = true;
            ++text.position;
        } else if (c == '.') {
            // A second point ends the number and is not consumed.
            if (point) break;
            point = true;
            if (digits) incomplete = true;
            ++text.position;
        } else if (c == '=') {
            // An "=" after any sign, digit or point makes the number incomplete, and the "=" is
            // not consumed.
            if (signed_ || digits || point) return {0, digits, true};
            ++text.position;
            // If fewer than three bytes remain for the reference, the rest of the text is consumed
            // and the number is incomplete.
            if (text.length - text.position < reference_bytes) {
                text.position = text.length;
                return {0, false, true};
            }
            const uint8_t* reference = text.bytes + text.position;
            text.position += reference_bytes;
            // A variable holding infinity or NaN gives no usable number either.
            double referenced;
            if (!referenced_number(reference, referenced) || !std::isfinite(referenced))
                return {0, false, true};
            // A reference counts as digits and ends the number at once, so any digits after it are
            // not read here.
            return {referenced, true, false};
        } else {
            // Any other byte, such as a comma or a command letter, ends the number and is left
            // unconsumed.
            break;
        }
    }
    // With no digits the value is 0. step treats that case as a count of 1.
    return {value * sign, digits, incomplete};
}

}  // namespace basic_runtime
