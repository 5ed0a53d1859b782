// mbf.cpp — Microsoft Binary Format: conversions between IEEE values and the
// older format, and MKSMBF$, MKDMBF$, CVSMBF and CVDMBF.
//
// MBF keeps the exponent in the last byte (bias 128, mantissa 0.1xxx) and the
// sign in the top bit of the byte before it; an exponent byte of 0 is zero.
// A single's exponent field is thus the MBF exponent + 2 lower, a double's
// 894 higher.
#include <cmath>
#include <cstring>

#include "runtime/api/errors.h"
#include "runtime/api/strings.h"
#include "runtime/core/numbers/numbers_internal.h"
#include "runtime/core/strings/string_internal.h"
#include "runtime/core/strings/string_store.h"

namespace basic_runtime {

using namespace numbers_internal;
using strings_internal::empty_temporary;
using strings_internal::free_if_temporary;

namespace {

uint64_t load(const uint8_t* p, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint64_t{p[i]} << (8 * i);
    return v;
}

void store(uint64_t v, uint8_t* p, int n) {
    for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// MBF double exponents whose IEEE field (exponent byte + 894) exists.
constexpr int lowest_double_field = 1 + 894;
constexpr int highest_double_field = 255 + 894;

}  // namespace

namespace numbers_internal {

void mbf_to_single(const uint8_t* mbf, uint8_t* ieee) {
    const uint32_t exponent = mbf[3];
    const uint32_t sign = mbf[2] >> 7;
    const uint32_t mantissa = static_cast<uint32_t>(load(mbf, 3)) & 0x7FFFFF;
    uint32_t bits;
    if (exponent == 0) {
        bits = 0;
    } else if (exponent <= 2) {
        // Exponent bytes 1 and 2 lie below the normal single range: the value
        // becomes a subnormal, rounded to nearest, instead of a wrapped field.
        const float magnitude = static_cast<float>(
            std::ldexp(static_cast<double>(mantissa | 0x800000), static_cast<int>(exponent) - 152));
        uint32_t m;
        std::memcpy(&m, &magnitude, 4);
        bits = sign << 31 | m;
    } else {
        bits = sign << 31 | (exponent - 2) << 23 | mantissa;
    }
    store(bits, ieee, 4);
}

bool single_to_mbf(const uint8_t* ieee, uint8_t* mbf) {
    const uint32_t bits = static_cast<uint32_t>(load(ieee, 4));
    const uint32_t field = bits >> 23 & 0xFF;
    if (field == 0) {
        store(0, mbf, 4);
        return true;
    }
    if (field >= 254) return false;
    const uint32_t sign = bits >> 31;
    store((field + 2) << 24 | sign << 23 | (bits & 0x7FFFFF), mbf, 4);
    return true;
}

bool mbf_to_double(const uint8_t* mbf, uint8_t* ieee) {
    const uint64_t exponent = mbf[7];
    if (exponent == 0) {
        store(0, ieee, 8);
        return true;
    }
    const uint64_t sign = mbf[6] >> 7;
    const uint64_t mantissa = load(mbf, 7) & 0x7FFFFFFFFFFFFF;  // 55 bits
    if ((mantissa & 7) != 0) return false;
    store(sign << 63 | (exponent + 894) << 52 | mantissa >> 3, ieee, 8);
    return true;
}

bool double_to_mbf(const uint8_t* ieee, uint8_t* mbf) {
    const uint64_t bits = load(ieee, 8);
    const int field = static_cast<int>(bits >> 52 & 0x7FF);
    // Zero, and magnitudes below the smallest MBF value, become zero.
    if (field < lowest_double_field) {
        store(0, mbf, 8);
        return true;
    }
    if (field > highest_double_field) return false;
    const uint64_t sign = bits >> 63;
    const uint64_t mantissa = bits & 0xFFFFFFFFFFFFF;
    store(static_cast<uint64_t>(field - 894) << 56 | sign << 55 | mantissa << 3, mbf, 8);
    return true;
}

}  // namespace numbers_internal

rt_string* mk_smbf(float value) {
    if (error_pending()) return empty_temporary();
    uint8_t ieee[4], mbf[4];
    std::memcpy(ieee, &value, 4);
    if (!single_to_mbf(ieee, mbf)) {
        raise_error(error_code::illegal_function_call);
        return empty_temporary();
    }
    return temporary_text(mbf, 4);
}

rt_string* mk_dmbf(double value) {
    if (error_pending()) return empty_temporary();
    uint8_t ieee[8], mbf[8];
    std::memcpy(ieee, &value, 8);
    if (!double_to_mbf(ieee, mbf)) {
        raise_error(error_code::illegal_function_call);
        return empty_temporary();
    }
    return temporary_text(mbf, 8);
}

float cv_smbf(rt_string* s) {
    if (error_pending()) return 0;
    float value = 0;
    if (s->length < 4) {
        raise_error(error_code::illegal_function_call);
    } else {
        uint8_t ieee[4];
        mbf_to_single(s->characters, ieee);
        std::memcpy(&value, ieee, 4);
    }
    free_if_temporary(s);
    return value;
}

double cv_dmbf(rt_string* s) {
    if (error_pending()) return 0;
    double value = 0;
    uint8_t ieee[8];
    if (s->length < 8 || !mbf_to_double(s->characters, ieee))
        raise_error(error_code::illegal_function_call);
    else
        std::memcpy(&value, ieee, 8);
    free_if_temporary(s);
    return value;
}

}  // namespace basic_runtime
