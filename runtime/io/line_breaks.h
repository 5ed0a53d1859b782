// line_breaks.h — finding where text lines end: the first CR or LF (and,
// for text files read, Ctrl+Z) in a run of bytes, sixteen bytes at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace basic_runtime {

constexpr uint8_t ctrl_z_byte = 26;

// The offset of the first CR or LF in bytes[0, count) — or of the first
// Ctrl+Z too when `with_ctrl_z` — else count.
inline size_t find_line_break(const uint8_t* bytes, size_t count, bool with_ctrl_z) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    // Without Ctrl+Z the third comparison looks for CR again.
    const __m128i third = _mm_set1_epi8(static_cast<char>(with_ctrl_z ? ctrl_z_byte : '\r'));
    for (; i + 16 <= count; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                         _mm_cmpeq_epi8(v, third));
        if (const int mask = _mm_movemask_epi8(hit); mask != 0)
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; i < count; ++i)
        if (bytes[i] == '\r' || bytes[i] == '\n' || (with_ctrl_z && bytes[i] == ctrl_z_byte))
            return i;
    return count;
}

}  // namespace basic_runtime
