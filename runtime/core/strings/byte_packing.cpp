// byte_packing.cpp — MK...$ and CV...: numbers to little-endian byte strings
// and back. Makers return temporaries; readers refuse (error 5, result 0) a
// string shorter than the size they read, and free a temporary argument.
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

#include "runtime/api/errors.h"
#include "runtime/api/strings.h"
#include "runtime/core/strings/string_internal.h"
#include "runtime/frame/error_codes.h"

namespace basic_runtime {

using namespace strings_internal;

namespace {

// x87 extended precision takes 10 bytes; the string always holds 32.
constexpr int32_t extended_string_size = 32;
// A long double with a 64-bit significand is the 10-byte extended format, so only those 10 bytes
// are copied; any other long double is copied whole, and the static_assert keeps either size
// within the 32-byte string.
constexpr std::size_t extended_value_size =
    std::numeric_limits<long double>::digits == 64 ? 10 : sizeof(long double);
static_assert(extended_value_size <= extended_string_size);

// Stores the low `size` bytes of bits, least significant first: mk_i16(-2) packs 0xFFFE as the
// bytes FE FF. With an error already pending it allocates nothing and answers an empty temporary.
rt_string* pack(uint64_t bits, int32_t size) {
    if (error_pending()) return empty_temporary();
    rt_string* r = string_new(size, 1);
    for (int32_t i = 0; i < size; ++i) r->characters[i] = static_cast<uint8_t>(bits >> (8 * i));
    return r;
}

// Reads up to 8 little-endian bytes when s holds at least `size` bytes.
bool unpack(rt_string* s, int32_t size, uint64_t& bits) {
    bits = 0;
    if (error_pending()) return false;
    // Longer strings are accepted; at most the first 8 bytes are gathered, and read or the bit
    // mask then drops any bytes beyond the requested size.
    const bool ok = s->length >= size;
    if (!ok) {
        raise_error(error_code::illegal_function_call);
    } else {
        const int32_t n = std::min(s->length, 8);
        for (int32_t i = 0; i < n; ++i) bits |= uint64_t{s->characters[i]} << (8 * i);
    }
    // Reached on both the success and the refusal path, so a temporary argument is released either
    // way.
    free_if_temporary(s);
    return ok;
}

template <typename T>
T read(rt_string* s) {
    uint64_t bits;
    if (!unpack(s, sizeof(T), bits)) return T{};
    // A float goes through a 32-bit integer so bit_cast sees equal sizes; a double takes all 64
    // bits; an integer is truncated to its width, which also restores the sign of the signed
    // types.
    if constexpr (sizeof(T) == 4 && std::is_floating_point_v<T>)
        return std::bit_cast<T>(static_cast<uint32_t>(bits));
    else if constexpr (std::is_floating_point_v<T>)
        return std::bit_cast<T>(bits);
    else
        return static_cast<T>(bits);
}

bool valid_bit_count(int32_t bits) { return bits >= 1 && bits <= 63; }

uint64_t low_bits_mask(int32_t bits) { return (uint64_t{1} << bits) - 1; }

}  // namespace

rt_string* mk_i8(int8_t value) { return pack(static_cast<uint8_t>(value), 1); }
rt_string* mk_u8(uint8_t value) { return pack(value, 1); }
rt_string* mk_i16(int16_t value) { return pack(static_cast<uint16_t>(value), 2); }
rt_string* mk_u16(uint16_t value) { return pack(value, 2); }
rt_string* mk_i32(int32_t value) { return pack(static_cast<uint32_t>(value), 4); }
rt_string* mk_u32(uint32_t value) { return pack(value, 4); }
rt_string* mk_i64(int64_t value) { return pack(static_cast<uint64_t>(value), 8); }
rt_string* mk_u64(uint64_t value) { return pack(value, 8); }
rt_string* mk_single(float value) { return pack(std::bit_cast<uint32_t>(value), 4); }
rt_string* mk_double(double value) { return pack(std::bit_cast<uint64_t>(value), 8); }

rt_string* mk_extended(long double value) {
    if (error_pending()) return empty_temporary();
    rt_string* r = string_new(extended_string_size, 1);
    // Clears the bytes past the value so the whole 32-byte string has defined contents.
    std::memset(r->characters, 0, extended_string_size);
    std::memcpy(r->characters, &value, extended_value_size);
    return r;
}

rt_string* mk_bits(int64_t value, int32_t bits) {
    if (error_pending()) return empty_temporary();
    if (!valid_bit_count(bits)) {
        raise_error(error_code::illegal_function_call);
        return empty_temporary();
    }
    // The byte count rounds up: bits = 12 gives (12 + 7) / 8 = 2 bytes, holding the value masked
    // to 0xFFF.
    return pack(static_cast<uint64_t>(value) & low_bits_mask(bits), (bits + 7) / 8);
}

int8_t cv_i8(rt_string* s) { return read<int8_t>(s); }
uint8_t cv_u8(rt_string* s) { return read<uint8_t>(s); }
int16_t cv_i16(rt_string* s) { return read<int16_t>(s); }
uint16_t cv_u16(rt_string* s) { return read<uint16_t>(s); }
int32_t cv_i32(rt_string* s) { return read<int32_t>(s); }
uint32_t cv_u32(rt_string* s) { return read<uint32_t>(s); }
int64_t cv_i64(rt_string* s) { return read<int64_t>(s); }
uint64_t cv_u64(rt_string* s) { return read<uint64_t>(s); }
float cv_single(rt_string* s) { return read<float>(s); }
double cv_double(rt_string* s) { return read<double>(s); }

long double cv_extended(rt_string* s) {
    if (error_pending()) return 0;
    long double value;
    std::memset(&value, 0, sizeof value);
    // The full 32 bytes are required even though only extended_value_size are read; a shorter
    // string answers 0 and raises error 5.
    if (s->length < extended_string_size)
        raise_error(error_code::illegal_function_call);
    else
        std::memcpy(&value, s->characters, extended_value_size);
    free_if_temporary(s);
    return value;
}

uint64_t cv_bits_unsigned(rt_string* s, int32_t bits) {
    if (error_pending()) return 0;
    if (!valid_bit_count(bits)) {
        raise_error(error_code::illegal_function_call);
        // Frees the argument here because unpack, which would otherwise do it, is never reached.
        free_if_temporary(s);
        return 0;
    }
    uint64_t value;
    if (!unpack(s, (bits + 7) / 8, value)) return 0;
    return value & low_bits_mask(bits);
}

int64_t cv_bits_signed(rt_string* s, int32_t bits) {
    if (error_pending()) return 0;
    const uint64_t value = cv_bits_unsigned(s, bits);
    // Checked again because a bad count has already answered 0, and bits - 1 would then be a
    // negative or oversized shift.
    if (!valid_bit_count(bits)) return 0;
    const uint64_t sign = uint64_t{1} << (bits - 1);
    // Sign extension by xor and subtract: for bits = 8 and value 0xFE, (0xFE ^ 0x80) - 0x80 = 0x7E
    // - 0x80 = -2.
    return static_cast<int64_t>((value ^ sign) - sign);
}

}  // namespace basic_runtime
