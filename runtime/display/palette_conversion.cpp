// palette_conversion.cpp — indexed pixels to 32-bit colours: the plain loop,
// and byte-shuffle versions for up to 16 colours (SSE4.1: 16 pixels a step,
// AVX2: 32). A 16-entry palette splits into four 16-byte tables, one per
// byte of the colour; a shuffle looks up 16 pixels in each, and unpacking
// interleaves the four bytes back into colours.
#include "runtime/display/palette_conversion.h"

#include <immintrin.h>

#include <cstring>

namespace basic_runtime {

namespace {

using converter = void (*)(const uint8_t*, uint8_t*, uint32_t*, size_t, const uint32_t*);

// Byte k of each of the first 16 palette colours.
void byte_tables(const uint32_t* palette, uint8_t (&tables)[4][16]) {
    // tables[k][i] is byte k (0 being the lowest) of colour i: a colour 0x11223344 puts 0x44 in
    // tables[0] and 0x11 in tables[3].
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 16; ++i) tables[k][i] = static_cast<uint8_t>(palette[i] >> (8 * k));
}

__attribute__((target("sse4.1"))) void convert_sse41(const uint8_t* in, uint8_t* copy,
                                                     uint32_t* out, size_t n,
                                                     const uint32_t* palette) {
    uint8_t tables[4][16];
    byte_tables(palette, tables);
    const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables[0]));
    const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables[1]));
    const __m128i t2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables[2]));
    const __m128i t3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables[3]));
    // A nonzero test against 0xF0 in every byte means some index in the block is 16 or more. The
    // shuffle looks at only the low four bits (or gives zero when the top bit is set), so such a
    // block is looked up in the palette directly, and the palette must cover every index that
    // occurs.
    const __m128i high_nibbles = _mm_set1_epi8(static_cast<char>(0xF0));
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i index = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // Every path stores the raw indices to copy.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(copy + i), index);
        if (!_mm_testz_si128(index, high_nibbles)) {
            uint8_t bytes[16];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), index);
            for (int k = 0; k < 16; ++k) out[i + k] = palette[bytes[k]];
            continue;
        }
        // Each shuffle picks byte k of every pixel's colour from its 16-byte table, giving four
        // planes of 16 bytes.
        const __m128i b0 = _mm_shuffle_epi8(t0, index), b1 = _mm_shuffle_epi8(t1, index);
        const __m128i b2 = _mm_shuffle_epi8(t2, index), b3 = _mm_shuffle_epi8(t3, index);
        // Interleaving planes 0 with 1 and 2 with 3 gives 16-bit pairs, and interleaving the pairs
        // gives whole colours: pixels 0-3 and 4-7 from the low halves, 8-11 and 12-15 from the
        // high halves.
        const __m128i low01 = _mm_unpacklo_epi8(b0, b1), high01 = _mm_unpackhi_epi8(b0, b1);
        const __m128i low23 = _mm_unpacklo_epi8(b2, b3), high23 = _mm_unpackhi_epi8(b2, b3);
        auto* o = reinterpret_cast<__m128i*>(out + i);
        _mm_storeu_si128(o, _mm_unpacklo_epi16(low01, low23));
        _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(low01, low23));
        _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(high01, high23));
        _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(high01, high23));
    }
    // The remaining fewer than 16 pixels, for example 7 when n is 39, go through the plain loop.
    convert_indexed_plain(in + i, copy + i, out + i, n - i, palette);
}

__attribute__((target("avx2"))) void convert_avx2(const uint8_t* in, uint8_t* copy, uint32_t* out,
                                                  size_t n, const uint32_t* palette) {
    uint8_t tables[4][16];
    byte_tables(palette, tables);
    // The shuffle works within each 128-bit half: both halves hold the table.
    __m256i t[4];
    for (int k = 0; k < 4; ++k)
        t[k] = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables[k])));
    const __m256i t0 = t[0], t1 = t[1], t2 = t[2], t3 = t[3];
    const __m256i high_nibbles = _mm256_set1_epi8(static_cast<char>(0xF0));
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(copy + i), index);
        if (!_mm256_testz_si256(index, high_nibbles)) {
            uint8_t bytes[32];
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes), index);
            for (int k = 0; k < 32; ++k) out[i + k] = palette[bytes[k]];
            continue;
        }
        const __m256i b0 = _mm256_shuffle_epi8(t0, index), b1 = _mm256_shuffle_epi8(t1, index);
        const __m256i b2 = _mm256_shuffle_epi8(t2, index), b3 = _mm256_shuffle_epi8(t3, index);
        const __m256i low01 = _mm256_unpacklo_epi8(b0, b1), high01 = _mm256_unpackhi_epi8(b0, b1);
        const __m256i low23 = _mm256_unpacklo_epi8(b2, b3), high23 = _mm256_unpackhi_epi8(b2, b3);
        // Per half: pixels 0-3, 4-7, 8-11, 12-15 of that half's 16.
        const __m256i c0 = _mm256_unpacklo_epi16(low01, low23);
        const __m256i c1 = _mm256_unpackhi_epi16(low01, low23);
        const __m256i c2 = _mm256_unpacklo_epi16(high01, high23);
        const __m256i c3 = _mm256_unpackhi_epi16(high01, high23);
        auto* o = reinterpret_cast<__m256i*>(out + i);
        // Each cN holds four pixels of the low 16 and the matching four of the high 16 (c0: 0-3
        // and 16-19). Selector 0x20 joins the low halves and 0x31 the high halves, giving pixels
        // 0-7, 8-15, 16-23 and 24-31 in order.
        _mm256_storeu_si256(o, _mm256_permute2x128_si256(c0, c1, 0x20));
        _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(c2, c3, 0x20));
        _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(c0, c1, 0x31));
        _mm256_storeu_si256(o + 3, _mm256_permute2x128_si256(c2, c3, 0x31));
    }
    // A tail shorter than 32 goes through the plain loop.
    convert_indexed_plain(in + i, copy + i, out + i, n - i, palette);
}

// Picks a converter from the running CPU, AVX2 first, then SSE4.1, else the plain loop; the CPU
// data is initialised before it is queried.
converter small_palette_converter() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return convert_avx2;
    if (__builtin_cpu_supports("sse4.1")) return convert_sse41;
    return convert_indexed_plain;
}

}  // namespace

// The reference path: each byte is copied to copy and mapped through palette, so the palette must
// cover every index that occurs.
void convert_indexed_plain(const uint8_t* in, uint8_t* copy, uint32_t* out, size_t n,
                           const uint32_t* palette) {
    for (size_t i = 0; i < n; ++i) {
        const uint8_t index = in[i];
        copy[i] = index;
        out[i] = palette[index];
    }
}

void convert_indexed(const uint8_t* in, uint8_t* copy, uint32_t* out, size_t n,
                     const uint32_t* palette, bool small_palette) {
    // The static is set on the first call only, so CPU detection runs once; when small_palette is
    // false, the plain loop runs instead.
    static const converter small = small_palette_converter();
    (small_palette ? small : convert_indexed_plain)(in, copy, out, n, palette);
}

}  // namespace basic_runtime
